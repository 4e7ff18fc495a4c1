/*
 * Builds the inspector rows that edit the selected annotation's start time, trim, transition, text
 * animation, timing and word timings, and keeps them in step with the editor state. Edits go out
 * through the timing controller and the animation bindings; `refresh` brings the state back into
 * the widgets, once at construction and then on each followed change. `m_refreshing` is set
 * meanwhile, so that values being shown are not sent back as edits. Drags run between a begin and
 * an end call and work from values held since the press. Handlers that need the annotation look it
 * up again, and do nothing if it has gone.
 */
#include "editor/ui/inspector/annotation/annotation_animation_rows.h"
#include "editor/editor_change_follow.h"

#include "editor/editing_context/timeline_editing_context.h"
#include "editor/editor_read_port.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/annotation/annotation_pane_parts.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/inspector/timing/timing_row_parts.h"
#include "core/main_thread_check.h"
#include "render/text/text_word_timing.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/timing/layer_timing_controller.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace palette = editor_palette;

namespace {

// QSlider holds whole numbers, so a position stands for a fraction of the slider's upper bound.
// With an upper bound of 7 s one step is 0.7 ms.
constexpr int kStartSliderSteps = 10000;
// In seconds. It is the smallest length the start and trim rows work with, and the gap the trim
// handles keep between them unless the whole timeline is shorter.
constexpr double kShortestAnnotationRowSpan = 0.05;
// In seconds. A start or a latest start no greater than this counts as zero when the controls are
// enabled, and it is also the smallest upper bound of the start slider.
constexpr double kAnnotationRowTolerance = 0.0001;

const QString kWordTimingHint =
    QStringLiteral("Each entry uses clip-relative time within this caption layer.");

QLabel* annotationRowLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(inspector_rows::titleFont());
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, palette::white(0.82));
    label->setPalette(p);
    return label;
}

QPushButton* wordTimingButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFont(inspector_rows::titleFont());
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: rgba(255,255,255,220); border: 1px solid rgba(255,255,255,60);"
        " border-radius: 5px; padding: 3px 10px; background: rgba(255,255,255,18); }"
        " QPushButton:pressed { background: rgba(255,255,255,40); }"));
    return button;
}

// The length and latest start of an annotation on a timeline of `total` seconds.
struct StartTimeLimits {
    double start = 0;
    double length = kShortestAnnotationRowSpan;
    double latestStart = 0;
    double upper = kAnnotationRowTolerance; // the start slider's upper bound
};

// On a 10 s timeline an annotation from 2 to 5 has length 3, latest start 7 and upper bound 7. One
// that fills the timeline has latest start 0 and upper bound 0.0001.
StartTimeLimits startTimeLimits(const EditorAnnotation& annotation, double total)
{
    const AnnotationResolvedTiming timing = resolvedAnnotationTiming(annotation, total);
    StartTimeLimits limits;
    limits.start = timing.start;
    limits.length = std::max(timing.end - timing.start, kShortestAnnotationRowSpan);
    limits.latestStart = std::max(total - limits.length, 0.0);
    // Kept above zero because `refresh` divides by it to place the slider.
    limits.upper = std::max(limits.latestStart, kAnnotationRowTolerance);
    return limits;
}

// A chevron pointing up (unfolded) or down (folded), 12 points square.
QPixmap wordTimingChevron(bool up, double ratio)
{
    QPixmap pixmap(QSize(12, 12) * ratio);
    // The pixmap is allocated in device pixels, 24 by 24 at a ratio of 2. Setting the ratio before
    // the painter opens lets the drawing below use 12-point coordinates at any ratio.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette::white(0.7), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The y axis runs downward, so the smaller value puts the tip above the ends of the two arms.
    const double tip = up ? 3.5 : 8.5;
    const double base = up ? 8.5 : 3.5;
    p.drawPolyline(QPolygonF{QPointF(2.5, base), QPointF(6, tip), QPointF(9.5, base)});
    return pixmap;
}

} // namespace

