/*
 * Measures how often the editor window redraws, shows the figures, and offers the settings that
 * make the preview cheaper. EditorPerformancePulse watches the window's update requests and
 * reports frames, then a rest once they stop, to the monitor; EditorFPSIndicator shows what the
 * monitor publishes. The pane stands apart from that path: its buttons and switches write stored
 * settings through the workspace, and refresh() copies the settings back into the controls on a
 * panels change. Controls and settings are matched by index, so the order of building and the
 * order of reading must agree.
 */
#include "editor/ui/editor_performance_pane.h"
#include "editor/editor_change_follow.h"

#include "editor/preview/editor_performance_monitor.h"
#include "editor/ui/editor_icons.h"
#include "editor/ui/editor_palette.h"
#include "editor/workspace/workspace_controller.h"
#include "core/main_thread_check.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>

namespace frambolt {

namespace {

// Sizes are given in design units and scaled by 72 / 96, so 14 becomes a 10.5 point font. The
// colour goes into the label's own palette, which leaves its parent's text colour alone. Callers
// that pass no parent rely on the layout to give the label one.
QLabel* label(const QString& text, double points, QFont::Weight weight, double opacity,
              QWidget* parent = nullptr)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSizeF(points * 0.75); // design points at 96 dpi
    f.setWeight(weight);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, editor_palette::white(opacity));
    l->setPalette(p);
    return l;
}

// A card that paints its title, media size and description itself. The checked state, which
// EditorPerformancePane::refresh() sets from the stored quality, only changes the opacities.
class QualityButton : public QAbstractButton {
public:
    QualityButton(const EditorPreviewQualityInfo& info, QWidget* parent)
        : QAbstractButton(parent), m_info(info)
    {
        setObjectName(QStringLiteral("quality_") + QString::fromLatin1(info.rawValue));
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        setMinimumHeight(104);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    }
    QSize sizeHint() const override { return {90, 104}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const bool selected = isChecked();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A one-pixel pen is centred on its path: the half-pixel inset keeps the outline inside
        // the widget and on whole pixels, where it stays sharp.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(shape, editor_palette::white(selected ? 0.14 : 0.055));
        p.setPen(QPen(editor_palette::white(selected ? 0.24 : 0.08), 1));
        p.drawPath(shape);
        const QRectF inner = QRectF(rect()).adjusted(9, 9, -9, -9);
        QFont f = font();
        f.setPointSizeF(11.5 * 0.75);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(editor_palette::white(selected ? 0.94 : 0.68));
        // The title's line height spaces both texts below it. With a height of 16 the media size
        // starts 22 below the top of the inner area and the description 44 below it.
        const double line = QFontMetricsF(f).height();
        p.drawText(inner, Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(m_info.title));
        f.setPointSizeF(10 * 0.75);
        f.setWeight(QFont::Medium);
        p.setFont(f);
        p.setPen(editor_palette::white(selected ? 0.78 : 0.5));
        p.drawText(inner.adjusted(0, line + 6, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromLatin1(m_info.mediaSize));
        f.setPointSizeF(9.5 * 0.75);
        f.setWeight(QFont::Normal);
        p.setFont(f);
        p.setPen(editor_palette::white(selected ? 0.62 : 0.42));
        p.drawText(inner.adjusted(0, 2 * line + 12, 0, 0),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QString::fromLatin1(m_info.description));
    }

private:
    EditorPreviewQualityInfo m_info;
};

// An on/off switch with an indigo track while on.
class PreviewSwitch : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    QSize sizeHint() const override { return {32, 18}; }

protected:
    // QCheckBox by itself takes clicks only where the style would draw its box and text. The
    // switch is painted over the whole widget, so the whole widget has to answer.
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? editor_palette::indigo(1) : editor_palette::white(0.18));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // At the hinted 32 by 18 the track is 30 by 16 and runs from x = 1 to 31. The knob is then
        // 12 wide and sits at x = 3 when off and at 31 - 2 - 12 = 17 when on, two pixels from
        // either end.
        const double knob = track.height() - 4;
        const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    }
};

// The title with its symbol, and what the settings apply to.
QWidget* performanceHeader()
{
    auto* header = new QWidget;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 14, 16, 12);
    headerColumn->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(7);
    auto* icon = new QLabel;
    QPixmap symbol(QSize(26, 26));
    symbol.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is changed and handed to the label.
        QPainter p(&symbol);
        editor_icons::drawIcon(p, QStringLiteral("speedometer"), QRectF(0, 0, 26, 26),
                               editor_palette::white(0.88));
    }
    // 26 pixels at a ratio of 2 show as 13 by 13 in the layout. The ratio is set after drawing
    // because a painter opened later would count in logical units, and the 26-unit target would
    // overflow the pixmap.
    symbol.setDevicePixelRatio(2);
    icon->setPixmap(symbol);
    titleRow->addWidget(icon);
    titleRow->addWidget(label(QStringLiteral("Editor performance"), 14, QFont::DemiBold, 0.94));
    titleRow->addStretch();
    headerColumn->addLayout(titleRow);
    headerColumn->addWidget(label(QStringLiteral("Live preview only. Exports stay full quality."),
                                  11, QFont::Normal, 0.58));
    return header;
}

