/*
 * Draws the screen shown while an export runs: a centred card with title, percentage, bar, stage,
 * three statistics and a grid of settings. State flows one way: followEditor() reads the export
 * snapshot, rebuilds the grid when the settings differ, restarts the entrance when the snapshot's
 * id is new, then refreshTexts() fills the labels and places the card. A one-second timer repeats
 * the last step, so that clock-based texts move between editor changes. The entrance is one time
 * value in seconds, from which applyEntrance() works out the opacity and offset of the sections by
 * their step.
 */
#include "editor/ui/export/export_progress_screen.h"
#include "editor/editor_change_follow.h"

#include "editor/model/timeline/editor_timeline.h"
#include "editor/export/export_controller.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/export/export_box_painting.h"
#include "editor/ui/export/export_text_label.h"
#include "export/progress/export_progress_model.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QEvent>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

namespace palette = editor_palette;

// The card-wide fade and the section fade overlap and are multiplied. A section of step n begins
// its own fade n * 0.055 s after the start, so step 4 begins at 0.22 s. The offsets are in pixels
// and add up to 22 at time zero.
constexpr double kContentEntranceSeconds = 0.3;
constexpr double kSectionEntranceSeconds = 0.34;
constexpr double kStepDelaySeconds = 0.055;
constexpr double kContentEntranceOffset = 10;
constexpr double kSectionEntranceOffset = 12;

// The clamp lets callers pass times before a section's start or after its end: a negative fraction
// gives 0 and one above 1 gives 1. Halfway, the cubic curve already stands at 1 - 0.5³ = 0.875.
double easedOut(double fraction)
{
    static const QEasingCurve curve(QEasingCurve::OutCubic);
    return curve.valueForProgress(std::clamp(fraction, 0.0, 1.0));
}

// Holds one section and shows it at an opacity and moved down by an offset, without its
// layout place changing.
class EntranceWrapper : public QWidget {
public:
    // Takes the content as its child, so deleting the wrapper deletes the content too. The size
    // policy is copied once, here, so the content must have its final policy before it is wrapped.
    explicit EntranceWrapper(QWidget* content) : m_content(content)
    {
        content->setParent(this);
        m_opacity = new QGraphicsOpacityEffect(this);
        m_opacity->setOpacity(1);
        content->setGraphicsEffect(m_opacity);
        setSizePolicy(content->sizePolicy());
    }
    void setPose(double opacity, double offset)
    {
        m_opacity->setOpacity(opacity);
        // From 0.999 on the effect is switched off, and the content paints directly instead of
        // through an offscreen picture. The opacity is still stored, so opacity() answers
        // correctly while the effect is off.
        m_opacity->setEnabled(opacity < 0.999);
        m_offset = int(std::lround(offset));
        place();
    }
    double opacity() const { return m_opacity->opacity(); }
    // The wrapper has no layout of its own, so size questions are passed to the content. Without
    // the height-for-width pair, the outer layout would not give wrapped texts the lines they need
    // at the card's width.
    QSize sizeHint() const override { return m_content->sizeHint(); }
    QSize minimumSizeHint() const override { return m_content->minimumSizeHint(); }
    bool hasHeightForWidth() const override { return m_content->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return m_content->heightForWidth(width); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    // The content's size changed (a text that wraps onto another line): the layout holding
    // this wrapper asks again.
    bool event(QEvent* event) override
    {
        // A child whose parent has no layout reports a size change by posting this event to the
        // parent. It has to be passed on by hand, or the outer layout would keep the old height.
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::event(event);
    }

private:
    // The content keeps the wrapper's full size and is just shifted down. The part pushed past the
    // wrapper's lower edge is clipped until the offset returns to 0.
    void place() { m_content->setGeometry(0, m_offset, width(), height()); }

    QWidget* m_content;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    int m_offset = 0;
};

class ProgressCard : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintExportBox(p, rect(), 14, palette::rgb(0.055, 0.058, 0.064));
        paintExportBox(p, rect(), 14, palette::black(0.36), palette::white(0.08));
    }
};