AnnotationAnimationRows::AnnotationAnimationRows(const EditorReadPort& reads,
                                                 LayerTimingController& layerTiming,
                                                 InspectorBindingsController& bindings,
                                                 QWidget* parent)
    : QWidget(parent), m_reads(reads), m_layerTiming(layerTiming), m_bindings(bindings)
{
    setObjectName(QStringLiteral("annotationAnimationRows"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // The hooks below capture this reference by reference, which binds them to the controller
    // itself and not to the local name. They stay valid after the constructor returns, for as long
    // as the controller lives.
    LayerTimingController& timing = layerTiming;

    layout->addWidget(buildStartTimeRow());
    layout->addWidget(annotation_pane::divider(this));
    layout->addWidget(buildTrimRow());
    layout->addWidget(annotation_pane::divider(this));

    TransitionRangeRow::Hooks transition;
    // The model is built from the current annotation and timeline length on each call, so the row
    // holds no copy that could go stale. With nothing selected it gets no model.
    transition.model = [this]() -> std::optional<LayerTransitionModel> {
        const EditorAnnotation* a = selected();
        if (!a)
            return std::nullopt;
        return LayerTransitionModel(
            resolvedAnnotationTransitionModel(serializeAnnotation(*a), timelineDuration()));
    };
    // The annotation is looked up when the range is applied, so the edit goes to whatever is
    // selected then, or nowhere if nothing is.
    transition.apply = [this, &timing](double in, double out) {
        if (const EditorAnnotation* a = selected())
            timing.applyTransitionRangeToAnnotation(a->id, in, out);
    };
    transition.beginGesture = [&timing] { timing.beginTransitionGesture(); };
    transition.endGesture = [&timing] { timing.endTransitionGesture(); };
    m_transition = new TransitionRangeRow(std::move(transition), this);
    layout->addWidget(m_transition);

    TransitionStartValuesSection::Hooks start;
    start.resolved = [&timing] { return timing.selectedAnnotationTransitionStartState(); };
    start.set = [&timing](TransitionStartField field, double value) {
        timing.setSelectedAnnotationTransitionStartValue(field, value);
    };
    start.beginGesture = [&timing] { timing.beginTransitionGesture(); };
    start.endGesture = [&timing] { timing.endTransitionGesture(); };
    m_startValues = new TransitionStartValuesSection(std::move(start), this);
    layout->addWidget(m_startValues);

    layout->addWidget(buildTextModeRow());
    auto* paneRows = new QWidget(this);
    paneRows->setObjectName(QStringLiteral("annotationAnimationPaneRows"));
    // This layout starts empty. Rows added to it later appear between the text mode row and the
    // timing picker.
    m_paneRows = new QVBoxLayout(paneRows);
    m_paneRows->setContentsMargins(0, 0, 0, 0);
    m_paneRows->setSpacing(16);
    layout->addWidget(paneRows);
    AnimationBindings& animation = bindings.animation();
    // The choices depend on the selected annotation's tool, so the row is given a function and not
    // a fixed list. Text gets every timing case; other tools, and no selection, get the list from
    // `AnimationBindings`.
    m_timing = new TimingPickerRow(
        QStringLiteral("Animation Timing"), 132,
        [this] {
            const EditorAnnotation* a = selected();
            if (a && a->tool == EditorTool::text)
                return std::vector<ZoomAnimationTiming>(allCases<ZoomAnimationTiming>().begin(),
                                                        allCases<ZoomAnimationTiming>().end());
            return AnimationBindings::zoomAnimationTimingOptions();
        },
        animation.selectedAnnotationAnimationTimingBinding(), this);
    m_timing->picker().setObjectName(QStringLiteral("annotationTimingPicker"));
    layout->addWidget(m_timing);
    layout->addWidget(buildWordTimingSection());

    // Registered, and followed by the first refresh, only after all rows are built, since
    // `refresh` uses their widgets without testing for null.
    followEditorChanges(reads, EditorChange::everythingButTime(), this,
                        &AnnotationAnimationRows::refresh);
    refresh();
}

// Returns null when nothing is selected or the selected id is no longer in the list. The pointer
// refers into the editor state's own list, so use it at once and do not keep it across an edit.
const EditorAnnotation* AnnotationAnimationRows::selected() const
{
    const auto& id = m_reads.state().selection.selectedAnnotationID;
    if (!id)
        return nullptr;
    const auto& list = m_reads.state().annotations;
    const auto it = std::ranges::find(list, *id, &EditorAnnotation::id);
    return it == list.end() ? nullptr : &*it;
}

double AnnotationAnimationRows::timelineDuration() const
{
    return m_reads.timelineContext().timelineDuration();
}

QWidget* AnnotationAnimationRows::buildStartTimeRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(inspector_rows::kLineSpacing);
    m_startHeader = new TimingRowHeader(QStringLiteral("Start time"), row);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    m_startSlider = new QSlider(Qt::Horizontal, row);
    m_startSlider->setObjectName(QStringLiteral("annotationStartSlider"));
    m_startSlider->setRange(0, kStartSliderSteps);
    QPalette p = m_startSlider->palette();
    p.setColor(QPalette::Highlight, palette::indigo(1));
    m_startSlider->setPalette(p);
    m_startReset = new QPushButton(QStringLiteral("Reset"), row);
    m_startReset->setFlat(true);
    m_startReset->setFont(inspector_rows::titleFont());
    m_startReset->setStyleSheet(QStringLiteral(
        "QPushButton { color: rgba(255,255,255,166); border: none; padding: 0 2px;"
        " background: transparent; } QPushButton:disabled { color: rgba(255,255,255,60); }"));
    line->addWidget(m_startSlider, 1);
    line->addWidget(m_startReset);
    layout->addWidget(m_startHeader);
    layout->addLayout(line);

    LayerTimingController& timing = m_layerTiming;
    // Without a selection the flag stays false and no gesture begins, so the release handler has
    // nothing to end.
    connect(m_startSlider, &QSlider::sliderPressed, this, [this, &timing] {
        const EditorAnnotation* a = selected();
        if (!a)
            return;
        // The length is held for the whole drag, so that moving the start slides the annotation
        // along and does not stretch or shrink it as its stored range changes.
        m_startDragLength = startTimeLimits(*a, timelineDuration()).length;
        m_startDragging = true;
        timing.beginAnnotationRangeGesture();
    });
    connect(m_startSlider, &QSlider::valueChanged, this,
            &AnnotationAnimationRows::startSliderMoved);
    // Clearing the flag in the same step as testing it ends a gesture once. The selection is not
    // consulted, so a gesture that was begun is still ended if the annotation goes during the
    // drag.
    connect(m_startSlider, &QSlider::sliderReleased, this, [this, &timing] {
        if (std::exchange(m_startDragging, false))
            timing.endAnnotationRangeGesture(); // letting go saves
    });
    connect(m_startReset, &QPushButton::clicked, this, [this, &timing] {
        if (const EditorAnnotation* a = selected())
            timing.resetAnnotationStartTime(a->id);
    });
    return row;
}

// Turns a slider position into a start time and moves the end with it. For an annotation of 3 s on
// a 10 s timeline, position 5000 gives 0.5 × 7 = 3.5, so the range becomes 3.5 to 6.5.
void AnnotationAnimationRows::startSliderMoved(int position)
{
    const EditorAnnotation* a = selected();
    if (m_refreshing || !a)
        return;
    const StartTimeLimits limits = startTimeLimits(*a, timelineDuration());
    const double length = m_startDragging ? m_startDragLength : limits.length;
    const double value = double(position) / kStartSliderSteps * limits.upper;
    // The upper bound can exceed the latest start, as 0.0001 against 0 when the annotation fills
    // the timeline. This clamp keeps the end from passing the timeline's end in that case.
    const double start = std::min(std::max(value, 0.0), limits.latestStart);
    LayerTimingController& timing = m_layerTiming;
    // Copied before the controller is called, so that `a` is not read once the state behind it may
    // have changed.
    const QUuid id = a->id;
    // A step from the keyboard is a gesture of its own.
    const bool single = !m_startDragging;
    if (single)
        timing.beginAnnotationRangeGesture();
    timing.setAnnotationTimelineRange(id, start, start + length);
    if (single)
        timing.endAnnotationRangeGesture();
}

QWidget* AnnotationAnimationRows::buildTrimRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(inspector_rows::kLineSpacing);
    m_trimHeader = new TimingRowHeader(QStringLiteral("Trim"), row);
    m_trimTrack = new RangeTrack(row);
    m_trimTrack->setObjectName(QStringLiteral("annotationTrimTrack"));
    layout->addWidget(m_trimHeader);
    layout->addWidget(m_trimTrack);

    LayerTimingController& timing = m_layerTiming;
    // Both ends are stored at the press, because the move handler works from them and not from the
    // range already changed by earlier moves.
    connect(m_trimTrack, &RangeTrack::dragStarted, this, [this, &timing] {
        const EditorAnnotation* a = selected();
        if (!a)
            return;
        const AnnotationResolvedTiming t = resolvedAnnotationTiming(*a, timelineDuration());
        m_trimDragStart = t.start;
        m_trimDragEnd = t.end;
        m_trimDragging = true;
        timing.beginAnnotationRangeGesture();
    });
    // `delta` is added to the ends held since the press, so it has to be the whole distance from
    // the press and not the step since the last move. A handle dragged past its limit and back
    // therefore returns to the matching place.
    connect(m_trimTrack, &RangeTrack::dragMoved, this,
            [this, &timing](RangeHandle handle, double delta) {
                const EditorAnnotation* a = selected();
                if (!m_trimDragging || !a)
                    return;
                const double total = timelineDuration();
                // On a timeline shorter than 0.05 s the smallest gap is the timeline itself, so
                // that the end is not forced beyond it.
                const double m = std::min(total, kShortestAnnotationRowSpan);
                double start = m_trimDragStart;
                double end = m_trimDragEnd;
                // The handle being dragged stops at the timeline's edge or at the smallest gap
                // from the other one, which stays put. For a range of 2 to 5 on a 10 s timeline,
                // moving the end by -4 gives 2.05, and moving the start by +4 gives 4.95.
                if (handle == RangeHandle::end)
                    end = std::max(std::min(m_trimDragEnd + delta, total), m_trimDragStart + m);
                else
                    start = std::min(std::max(m_trimDragStart + delta, 0.0),
                                     std::max(m_trimDragEnd - m, 0.0));
                timing.setAnnotationTimelineRange(a->id, start, end);
            });
    connect(m_trimTrack, &RangeTrack::dragFinished, this, [this, &timing] {
        if (std::exchange(m_trimDragging, false))
            timing.endAnnotationRangeGesture();
    });
    return row;
}