QWidget* performanceDivider()
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    // A plain QWidget paints its palette's Window colour only with this on; without it the line
    // would be invisible.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, editor_palette::white(0.08));
    line->setPalette(p);
    return line;
}

} // namespace

EditorPerformancePulse::EditorPerformancePulse(EditorPerformanceMonitor& monitor, QWidget* parent)
    : QWidget(parent), m_monitor(monitor), m_rest(new QTimer(this))
{
    setObjectName(QStringLiteral("editorPerformancePulse"));
    // The pulse draws nothing, but it has to be shown, since its show event is how it finds the
    // window to watch. One pixel that lets the mouse through keeps it out of the way.
    setFixedSize(1, 1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Frames and rests are both given in seconds since this start, so the monitor can compare
    // them.
    m_clock.start();
    // A little over the monitor's one-second window, so a steady stream of frames never rests.
    m_rest->setSingleShot(true);
    m_rest->setInterval(1100);
    connect(m_rest, &QTimer::timeout, this,
            [this] { m_monitor.recordRest(double(m_clock.nsecsElapsed()) / 1e9); });
}

// The window is looked up here and not in the constructor, because the pulse may be placed in its
// final window later. Shown again in the same window it changes nothing; in another one the filter
// moves along, so that the old window's frames are no longer counted.
void EditorPerformancePulse::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWidget* shownIn = window();
    if (shownIn == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = shownIn;
    m_window->installEventFilter(this);
}

bool EditorPerformancePulse::eventFilter(QObject* watched, QEvent* event)
{
    // The window's backing store is synced and flushed on an update request: one frame.
    if (watched == m_window && event->type() == QEvent::UpdateRequest) {
        m_monitor.recordFrame(double(m_clock.nsecsElapsed()) / 1e9);
        // Each frame restarts the timer, so it fires once, 1.1 seconds after the last frame, and
        // not again until another frame comes.
        m_rest->start();
    }
    // The filter only observes: returning true would keep the update request from the window,
    // which would then not repaint.
    return false;
}

EditorFPSIndicator::EditorFPSIndicator(EditorPerformanceMonitor& monitor, QWidget* parent)
    : QLabel(parent), m_monitor(monitor)
{
    setObjectName(QStringLiteral("editorFPSIndicator"));
    // Qt then skips painting what lies beneath the label, so paintEvent() has to cover every pixel
    // itself; the backdrop image does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSizeF(10 * 0.75);
    f.setWeight(QFont::Medium);
    setFont(f);
    // Wide enough for the usual figures, so that a new figure does not resize the counter and
    // make the top bar lay out and repaint beneath it while the editor plays.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000 fps 000ms")));
    connect(&monitor, &EditorPerformanceMonitor::snapshotPublished, this,
            &EditorFPSIndicator::refresh);
    // Shows the monitor's present figures without waiting for its next signal.
    refresh();
}

void EditorFPSIndicator::paintEvent(QPaintEvent* event)
{
    const QImage& backdrop = m_backdrop.of(*this);
    {
        // The block ends this painter before QLabel::paintEvent() opens its own, as a widget can
        // have only one active painter at a time. The text then lands on top of the backdrop.
        QPainter painter(this);
        painter.drawImage(0, 0, backdrop);
    }
    QLabel::paintEvent(event);
}

void EditorFPSIndicator::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Published again with the same figures (the window at rest), nothing is redrawn: a
    // redraw would be a frame of its own.
    const EditorPerformanceSnapshot& s = m_monitor.snapshot();
    if (const QString summary = s.summaryText(); summary != text())
        setText(summary);
    if (const QString detail = s.detailText(); detail != toolTip())
        setToolTip(detail);
    // Slow figures stand out: 49 fps is drawn at opacity 0.78, 50 and above at 0.58. The palette
    // is touched only when that line is crossed, because setting it repaints the label.
    const QColor ink = editor_palette::white(s.uiFPS < 50 ? 0.78 : 0.58);
    if (palette().color(QPalette::WindowText) != ink) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, ink);
        setPalette(p);
    }
}