class ProgressBar : public QWidget {
public:
    ProgressBar()
    {
        setObjectName(QStringLiteral("exportProgressBar"));
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setValue(double value)
    {
        // Progress outside 0 to 1 is clamped, so the filled part cannot be wider than the track.
        m_value = std::clamp(value, 0.0, 1.0);
        update();
    }
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette::white(0.1));
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        if (m_value <= 0)
            return;
        p.setBrush(palette::indigo(1));
        // The fill is at least 6 wide, twice the corner radius, so small values still show as a
        // round dot: at a width of 400, 1 % would be 4 and is drawn as 6. Zero has returned above
        // and shows the bare track.
        p.drawRoundedRect(QRectF(0, 0, std::max(width() * m_value, 6.0), height()), 3, 3);
    }

private:
    double m_value = 0;
};

// One cell of the settings grid. Its texts are set once, here; when settings change, rebuildGrid()
// makes new cells instead of updating these.
class SettingCell : public QWidget {
public:
    SettingCell(const EditorExportProgressSetting& setting)
    {
        setObjectName(QStringLiteral("exportSetting_") + setting.id);
        setAccessibleName(setting.title);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 9, 10, 9);
        column->setSpacing(3);
        auto* title = new ExportTextLabel(10, QFont::Medium, palette::white(0.5));
        title->setText(setting.title);
        column->addWidget(title);
        auto* value = new ExportTextLabel(12, QFont::DemiBold, palette::white(0.9));
        value->setObjectName(QStringLiteral("value"));
        value->setMinimumScale(0.78);
        value->setElideMode(Qt::ElideMiddle);
        value->setText(setting.value);
        column->addWidget(value);
        setMinimumWidth(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintExportBox(p, rect(), 8, palette::white(0.04), palette::white(0.035));
    }
};

// A plain widget paints no background by itself, so the line gets its colour through the palette's
// Window role together with auto-fill.
QWidget* statDivider()
{
    auto* line = new QWidget;
    line->setFixedSize(1, 44);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, palette::white(0.07));
    line->setPalette(p);
    return line;
}

// One statistic: title, value (shrinking to 78 %) and subtitle (shortened in the middle).
QWidget* statColumn(const QString& title, ExportTextLabel*& value, ExportTextLabel*& subtitle,
                    const char* name)
{
    // The value and subtitle labels are handed back through the reference parameters, for
    // refreshTexts() to fill later. The column owns them through its layout.
    auto* column = new QWidget;
    column->setObjectName(QString::fromLatin1(name));
    // Three columns of one width, whatever their texts.
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    auto* heading = new ExportTextLabel(10, QFont::Medium, palette::white(0.5));
    heading->setElideMode(Qt::ElideRight);
    heading->setText(title);
    rows->addWidget(heading);
    value = new ExportTextLabel(16, QFont::DemiBold, palette::white(0.92));
    value->setObjectName(QStringLiteral("value"));
    value->setMinimumScale(0.78);
    value->setElideMode(Qt::ElideRight);
    rows->addWidget(value);
    subtitle = new ExportTextLabel(11, QFont::Normal, palette::white(0.5));
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setElideMode(Qt::ElideMiddle);
    rows->addWidget(subtitle);
    return column;
}

} // namespace

// Leaves 28 on either side, within 320 to 540: a window of 1000 gives 540, one of 400 gives 344.
// At 300 the lower bound wins and the card is 320, wider than the window.
int exportProgressCardWidth(int windowWidth)
{
    return std::min(std::max(windowWidth - 56, 320), 540);
}

