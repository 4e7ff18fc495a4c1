/*
 * Builds the bar's controls once and then keeps them in line with the editor's state. A click
 * changes only the editor or its workspace controller; the buttons' look follows when a change
 * notification runs refresh(), which reads the state anew and sets every control from it. Builders
 * and refresh() meet through control ID strings: each button is added to m_controls and found
 * again by control(). The title group lies outside the row layout, so placeCentreGroup() positions
 * it by hand after each refresh, resize and performance snapshot. The export options popup follows
 * a flag in the state, and eventFilter() carries a closing by the window system back into that
 * flag.
 */
#include "editor/ui/shell/editor_top_bar.h"
#include "editor/editor_change_follow.h"

#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/preview_controller.h"
#include "editor/ui/chrome_button.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/editor_performance_pane.h"
#include "editor/ui/export/export_options_panel.h"
#include "editor/export/export_controller.h"
#include "editor/import/import_controller.h"
#include "editor/workspace/workspace_controller.h"
#include "core/breakable_paths.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace frambolt {

namespace {

namespace palette = editor_palette;

// The size is in pixels, so the text keeps its proportion to the controls, whose heights are fixed
// in pixels too.
QFont labelFont()
{
    QFont f;
    f.setPixelSize(9);
    f.setWeight(QFont::DemiBold);
    return f;
}

// A button of the ratio and export target controls; `activeOpacity` is its text's opacity
// while selected or hovered.
ChromeButtonLook segmentButtonLook(double activeOpacity)
{
    ChromeButtonLook look;
    look.radius = 6;
    look.font = labelFont();
    look.selectedForeground = look.hoveredForeground = palette::white(activeOpacity);
    look.idleForeground = palette::white(0.82);
    look.selectedFill = palette::white(0.35);
    look.hoveredFill = palette::white(0.14);
    return look;
}

// One row of the toggle table: what the button opens, how it is found again, and how it looks when
// open, closed or hovered.
struct PanelToggleLook {
    EditorSidePanel panel;
    const char* controlID;
    const char* symbolOff;
    const char* symbolOn;
    QColor onFill;
    double onOpacity;
    double hoveredOpacity;
    const char* tooltip;
};

// The rows stand in the order of the buttons from left to right. buildRightGroup() counts to 4
// over them and refresh() uses the button of every row without a null check, so a new row needs
// that count raised as well. Where both symbols are the same, as for versions and performance,
// only the fill and the text opacity show that the panel is open.
const PanelToggleLook kToggles[] = {
    {EditorSidePanel::chat, "top_project_chat", "bubble.left.and.bubble.right",
     "bubble.left.and.bubble.right.fill", palette::rgb(0.44, 0.5, 1.0, 0.34), 0.96, 0.9,
     "Toggle Nimbra"},
    {EditorSidePanel::versions, "top_versions",
     "clock.arrow.trianglehead.counterclockwise.rotate.90",
     "clock.arrow.trianglehead.counterclockwise.rotate.90", palette::rgb(0.95, 0.62, 0.25, 0.3),
     0.96, 0.9, "Toggle Versions"},
    {EditorSidePanel::performance, "top_editor_performance", "speedometer", "speedometer",
     palette::white(0.12), 0.94, 0.94, "Editor performance settings"},
    {EditorSidePanel::publish, "top_project_publish", "paperplane", "paperplane.fill",
     palette::rgb(0.3, 0.7, 0.56, 0.28), 0.96, 0.9, "Toggle Publish"},
};

// The filled, rounded frame the two segmented controls sit in.
class SegmentFrame : public QWidget {
protected:
    // With no pen the fill reaches the widget's edge and no outline is drawn around it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette::white(0.1));
        p.drawRoundedRect(QRectF(rect()), 7, 7);
    }
};