QWidget* AnnotationAnimationRows::buildTextModeRow()
{
    m_textModeRow = new QWidget(this);
    auto* layout = new QHBoxLayout(m_textModeRow);
    layout->setContentsMargins(0, 0, 0, 0);
    m_textMode = new QComboBox(m_textModeRow);
    m_textMode->setObjectName(QStringLiteral("textStartAnimationPicker"));
    m_textMode->setFixedWidth(150);
    // Items are added in `allCases` order, and the handler below turns an index back into a mode
    // through the same list. `refresh` selects the item by the mode's integer value, so the enum's
    // values must run from 0 in that order.
    for (const TextStartAnimationMode mode : allCases<TextStartAnimationMode>())
        m_textMode->addItem(textStartAnimationModeTitle(mode));
    layout->addWidget(annotationRowLabel(QStringLiteral("Animate text"), m_textModeRow));
    layout->addStretch(1);
    layout->addWidget(m_textMode);
    // `activated` is sent only when the user picks an item, not when `refresh` sets the index, so
    // the binding is written by user choices alone.
    connect(m_textMode, &QComboBox::activated, this, [this](int index) {
        m_bindings.animation().selectedTextStartAnimationModeBinding().set(
            allCases<TextStartAnimationMode>()[std::size_t(index)]);
    });
    return m_textModeRow;
}