ExportProgressScreen::ExportProgressScreen(const EditorReadPort& reads, ExportController& exports,
                                           QWidget* parent)
    : QWidget(parent), m_reads(reads), m_exports(exports)
{
    setObjectName(QStringLiteral("exportProgressScreen"));
    // Qt does not clear the background of such a widget first, so paintEvent() has to cover the
    // whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_card = new ProgressCard;
    m_card->setParent(this);
    m_card->setObjectName(QStringLiteral("exportProgressCard"));
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(22, 22, 22, 22);
    m_body = new QWidget;
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(16);
    cardLayout->addWidget(m_body);

    // These three must stay the first entries of m_sections, in this order: rebuildGrid() and
    // cellPosition() take index 3 as the first settings cell. A further fixed section would mean
    // changing both.
    body->addWidget(entranceSection(buildHeader(), 0));
    body->addWidget(entranceSection(buildProgress(), 1));
    body->addWidget(entranceSection(buildStatistics(), 2));
    // The settings grid; each cell is a section of its own (steps 3, 4, …).
    m_grid = new QWidget;
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(10);
    m_gridLayout->setVerticalSpacing(10);
    m_gridLayout->setColumnStretch(0, 1);
    m_gridLayout->setColumnStretch(1, 1);
    body->addWidget(m_grid);

    m_tick = new QTimer(this);
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &ExportProgressScreen::refreshTexts);

    // The timer and this animation have to exist before followEditor() runs below, as it stops and
    // starts them. The animated value is seconds and runs linearly; the easing is applied per
    // section in applyEntrance().
    m_entrance = new QPropertyAnimation(this, "entranceTime", this);
    followEditorChanges(reads, EditorChange::everythingButTime(), this,
                        &ExportProgressScreen::followEditor);
    // Takes up a snapshot that was there before this screen began to follow changes. The widget is
    // not visible yet, so the timer stays off until showEvent() follows the editor again.
    followEditor();
}

QWidget* ExportProgressScreen::buildHeader()
{
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(16);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    m_title = new ExportTextLabel(20, QFont::DemiBold, palette::white(0.95));
    m_title->setObjectName(QStringLiteral("exportProgressTitle"));
    m_title->setElideMode(Qt::ElideRight);
    names->addWidget(m_title);
    m_fileName = new ExportTextLabel(12, QFont::Normal, palette::white(0.55));
    m_fileName->setObjectName(QStringLiteral("exportProgressFileName"));
    // Shortened in the middle, so that the end of a long name, with its extension, stays readable.
    m_fileName->setElideMode(Qt::ElideMiddle);
    names->addWidget(m_fileName);
    headerRow->addLayout(names, 1);
    m_percent = new ExportTextLabel(32, QFont::DemiBold, palette::white(0.96));
    m_percent->setObjectName(QStringLiteral("exportProgressPercent"));
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignTop);
    headerRow->addWidget(m_percent, 0, Qt::AlignTop);
    return header;
}

QWidget* ExportProgressScreen::buildProgress()
{
    auto* progress = new QWidget;
    auto* progressColumn = new QVBoxLayout(progress);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(8);
    m_bar = new ProgressBar;
    progressColumn->addWidget(m_bar);
    auto* phaseRow = new QHBoxLayout;
    phaseRow->setSpacing(12);
    auto* phaseColumn = new QVBoxLayout;
    phaseColumn->setSpacing(3);
    m_phase = new ExportTextLabel(12, QFont::Medium, palette::white(0.86));
    m_phase->setObjectName(QStringLiteral("exportProgressPhase"));
    m_phase->setWordWrap(true);
    phaseColumn->addWidget(m_phase);
    m_detail = new ExportTextLabel(10, QFont::Normal, palette::white(0.5));
    m_detail->setObjectName(QStringLiteral("exportProgressPhaseDetail"));
    // One sentence that explains the stage: read whole, on as many lines as it needs.
    m_detail->setWordWrap(true);
    phaseColumn->addWidget(m_detail);
    phaseRow->addLayout(phaseColumn, 1);
    m_activity = new ExportTextLabel(12, QFont::Normal, palette::white(0.7));
    m_activity->setObjectName(QStringLiteral("exportProgressActivity"));
    // With a fixed-pitch font, activity texts of the same length keep the same width, so changing
    // digits do not push the stage texts beside them.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(12 * 0.75);
    m_activity->setFont(mono);
    m_activity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    phaseRow->addWidget(m_activity, 0, Qt::AlignVCenter);
    progressColumn->addLayout(phaseRow);
    return progress;
}