// The space is applied on both sides of the 1 pixel line, so verticalDivider(4) takes 9 pixels of
// width and verticalDivider(2) takes 5. The holder has no parent until the caller adds it to a
// layout.
QWidget* verticalDivider(int leftRightSpace)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(leftRightSpace, 0, leftRightSpace, 0);
    auto* line = new QWidget;
    line->setFixedSize(1, 16);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, palette::white(0.14));
    line->setPalette(p);
    layout->addWidget(line, 0, Qt::AlignVCenter);
    return holder;
}

} // namespace

EditorTopBar::EditorTopBar(FramboltEditorView& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("editorTopBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(0);

    m_leftGroup = buildRatioControl();
    row->addWidget(m_leftGroup);
    row->addStretch(1);

    row->addWidget(buildRightGroup());

    // Created after both side groups have become children of the bar, so it is stacked above them.
    // It is not added to the row, which would centre it between the groups and not over the whole
    // width.
    buildCentreGroup();

    // The export options, a popup window under the options control.
    m_exportOptions = new ExportOptionsPanel(editor, editor.controllers().exports(),
                                             editor.controllers().workspace(), this);
    // The popup flag makes the panel a window of its own although the bar stays its parent and
    // owner. Qt closes such a window by itself on a click outside it, and the event filter below
    // is how the bar learns of that.
    m_exportOptions->setWindowFlags(Qt::Popup);
    m_exportOptions->installEventFilter(this);

    followEditorChanges(editor, EditorChange::everythingButTime(), this, &EditorTopBar::refresh);
    // The save status and the project file are read by refresh() but announced by the document, so
    // they need connections of their own.
    connect(&editor.document(), &ProjectDocumentController::saveStatusChanged, this,
            &EditorTopBar::refresh);
    connect(&editor.document(), &ProjectDocumentController::projectFileURLChanged, this,
            &EditorTopBar::refresh);
    // The first pass has to come last: it looks up every button and uses the labels and the popup
    // without checking for null.
    refresh();
}

// The canvas ratio control, one segment a ratio.
QWidget* EditorTopBar::buildRatioControl()
{
    QWidget* ratios = segmentedFrame(188);
    // The cast relies on segmentedFrame() installing a QHBoxLayout. It is needed because the base
    // QLayout has no addWidget() with a stretch factor.
    auto* ratioRow = static_cast<QHBoxLayout*>(ratios->layout());
    const auto& ratioCases = allCases<EditorCanvasRatio>();
    for (std::size_t i = 0; i < ratioCases.size(); ++i) {
        const EditorCanvasRatio ratio = ratioCases[i];
        auto* button =
            new ChromeButton(m_editor, m_editor.controllers().workspace(), HoverArea::topBar,
                             QStringLiteral("ratio_") + rawValue(ratio));
        button->setText(rawValue(ratio));
        button->setLook(segmentButtonLook(0.96));
        button->setMinimumHeight(20);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The ratio is captured by value because the click comes long after the loop variable is
        // gone.
        connect(button, &QAbstractButton::clicked, this,
                [this, ratio] { m_editor.applyCanvasRatioChange(ratio); });
        ratioRow->addWidget(button, 1);
        // Dividers go between segments only, so none follows the last one.
        if (i + 1 < ratioCases.size())
            ratioRow->addWidget(verticalDivider(4));
        m_controls.push_back(button);
    }
    return ratios;
}

// The panel toggles, a divider, the export target, the export button and its options.
QWidget* EditorTopBar::buildRightGroup()
{
    // Kept as a member because placeCentreGroup() reads its left edge as the limit for the title
    // group.
    m_rightGroup = new QWidget;
    auto* right = new QHBoxLayout(m_rightGroup);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(6);
    for (int i = 0; i < 4; ++i)
        right->addWidget(panelToggle(i, QString::fromLatin1(kToggles[i].controlID),
                                     QString::fromLatin1(kToggles[i].tooltip)));
    right->addWidget(verticalDivider(2));

    // Of the 104 pixels, 4 go to the frame's margins and 2 to the gap, which leaves 98 for the two
    // buttons.
    QWidget* targets = segmentedFrame(104);
    targets->layout()->setSpacing(2);
    for (const auto& [target, title] : {std::pair{EditorExportTarget::image, "IMAGE"},
                                        std::pair{EditorExportTarget::video, "VIDEO"}}) {
        auto* button =
            new ChromeButton(m_editor, m_editor.controllers().workspace(), HoverArea::topBar,
                             QStringLiteral("export_target_") + rawValue(target));
        button->setText(QString::fromLatin1(title));
        button->setLook(segmentButtonLook(0.95));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // A structured binding cannot be captured by a lambda before C++20, hence the named copy.
        const EditorExportTarget chosen = target;
        connect(button, &QAbstractButton::clicked, this, [this, chosen] {
            m_editor.controllers().workspace().changeStoredSettings(
                [chosen](EditorSettings& settings) { settings.setExportTarget(chosen); });
        });
        targets->layout()->addWidget(button);
        m_controls.push_back(button);
    }
    right->addWidget(targets);

    auto* exportButton = new ChromeButton(m_editor, m_editor.controllers().workspace(),
                                          HoverArea::topBar, QStringLiteral("top_export_action"));
    exportButton->setText(QStringLiteral("EXPORT"));
    ChromeButtonLook exportLook;
    exportLook.font = labelFont();
    exportLook.idleFill = palette::indigo(1);
    exportLook.hoveredFill = palette::indigo(0.9);
    exportLook.selectedFill = palette::indigo(0.45);
    exportLook.idleForeground = palette::white(0.95);
    exportLook.hoveredForeground = exportLook.selectedForeground = palette::white(1);
    exportLook.horizontalPadding = 12;
    exportButton->setLook(exportLook);
    exportButton->setFixedHeight(24);
    exportButton->setMaximumWidth(80);
    // This opens the options and starts no export. It sets the flag to true where the arrow button
    // beside it flips it, so pressing EXPORT with the options open leaves them open.
    connect(exportButton, &QAbstractButton::clicked, this,
            [this] { m_editor.controllers().workspace().setShowExportOptions(true); });
    right->addWidget(exportButton);
    m_controls.push_back(exportButton);

    auto* options = new ChromeButton(m_editor, m_editor.controllers().workspace(),
                                     HoverArea::topBar, QStringLiteral("top_export_options"));
    ChromeButtonLook optionsLook;
    optionsLook.radius = 6;
    optionsLook.iconSize = 9;
    optionsLook.hoveredFill = palette::white(0.12);
    optionsLook.selectedFill = Qt::transparent;
    optionsLook.idleForeground = palette::white(0.9);
    optionsLook.hoveredForeground = optionsLook.selectedForeground = palette::white(1);
    options->setLook(optionsLook);
    options->setFixedSize(24, 24);
    options->setToolTip(QStringLiteral("Export settings"));
    connect(options, &QAbstractButton::clicked, this, [this] {
        m_editor.controllers().workspace().setShowExportOptions(
            !m_editor.state().panels.showExportOptions);
    });
    right->addWidget(options);
    m_controls.push_back(options);
    return m_rightGroup;
}

// The title, the save status, the import progress and the frames per second, laid over the
// whole width.
void EditorTopBar::buildCentreGroup()
{
    m_centre = new QWidget(this);
    m_centre->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* centre = new QHBoxLayout(m_centre);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(6);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("editorProjectTitle"));
    QFont titleFont;
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, palette::white(0.86));
    m_title->setPalette(titlePalette);
    centre->addWidget(m_title);
    m_saveStatus = new QLabel;
    m_saveStatus->setObjectName(QStringLiteral("editorSaveStatus"));
    m_saveStatus->setFont(labelFont());
    // Without this QLabel would guess the format, and a reason that happens to contain markup
    // would be rendered instead of shown as written.
    m_saveStatus->setTextFormat(Qt::PlainText);
    // A long reason wraps (after the separators of its paths) instead of running under the
    // controls beside it.
    m_saveStatus->setWordWrap(true);
    centre->addWidget(m_saveStatus);
    m_importProgress = new QLabel;
    m_importProgress->setObjectName(QStringLiteral("editorImportProgress"));
    QPalette progress = m_importProgress->palette();
    progress.setColor(QPalette::WindowText, palette::white(0.7));
    m_importProgress->setPalette(progress);
    m_importProgress->setFont(labelFont());
    m_importProgress->setVisible(false);
    centre->addWidget(m_importProgress);
    // The indicator and the connection below use the same monitor; a new snapshot may change the
    // indicator's width, and the group then has to be measured again.
    m_fps = new EditorFPSIndicator(m_editor.controllers().preview().performanceMonitor());
    centre->addWidget(m_fps);
    // Queued, so the placement runs from the event loop, after the slots connected directly to the
    // signal have finished with the snapshot.
    connect(&m_editor.controllers().preview().performanceMonitor(),
            &EditorPerformanceMonitor::snapshotPublished, this, &EditorTopBar::placeCentreGroup,
            Qt::QueuedConnection);
}