QWidget* AnnotationAnimationRows::buildWordTimingSection()
{
    m_wordSection = new QWidget(this);
    auto* layout = new QVBoxLayout(m_wordSection);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_wordHead = new QPushButton(m_wordSection);
    m_wordHead->setObjectName(QStringLiteral("wordTimingJSONHead"));
    m_wordHead->setFlat(true);
    m_wordHead->setCursor(Qt::PointingHandCursor);
    m_wordHead->setStyleSheet(QStringLiteral("QPushButton { border: none; background: "
                                             "transparent; padding: 0; text-align: left; }"));
    auto* headLayout = new QHBoxLayout(m_wordHead);
    headLayout->setContentsMargins(0, 2, 0, 2);
    auto* headTitle = annotationRowLabel(QStringLiteral("Word timings JSON"), m_wordHead);
    // The title and the chevron lie on top of the button; letting mouse events through them makes
    // a click on either count as a click on the button.
    headTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* chevron = new QLabel(m_wordHead);
    // No member keeps the chevron. `refreshWordTimingSection` finds it by this name, so the two
    // strings must stay the same.
    chevron->setObjectName(QStringLiteral("wordTimingJSONChevron"));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    headLayout->addWidget(headTitle);
    headLayout->addStretch(1);
    headLayout->addWidget(chevron);
    // A push button takes its size hint from its own text and icon, which are empty here, and not
    // from a layout placed in it. The height is therefore set by hand: the title plus the 2-point
    // margins above and below.
    m_wordHead->setMinimumHeight(headTitle->sizeHint().height() + 4);
    layout->addWidget(m_wordHead);

    m_wordBody = new QWidget(m_wordSection);
    auto* body = new QVBoxLayout(m_wordBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    m_wordEditor = new QPlainTextEdit(m_wordBody);
    m_wordEditor->setObjectName(QStringLiteral("wordTimingJSONEditor"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(11);
    m_wordEditor->setFont(mono);
    m_wordEditor->setMinimumHeight(110);
    m_wordEditor->setMaximumHeight(168);
    m_wordEditor->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: rgba(255,255,255,230); background: rgba(0,0,0,60);"
                       " border: 1px solid rgba(255,255,255,50); border-radius: 6px; }"));
    m_wordMessage = new QLabel(m_wordBody);
    m_wordMessage->setObjectName(QStringLiteral("wordTimingJSONMessage"));
    m_wordMessage->setWordWrap(true);
    QFont small = inspector_rows::titleFont();
    small.setPointSizeF(10);
    small.setWeight(QFont::Normal);
    m_wordMessage->setFont(small);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_applyJSON = wordTimingButton(QStringLiteral("Apply JSON"), m_wordBody);
    m_reloadJSON = wordTimingButton(QStringLiteral("Reload"), m_wordBody);
    buttons->addWidget(m_applyJSON);
    buttons->addWidget(m_reloadJSON);
    buttons->addStretch(1);
    body->addWidget(m_wordEditor);
    body->addWidget(m_wordMessage);
    body->addLayout(buttons);
    layout->addWidget(m_wordBody);

    LayerTimingController& timing = m_layerTiming;
    // The new value is the opposite of the one in the editor state, not of what the widget shows.
    // The body itself is folded or unfolded by the next refresh.
    connect(m_wordHead, &QPushButton::clicked, this, [this, &timing] {
        timing.setWordTimingJSONEditorExpanded(
            !m_reads.state().wordTimingDraft.isAnnotationWordTimingJSONEditorExpanded);
    });
    // Text put in by `refresh` also sends this signal; the flag keeps it from being stored as if
    // the user had typed it.
    connect(m_wordEditor, &QPlainTextEdit::textChanged, this, [this, &timing] {
        if (!m_refreshing)
            timing.setWordTimingJSONDraft(m_wordEditor->toPlainText());
    });
    connect(m_applyJSON, &QPushButton::clicked, this,
            [&timing] { timing.applyWordTimingJSONDraft(); });
    connect(m_reloadJSON, &QPushButton::clicked, this,
            [&timing] { timing.reloadWordTimingJSONDraft(); });
    return m_wordSection;
}

// Shows the section only for a text annotation in a word-by-word mode. The chevron, draft and
// message are updated even while it is hidden, so they are current when it appears.
void AnnotationAnimationRows::refreshWordTimingSection(const EditorAnnotation* annotation)
{
    const bool shown = annotation && annotation->geometry.asText() &&
                       isWordByWordMode(serializeAnnotation(*annotation));
    m_wordSection->setVisible(shown);
    const WordTimingDraftState& tasks = m_reads.state().wordTimingDraft;
    const bool expanded = tasks.isAnnotationWordTimingJSONEditorExpanded;
    if (auto* chevron = m_wordSection->findChild<QLabel*>(QStringLiteral("wordTimingJSONChevron")))
        chevron->setPixmap(wordTimingChevron(expanded, devicePixelRatioF()));
    m_wordBody->setVisible(expanded);
    // `setPlainText` resets the cursor and the undo history. Setting it only when the draft
    // differs keeps both while the user types, since the draft then already matches the editor.
    if (m_wordEditor->toPlainText() != tasks.annotationWordTimingJSONDraft)
        m_wordEditor->setPlainText(tasks.annotationWordTimingJSONDraft);
    QPalette p = m_wordMessage->palette();
    // One label serves for both texts: an error replaces the hint and turns it red, and the hint
    // comes back once the state holds no error.
    if (tasks.annotationWordTimingJSONErrorMessage) {
        m_wordMessage->setText(*tasks.annotationWordTimingJSONErrorMessage);
        p.setColor(QPalette::WindowText, palette::rgb(1, 0.33, 0.3));
    } else {
        m_wordMessage->setText(kWordTimingHint);
        p.setColor(QPalette::WindowText, palette::white(0.5));
    }
    m_wordMessage->setPalette(p);
}

// Brings the current state into each row. It may be called at any time after construction, with or
// without a selection.
void AnnotationAnimationRows::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_refreshing = true;
    const EditorAnnotation* a = selected();
    const double total = timelineDuration();

    // Start time.
    if (a) {
        const StartTimeLimits limits = startTimeLimits(*a, total);
        m_startHeader->setValue(formattedTimingText(limits.start));
        // While the user holds the slider its position is left alone, so that a refresh caused by
        // the drag does not move the handle under the pointer. The header above still follows the
        // stored start.
        if (!m_startSlider->isSliderDown()) {
            const QSignalBlocker block(m_startSlider);
            // With a start of 2 and an upper bound of 7 the position is 2857. A start of 9.98 with
            // an end of 10 on a 10 s timeline lies beyond the upper bound of 9.95, so it is shown
            // at the far right.
            const double shown = std::min(std::max(limits.start, 0.0), limits.upper);
            m_startSlider->setValue(int(std::lround(shown / limits.upper * kStartSliderSteps)));
        }
        // An annotation as long as the timeline has nowhere to move, so both controls are
        // disabled. Reset also needs a start later than zero.
        m_startSlider->setEnabled(limits.latestStart > kAnnotationRowTolerance);
        m_startReset->setEnabled(limits.start > kAnnotationRowTolerance &&
                                 limits.latestStart > kAnnotationRowTolerance);
        const AnnotationResolvedTiming t = resolvedAnnotationTiming(*a, total);
        m_trimHeader->setValue(
            formattedTimingText(std::max(t.end - t.start, kShortestAnnotationRowSpan)));
        // The track gets the true start and end, while the header's length is raised to at least
        // 0.05 s.
        m_trimTrack->setValues(0, total, t.start, t.end);
    } else {
        m_startHeader->setValue(QStringLiteral("--"), 0.45);
        m_trimHeader->setValue(QStringLiteral("--"), 0.45);
    }
    // The branch without a selection leaves the enabled state as it was; these two lines turn the
    // controls off in that case and change nothing otherwise.
    m_startSlider->setEnabled(m_startSlider->isEnabled() && a);
    m_startReset->setEnabled(m_startReset->isEnabled() && a);
    m_trimTrack->setEnabled(a != nullptr);

    m_transition->refresh();
    m_startValues->refresh();
    const bool text = a && a->tool == EditorTool::text;
    m_textModeRow->setVisible(text);
    {
        const QSignalBlocker block(m_textMode);
        m_textMode->setCurrentIndex(
            int(m_bindings.animation().selectedTextStartAnimationModeBinding().get()));
    }
    m_timing->refresh();
    refreshWordTimingSection(a);
    // Cleared last, because filling the JSON editor just above sends a change signal that must
    // still be ignored.
    m_refreshing = false;
}

} // namespace frambolt