QWidget* ExportProgressScreen::buildStatistics()
{
    auto* stats = new QWidget;
    auto* statsRow = new QHBoxLayout(stats);
    statsRow->setContentsMargins(0, 0, 0, 0);
    statsRow->setSpacing(14);
    // This subtitle is constant and needs no member: it is set once below, and refreshTexts()
    // leaves it alone.
    ExportTextLabel* sizeSubtitle = nullptr;
    statsRow->addWidget(statColumn(QStringLiteral("Estimated completion"), m_completion,
                                   m_remaining, "exportStatCompletion"),
                        1);
    statsRow->addWidget(statDivider(), 0, Qt::AlignVCenter);
    statsRow->addWidget(
        statColumn(QStringLiteral("Elapsed"), m_elapsed, m_elapsedSubtitle, "exportStatElapsed"),
        1);
    statsRow->addWidget(statDivider(), 0, Qt::AlignVCenter);
    statsRow->addWidget(
        statColumn(QStringLiteral("Estimated size"), m_size, sizeSubtitle, "exportStatSize"), 1);
    sizeSubtitle->setText(QStringLiteral("Final size may vary"));
    return stats;
}

// Registers the content for the entrance and returns its wrapper, which has no parent yet: the
// caller must put it into a layout, which then gives it an owner. In this class the step equals
// the section's index in m_sections.
QWidget* ExportProgressScreen::entranceSection(QWidget* content, int step)
{
    auto* wrapper = new EntranceWrapper(content);
    m_sections.push_back({step, wrapper, content});
    return wrapper;
}

// Gives the column as x and the row as y, so cell 3 is at (1, 1). A wrapper that is not in the
// grid gives (-1, -1); an index past the last cell makes at() throw.
QPoint ExportProgressScreen::cellPosition(int index) const
{
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    const int at = m_gridLayout->indexOf(m_sections.at(std::size_t(3 + index)).wrapper);
    if (at >= 0)
        m_gridLayout->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
    return {column, row};
}

void ExportProgressScreen::followEditor()
{
    const auto& progress = m_reads.state().exportProgress;
    const auto& snapshot = progress.exportProgressSnapshot;
    if (!snapshot) {
        // Forgetting the id makes the next snapshot count as a new export and play the entrance
        // again.
        m_shownSnapshotID = QUuid();
        setTimerRunning();
        return;
    }
    // Comes before the entrance is reset, so that new cells are hidden along with the rest and are
    // counted in the animation's length.
    if (snapshot->settings != m_gridSettings)
        rebuildGrid(snapshot->settings);
    if (snapshot->id != m_shownSnapshotID) {
        // A new export: its sections start hidden and enter on the next turn of the loop.
        m_shownSnapshotID = snapshot->id;
        // The id and this flag are set before the controller is called, so a change notice that
        // leads back here does not take the same export for a new one. The animation is stopped
        // first, as its next frame would overwrite the zero time.
        m_elementsVisible = false;
        m_entrance->stop();
        setEntranceTime(0);
        m_exports.setExportProgressOverlayElementsVisible(false);
        QTimer::singleShot(0, this, [this, id = snapshot->id] {
            // By the next turn the export may have ended or been replaced; then the sections of
            // another export must not be revealed by this call. With this object as context, the
            // call is dropped if the screen is gone.
            const auto& current = m_reads.state().exportProgress.exportProgressSnapshot;
            if (current && current->id == id)
                m_exports.setExportProgressOverlayElementsVisible(true);
        });
    }
    const bool visible = progress.exportProgressOverlayElementsVisible;
    if (visible != m_elementsVisible) {
        m_elementsVisible = visible;
        m_entrance->stop();
        if (visible) {
            // Long enough for the last section to finish. With four settings there are seven
            // sections, so the last step is 6 and the total 0.34 + 6 * 0.055 = 0.67 s, or 670 ms.
            const double maxStep = double(m_sections.size() - 1);
            const double total = kSectionEntranceSeconds + maxStep * kStepDelaySeconds;
            m_entrance->setStartValue(0.0);
            m_entrance->setEndValue(total);
            m_entrance->setDuration(int(std::lround(total * 1000)));
            m_entrance->start();
        } else {
            setEntranceTime(0);
        }
    }
    refreshTexts();
    setTimerRunning();
}