// The 2 pixel margins leave 20 of the 24 pixels of height for the segments, which matches the
// minimum height of the ratio buttons. Callers add to the layout installed here, so it must exist
// on return.
QWidget* EditorTopBar::segmentedFrame(int width)
{
    auto* frame = new SegmentFrame;
    frame->setFixedSize(width, 24);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    return frame;
}

// The index must be a valid row of kToggles, as it is not checked. Colours and panel come from
// that row, while the ID and the tool tip are passed in; the ID has to be the row's own, or
// refresh() will not find the button.
ChromeButton* EditorTopBar::panelToggle(int index, const QString& controlID, const QString& tooltip)
{
    const PanelToggleLook& toggle = kToggles[index];
    auto* button = new ChromeButton(m_editor, m_editor.controllers().workspace(), HoverArea::topBar,
                                    controlID);
    ChromeButtonLook look;
    look.iconSize = 13;
    look.selectedFill = toggle.onFill;
    look.hoveredFill = palette::white(0.08);
    look.selectedForeground = palette::white(toggle.onOpacity);
    look.hoveredForeground = palette::white(toggle.hoveredOpacity);
    look.idleForeground = palette::white(0.62);
    button->setLook(look);
    button->setFixedSize(24, 24);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    const EditorSidePanel panel = toggle.panel;
    connect(button, &QAbstractButton::clicked, this,
            [this, panel] { m_editor.controllers().workspace().togglePanel(panel); });
    m_controls.push_back(button);
    return button;
}