EditorPerformancePane::EditorPerformancePane(const EditorReadPort& reads,
                                             WorkspaceController& workspace, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_workspace(workspace)
{
    setObjectName(QStringLiteral("editorPerformancePane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(performanceHeader());
    column->addWidget(performanceDivider());

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which is what makes the wrapping labels break their
    // lines instead of running off the side.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bar does not stop scrolling: the wheel still moves content taller than the pane.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette clear = scroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    scroll->setPalette(clear);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns background filling on for its content, so the transparent
    // Window colour is what keeps a fill from showing.
    content->setPalette(clear);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 14, 16, 14);
    body->setSpacing(14);
    body->addLayout(buildQualityButtons(content));
    body->addWidget(performanceDivider());

    body->addLayout(buildToggleRows());
    m_summary = label(QString(), 10.5, QFont::Normal, 0.5);
    m_summary->setObjectName(QStringLiteral("performanceSummary"));
    m_summary->setWordWrap(true);
    body->addWidget(m_summary);
    body->addStretch();
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // refresh() writes to the summary label and to both lists of controls, so it may run only once
    // all of them are built.
    followEditorChanges(reads, EditorChange::panels, this, &EditorPerformancePane::refresh);
    refresh();
}

// One button a preview quality, each storing its quality.
QVBoxLayout* EditorPerformancePane::buildQualityButtons(QWidget* content)
{
    auto* quality = new QVBoxLayout;
    quality->setSpacing(8);
    quality->addWidget(label(QStringLiteral("Preview quality"), 11, QFont::Medium, 0.78));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (const auto& info : editorPreviewQualities()) {
        auto* button = new QualityButton(info, content);
        const QString raw = QString::fromLatin1(info.rawValue);
        // The clicked signal comes from a user's click and not from setChecked(), so refresh() can
        // show a stored value without writing it back. The switches below rely on the same.
        connect(button, &QAbstractButton::clicked, this, [this, raw] {
            m_workspace.changeStoredSettings([&](EditorSettings& settings) {
                settings.preview().setEditorPreviewQualityRawValue(raw);
            });
        });
        buttons->addWidget(button, 1, Qt::AlignTop);
        // Kept in the order of editorPreviewQualities(), by which refresh() pairs button i with
        // quality i.
        m_qualityButtons.push_back(button);
    }
    quality->addLayout(buttons);
    return quality;
}

// One switch a preview effect, each storing whether the effect is on.
QVBoxLayout* EditorPerformancePane::buildToggleRows()
{
    struct Row {
        const char* title;
        const char* detail;
        // A pointer to the row's setter lets one loop build every switch.
        void (EditorPreviewSettings::*set)(bool);
    };
    const Row rows[] = {
        {"Background blur", "Turn off for cheaper wallpaper and image backgrounds.",
         &EditorPreviewSettings::setEditorPreviewBackgroundBlurEnabled},
        {"Motion effects", "Turn off preview motion blur and transition blur.",
         &EditorPreviewSettings::setEditorPreviewMotionEffectsEnabled},
        {"Scene transitions", "Turn off cross-scene preview work while editing.",
         &EditorPreviewSettings::setEditorPreviewSceneTransitionsEnabled},
        {"Sound waves", "Turn off timeline waveform drawing and loading.",
         &EditorPreviewSettings::setEditorPreviewTimelineWaveformsEnabled},
    };
    auto* toggles = new QVBoxLayout;
    toggles->setSpacing(10);
    for (const Row& row : rows) {
        auto* box = new QWidget;
        // The name confines the style sheet to the box; a bare background rule would pass down to
        // the labels and the switch as well.
        box->setObjectName(QStringLiteral("performanceRow"));
        box->setStyleSheet(QStringLiteral("#performanceRow { background: rgba(255,255,255,11);"
                                          " border-radius: 8px; }"));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(10, 10, 10, 10);
        line->setSpacing(8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(label(QString::fromLatin1(row.title), 12, QFont::Medium, 0.86));
        auto* detail = label(QString::fromLatin1(row.detail), 10.5, QFont::Normal, 0.5);
        detail->setWordWrap(true);
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        auto* toggle = new PreviewSwitch;
        toggle->setObjectName(QString::fromLatin1(row.title));
        toggle->setAccessibleName(QString::fromLatin1(row.title));
        // The rows live on this function's stack and are gone when a click arrives, so the lambda
        // takes a copy of the pointer and not a reference to the row.
        const auto set = row.set;
        connect(toggle, &QCheckBox::clicked, this, [this, set](bool on) {
            m_workspace.changeStoredSettings(
                [&](EditorSettings& settings) { (settings.preview().*set)(on); });
        });
        line->addWidget(toggle);
        m_toggles.push_back(toggle);
        toggles->addWidget(box);
    }
    return toggles;
}

void EditorPerformancePane::refresh()
{
    const EditorSettings& settings = m_reads.settings();
    const EditorPreviewQuality selected = storedPreviewQuality(settings);
    for (std::size_t i = 0; i < m_qualityButtons.size(); ++i) {
        auto* button = static_cast<QAbstractButton*>(m_qualityButtons[i]);
        // No button group makes the buttons exclusive, so the earlier choice is unchecked here
        // too.
        button->setChecked(editorPreviewQualities()[i].quality == selected);
        button->update();
    }
    // Same order as the rows in buildToggleRows(): index 2 is scene transitions in both. A row
    // added there needs its value at the same place here, or the loop below reads past the end of
    // this array.
    const bool on[] = {settings.preview().editorPreviewBackgroundBlurEnabled(),
                       settings.preview().editorPreviewMotionEffectsEnabled(),
                       settings.preview().editorPreviewSceneTransitionsEnabled(),
                       settings.preview().editorPreviewTimelineWaveformsEnabled()};
    for (std::size_t i = 0; i < m_toggles.size(); ++i)
        m_toggles[i]->setChecked(on[i]);
    m_summary->setText(editorPerformanceSettingsSummary(settings));
}

} // namespace frambolt