void ExportProgressScreen::refreshTexts()
{
    const auto& snapshot = m_reads.state().exportProgress.exportProgressSnapshot;
    if (!snapshot)
        return;
    const EditorExportProgressSnapshot& s = *snapshot;
    // The clock is read once, so that the completion and elapsed texts of one refresh refer to the
    // same moment.
    const QDateTime now = QDateTime::currentDateTime();
    m_title->setText(s.title);
    m_fileName->setText(s.fileName);
    m_percent->setText(exportProgressPercentText(s.progress));
    static_cast<ProgressBar*>(m_bar)->setValue(s.progress);
    m_phase->setText(s.phase);
    const bool hasDetail = s.phaseDetail && !s.phaseDetail->isEmpty();
    // A hidden label takes no room in the column, so the card shrinks when a stage has no detail.
    m_detail->setVisible(hasDetail);
    m_detail->setText(hasDetail ? *s.phaseDetail : QString());
    m_activity->setText(exportProgressActivityText(s));
    const ExportProgressTimingText timing = exportProgressTimingText(s, now);
    m_completion->setText(timing.completion);
    m_remaining->setText(timing.remaining);
    m_elapsed->setText(formattedExportElapsedTimerText(s.startedAt, now));
    m_elapsedSubtitle->setText(exportProgressElapsedSubtitle(s));
    // Sizes use decimal units and the default locale: 1,500,000 bytes reads "1.50 MB" in English.
    m_size->setText(
        QLocale().formattedDataSize(s.estimatedFileSizeBytes, 2, QLocale::DataSizeSIFormat));
    // The new texts may have changed the card's height, so it is placed again. The repaint after
    // it is needed because this widget, not the card, paints the shadow.
    placeCard();
    update();
}

void ExportProgressScreen::rebuildGrid(const std::vector<EditorExportProgressSetting>& settings)
{
    m_gridSettings = settings;
    // Deleting a wrapper also takes it out of the grid layout. The pointers left in m_cells and
    // m_sections dangle until the next two statements drop them, so nothing may use them in
    // between.
    for (std::size_t i = 3; i < m_sections.size(); ++i)
        delete m_sections[i].wrapper; // and its cell
    m_cells.clear();
    m_sections.resize(3);
    for (std::size_t i = 0; i < settings.size(); ++i) {
        auto* cell = new SettingCell(settings[i]);
        QWidget* wrapper = entranceSection(cell, int(i) + 3);
        // Two cells per row, filled from the left: setting 5 lands in row 2, column 1.
        m_gridLayout->addWidget(wrapper, int(i) / 2, int(i) % 2);
        m_cells.push_back(cell);
    }
    // A new wrapper starts fully opaque and unshifted; this brings the new cells to the current
    // entrance time.
    applyEntrance();
}

void ExportProgressScreen::setEntranceTime(double seconds)
{
    m_entranceTime = seconds;
    applyEntrance();
}