// Searches the list in the order of creation and returns null for an unknown ID. The list does not
// own the buttons; their parent widgets do.
ChromeButton* EditorTopBar::control(const QString& controlID) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (ChromeButton* button : m_controls)
        if (button->controlID() == controlID)
            return button;
    return nullptr;
}

// Sets everything from the current state and remembers nothing about what changed, so it can be
// run at any time and as often as wanted. Its lookups must use the same ID strings as the
// builders, since the results are used unchecked.
void EditorTopBar::refresh()
{
    const EditorViewState& state = m_editor.state();
    for (const PanelToggleLook& toggle : kToggles) {
        ChromeButton* button = control(QString::fromLatin1(toggle.controlID));
        const bool on = m_editor.controllers().workspace().isPanelOpen(toggle.panel);
        button->setSelected(on);
        button->setSymbol(QString::fromLatin1(on ? toggle.symbolOn : toggle.symbolOff));
    }
    for (EditorCanvasRatio ratio : allCases<EditorCanvasRatio>())
        control(QStringLiteral("ratio_") + rawValue(ratio))
            ->setSelected(state.canvasRatio == ratio);
    EditorExportTarget target = m_editor.settings().exportTarget();
    // There is no audio button, so an audio target lights VIDEO. Only the local copy is changed;
    // the stored setting stays audio.
    if (target == EditorExportTarget::audio)
        target = EditorExportTarget::video;
    const bool exporting = state.exportProgress.isExporting;
    for (EditorExportTarget t : {EditorExportTarget::image, EditorExportTarget::video}) {
        ChromeButton* button = control(QStringLiteral("export_target_") + rawValue(t));
        button->setSelected(t == target);
        button->setEnabled(!exporting);
    }
    ChromeButton* exportButton = control(QStringLiteral("top_export_action"));
    exportButton->setEnabled(!exporting);
    // During an export the button doubles as the progress display: selected look, percentage as
    // its text and the fraction as its progress. Afterwards the empty optional and the fixed text
    // take these back.
    exportButton->setSelected(exporting);
    exportButton->setText(exporting ? m_editor.controllers().exports().exportProgressPercentText()
                                    : QStringLiteral("EXPORT"));
    exportButton->setProgress(exporting ? std::optional(state.exportProgress.exportProgress)
                                        : std::nullopt);
    ChromeButton* options = control(QStringLiteral("top_export_options"));
    options->setEnabled(!exporting);
    options->setSymbol(state.panels.showExportOptions ? QStringLiteral("chevron.up")
                                                      : QStringLiteral("chevron.down"));

    const ProjectDocumentController& document = m_editor.document();
    const QString title = document.titleField().editableTitle;
    // The untruncated title is kept apart from the label, since each placement elides it afresh;
    // eliding the label's own text would never let it grow back.
    m_fullTitle = title.isEmpty() ? document.normalizedProjectTitleStem() : title;
    // Beside the title the frame rate; a project that cannot be saved says so between them, in
    // red. A saved project shows nothing more: its file is the title's tool tip.
    const auto& status = document.saveStatus();
    QPalette statusPalette = m_saveStatus->palette();
    statusPalette.setColor(QPalette::WindowText, palette::rgb(1.0, 0.55, 0.45));
    m_saveStatus->setPalette(statusPalette);
    m_saveStatus->setVisible(!status.saved);
    m_saveStatus->setText(
        status.saved ? QString() : QStringLiteral("Not saved: ") + breakablePaths(status.reason));
    m_saveStatus->setToolTip(status.saved ? QString() : status.reason);
    const std::optional<QUrl>& file = document.projectFileURL();
    m_title->setToolTip(status.saved && file ? QStringLiteral("Saved to ") + file->toLocalFile()
                                             : QString());
    const QString importing = m_editor.controllers().imports().mediaImportProgressText();
    m_importProgress->setText(importing); // shown where there is room for it
    // Has to follow the changes of text and visibility above, because it measures the labels and
    // decides which of them fit.
    placeCentreGroup();

    // The popup is opened only while the bar itself is on screen, as its place is worked out from
    // the options button. If the flag is set earlier, a later refresh opens it.
    if (state.panels.showExportOptions && !m_exportOptions->isVisible() && isVisible()) {
        // The size has to be settled first, because the position depends on the width. With the 24
        // pixel button and a popup 224 wide, the popup starts 200 to the left of the button and 30
        // below its top.
        m_exportOptions->adjustSize();
        // Right edges aligned, 6 below the control, kept on the control's screen.
        QPoint below = options->mapToGlobal(
            QPoint(options->width() - m_exportOptions->width(), options->height() + 6));
        // Only the left edge is held: a popup that would start at -100 on a screen beginning at 0
        // is moved to 0.
        if (const QScreen* screen = options->screen())
            below.setX(std::max(below.x(), screen->availableGeometry().left()));
        m_exportOptions->move(below);
        m_exportOptions->show();
    } else if (!state.panels.showExportOptions && m_exportOptions->isVisible()) {
        // The flag is already false here, so the Hide event this causes passes through
        // eventFilter() without another state change.
        m_exportOptions->hide();
    }
}