// The same product that applyEntrance() sets, so the two formulas must change together. At 0.15 s,
// step 0 has 0.875 * 0.825 = 0.72, while step 3, which starts at 0.165 s, is still at 0.
double ExportProgressScreen::entranceOpacity(int step) const
{
    const double content = easedOut(m_entranceTime / kContentEntranceSeconds);
    const double section =
        easedOut((m_entranceTime - step * kStepDelaySeconds) / kSectionEntranceSeconds);
    return content * section;
}

bool ExportProgressScreen::isEntranceRunning() const
{
    return m_entrance->state() == QAbstractAnimation::Running;
}

void ExportProgressScreen::applyEntrance()
{
    const double content = easedOut(m_entranceTime / kContentEntranceSeconds);
    for (const Section& section : m_sections) {
        const double own =
            easedOut((m_entranceTime - section.step * kStepDelaySeconds) / kSectionEntranceSeconds);
        // Both shifts shrink to 0 as their fades complete. At 0.15 s, step 0 is 1.25 + 2.09 down,
        // rounded to 3 pixels, and step 3 is 1.25 + 12, rounded to 13.
        const double offset =
            kContentEntranceOffset * (1 - content) + kSectionEntranceOffset * (1 - own);
        static_cast<EntranceWrapper*>(section.wrapper)->setPose(content * own, offset);
    }
}

void ExportProgressScreen::setTimerRunning()
{
    const bool run = isVisible() && m_reads.state().exportProgress.exportProgressSnapshot;
    // Acts just on a change: starting a running timer begins its second anew, so frequent editor
    // changes would keep putting off the tick.
    if (run != m_tick->isActive())
        run ? m_tick->start() : m_tick->stop();
}

void ExportProgressScreen::placeCard()
{
    const int width = exportProgressCardWidth(this->width());
    QLayout* layout = m_card->layout();
    // Pending layout changes are settled first, so the height below is measured with the current
    // texts.
    layout->activate();
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    // Centred, but the top does not go above the window: a card taller than the window loses its
    // lower end, not its title. In a window of 1000 by 800, a card 420 high lies at (230, 190).
    m_card->setGeometry((this->width() - width) / 2, std::max((this->height() - height) / 2, 0),
                        width, height);
}

bool ExportProgressScreen::event(QEvent* event)
{
    // The card's content asks for another height: the card is placed again.
    if (event->type() == QEvent::LayoutRequest)
        placeCard();
    return QWidget::event(event);
}

void ExportProgressScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void ExportProgressScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Changes may have come while the screen was hidden and the timer stopped, so texts and timer
    // are brought up to date here.
    followEditor();
}

void ExportProgressScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // isVisible() is already false when this event arrives, so the timer stops.
    setTimerRunning();
}

void ExportProgressScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette::rgb(0.015, 0.017, 0.019));
    QLinearGradient sheen(rect().topLeft(), rect().bottomRight());
    sheen.setColorAt(0, palette::white(0.045));
    sheen.setColorAt(1, palette::black(0.18));
    p.fillRect(rect(), sheen);

    // The card's shadow: black at 36 %, spread over 28 points, 18 points down.
    const QRectF card = QRectF(m_card->geometry()).translated(0, 18);
    p.setPen(Qt::NoPen);
    constexpr int kLayers = 14;
    // Fourteen rounded boxes are laid over each other, from the largest and faintest to the
    // smallest and strongest, which gives a soft edge without a blur. The first reaches 14 beyond
    // the card on each side at an opacity of about 0.0026, the last 1 beyond at 0.036.
    for (int i = kLayers; i >= 1; --i) {
        const double spread = 28.0 * i / kLayers;
        p.setBrush(palette::black(0.36 / kLayers * 1.4 * (1.0 - double(i - 1) / kLayers)));
        p.drawRoundedRect(card.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                          14 + spread / 2, 14 + spread / 2);
    }
}

} // namespace frambolt