// A Hide event while the flag is still true means the popup was closed by something other than
// refresh(), so the flag is cleared; otherwise the next refresh would open it again. The event is
// only watched and still goes on to the popup.
bool EditorTopBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_exportOptions && event->type() == QEvent::Hide &&
        m_editor.state().panels.showExportOptions)
        m_editor.controllers().workspace().setShowExportOptions(false);
    return QWidget::eventFilter(watched, event);
}

// Centred over the whole width, unless that would put it over the controls: then as near the
// centre as the space between them allows. Where that space is short the title is elided (down
// to a few letters), the frame rate and then the import progress beside it are left out, and
// the save status, keeping up to half of it, wraps.
void EditorTopBar::placeCentreGroup()
{
    constexpr int kGap = 12;
    constexpr int kTitleLeast = 48; // a few letters and the ellipsis
    // QRect::right() is the last pixel inside, hence the 1. A left group at 14 with width 188 ends
    // at 201, so the space begins at 214.
    const int left = m_leftGroup->geometry().right() + 1 + kGap;
    const int right = m_rightGroup->geometry().left() - kGap;
    const int room = std::max(0, right - left);
    // Lifts the fixed size set by the previous pass, which would otherwise limit the size hints
    // measured below.
    m_saveStatus->setMinimumSize(0, 0);
    m_saveStatus->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // isHidden() tells whether the label was hidden on purpose. isVisible() would also be false
    // while the bar has not been shown yet, and the status would be left out of the measurement.
    const bool showsStatus = !m_saveStatus->isHidden();
    const int spacing = m_centre->layout()->spacing();
    const int statusOneLine =
        QFontMetrics(m_saveStatus->font())
            .horizontalAdvance(QString(m_saveStatus->text()).remove(QChar(0x200B)));
    const QFontMetrics titleMetrics(m_title->font());
    const int titleLeast = std::min(titleMetrics.horizontalAdvance(m_fullTitle), kTitleLeast);
    // The least the group needs. With a room of 400, a title longer than 48 and a status of 300 on
    // one line, this is 48 + 6 + min(302, 200) = 254.
    int used = titleLeast + (showsStatus ? spacing + std::min(statusOneLine + 2, room / 2) : 0);
    // Claims room in the order of the calls, and counts the gap before the part as well. A part
    // that does not fit leaves the sum unchanged, so a narrower one after it can still be shown.
    const auto showIfRoom = [&](QWidget* part, bool wanted) {
        const int width = spacing + part->sizeHint().width();
        const bool shown = wanted && used + width <= room;
        part->setVisible(shown);
        if (shown)
            used += width;
    };
    // The frame rate asks first. Continuing with 254 used of 400, an indicator 50 wide brings it
    // to 310; an import text 100 wide would need 416 and stays hidden.
    showIfRoom(m_fps, true);
    showIfRoom(m_importProgress, !m_importProgress->text().isEmpty());
    // The title gets its least width plus whatever is still free: 400 - (310 - 48) = 138 in the
    // same example.
    m_title->setText(titleMetrics.elidedText(m_fullTitle, Qt::ElideRight,
                                             std::max(0, room - (used - titleLeast))));
    if (showsStatus) {
        // Measured after the title is elided and the parts are shown or hidden, so the status can
        // also take what a short title leaves over. If the rest needs 122 of 400, up to 278 remain
        // for it. The lower bound of 1 keeps the width positive when nothing is left.
        const int others =
            m_centre->layout()->sizeHint().width() - m_saveStatus->sizeHint().width();
        const int statusWidth = std::clamp(room - others, 1, statusOneLine + 2);
        m_saveStatus->setFixedWidth(statusWidth);
        // The wrapped height depends on the width just fixed, so it has to be set second.
        m_saveStatus->setFixedHeight(m_saveStatus->heightForWidth(statusWidth));
    }
    // Applies the pending layout changes now, so that adjustSize() and the position below work
    // with the new sizes.
    m_centre->layout()->activate();
    m_centre->adjustSize();
    const int centred = (width() - m_centre->width()) / 2;
    // In a bar 1200 wide a group of 300 would start at 450, and is shifted only if that crosses a
    // limit. A group wider than the room starts at the left limit, since the clamp would then have
    // its bounds the wrong way round.
    const int x =
        m_centre->width() <= room ? std::clamp(centred, left, right - m_centre->width()) : left;
    m_centre->move(x, (height() - m_centre->height()) / 2);
}

// The row layout moves the side groups but does not know the centre group, which therefore has to
// be placed again for each new size.
void EditorTopBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCentreGroup();
}

} // namespace frambolt
