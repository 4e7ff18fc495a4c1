/*
 * Builds the inspector's general pane as one column, from the background mode strip down to a
 * closing button. The constructor makes the widgets and subscribes refresh() to editor changes.
 * User input goes to controllers and bindings, and refresh() reads the resulting state back into
 * the widgets. The two scene timing rows are made later, by the first refresh that finds a target
 * segment, and are then kept. Controllers are held by reference, in members and in lambdas, so
 * they must outlive the pane.
 */
#include "editor/ui/inspector/general/general_pane.h"
#include "editor/editor_change_follow.h"

#include "editor/editing_context/timeline_editing_context.h"
#include "editor/editor_read_port.h"
#include "editor/look/background_look_controller.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/general/background_pickers.h"
#include "editor/ui/inspector/general/background_preview_card.h"
#include "editor/ui/inspector/registry/inspector_pane_registry.h"
#include "editor/ui/inspector/layout/layout_preset_controls.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"
#include "render/transitions/scene_transition_model.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace frambolt {

namespace palette = editor_palette;

namespace {

// There is no default case: a value without a case gives an empty title.
QString timingTitle(ZoomAnimationTiming timing)
{
    switch (timing) {
    case ZoomAnimationTiming::linear: return QStringLiteral("Linear");
    case ZoomAnimationTiming::easeIn: return QStringLiteral("Ease In");
    case ZoomAnimationTiming::easeOut: return QStringLiteral("Ease Out");
    case ZoomAnimationTiming::easeInOut: return QStringLiteral("Ease In Out");
    case ZoomAnimationTiming::bounce: return QStringLiteral("Bounce");
    case ZoomAnimationTiming::spring: return QStringLiteral("Spring");
    case ZoomAnimationTiming::wordByWord: return QStringLiteral("Word by Word");
    }
    return {};
}

// The mode icons: a monitor, a half-filled frame, a palette, a photo and a film strip.
void drawModeIcon(QPainter& p, const QRectF& frame, const QColor& ink, EditorBackgroundMode mode)
{
    // Offsets count from the frame's centre and don't scale with it, so the shapes stay within 16
    // by 16 before the stroke. The painter comes back with its pen and brush changed.
    const QPointF c = frame.center();
    p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (mode) {
    case EditorBackgroundMode::wallpaper: {
        // The screen starts 7 above the centre and is 11 high, and the stand adds 3, so the whole
        // icon spans -7 to +7 and sits centred.
        const QRectF screen(c - QPointF(8, 7), QSizeF(16, 11));
        p.drawRoundedRect(screen, 2, 2);
        p.drawLine(QPointF(c.x(), screen.bottom()), QPointF(c.x(), screen.bottom() + 3));
        p.drawLine(QPointF(c.x() - 4, screen.bottom() + 3),
                   QPointF(c.x() + 4, screen.bottom() + 3));
        break;
    }
    case EditorBackgroundMode::gradient: {
        const QRectF box(c - QPointF(8, 6), QSizeF(16, 12));
        p.drawRoundedRect(box, 2, 2);
        // The brush is set after the outline is drawn, so only the left half is filled.
        p.setBrush(ink);
        p.drawRect(QRectF(box.left(), box.top(), box.width() / 2, box.height()));
        break;
    }
    case EditorBackgroundMode::color: {
        p.drawEllipse(c, 8, 7);
        p.setBrush(ink);
        // With the 1.5 pen left on, each dot's radius would grow from 1.4 to 2.15.
        p.setPen(Qt::NoPen);
        for (const QPointF dot : {QPointF(-4, -2), QPointF(0, -4), QPointF(4, -2)})
            p.drawEllipse(c + dot, 1.4, 1.4);
        break;
    }
    case EditorBackgroundMode::image: {
        const QRectF box(c - QPointF(8, 6), QSizeF(16, 12));
        p.drawRoundedRect(box, 2, 2);
        // The line starts 2 inside the bottom left corner, peaks at the centre's height, dips by
        // 3, peaks again and ends 2 inside the bottom right corner.
        p.drawPolyline(QPolygonF{box.bottomLeft() + QPointF(2, -2), c + QPointF(-2, 0),
                                 c + QPointF(1, 3), c + QPointF(4, 0),
                                 box.bottomRight() + QPointF(-2, -2)});
        p.drawEllipse(box.topRight() + QPointF(-4, 3.5), 1.3, 1.3);
        break;
    }
    case EditorBackgroundMode::video: {
        const QRectF box(c - QPointF(7, 8), QSizeF(14, 16));
        p.drawRoundedRect(box, 2, 2);
        p.drawLine(QPointF(box.left() + 3.5, box.top()), QPointF(box.left() + 3.5, box.bottom()));
        p.drawLine(QPointF(box.right() - 3.5, box.top()), QPointF(box.right() - 3.5, box.bottom()));
        break;
    }
    }
}

QFrame* generalPaneDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // The palette's Window colour is painted only if the widget fills its own background; without
    // this the line would not show.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, palette::white(0.08));
    line->setPalette(p);
    return line;
}

// The combo becomes a child of the block, which then owns it, so a caller can pass one created
// without a parent.
QWidget* titledPicker(const QString& title, QComboBox* combo, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(inspector_rows::kLineSpacing);
    auto* label = new QLabel(title, block);
    label->setFont(inspector_rows::titleFont());
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, palette::white(0.82));
    label->setPalette(p);
    layout->addWidget(label);
    combo->setParent(block);
    layout->addWidget(combo);
    return block;
}

} // namespace

// The targeted clip wins if its ID is found among the screen segments. An ID that isn't found
// falls through to the clip at the playhead instead of ending the search. The result is a copy
// because the vectors searched here are local and die with the call.
std::optional<TimelineClip> generalPaneTargetSegment(const EditorReadPort& reads)
{
    const TimelineProject& timeline = reads.state().editorTimeline;
    const std::vector<TimelineClip> segments = screenSegments(timeline);
    if (segments.empty())
        return std::nullopt;
    if (const auto id = reads.timelineContext().editorStateTargetScreenClipID())
        if (const TimelineClip* clip = findClip(segments, *id))
            return *clip;
    // The playhead search runs over editorScreenClips(), not over the list used above, and it too
    // can come up empty.
    const std::vector<TimelineClip> clips = editorScreenClips(timeline);
    if (const TimelineClip* clip = timelineClipAt(reads.state().playbackTime, clips, 1.0 / 240))
        return *clip;
    return std::nullopt;
}

// The order of the addWidget() calls is the order on screen, so a new row belongs at its place in
// this sequence and not at the end.
GeneralPane::GeneralPane(const EditorReadPort& reads, BackgroundLookController& backgroundLook,
                         InspectorBindingsController& bindings, WorkspaceController& workspace,
                         CaptionsController& captions, ImportController& imports,
                         LayoutPresetsController& layoutPresets, InspectorPaneContext blocks,
                         QWidget* parent)
    : QWidget(parent), m_reads(reads), m_bindings(bindings), m_workspace(workspace)
{
    setObjectName(QStringLiteral("generalPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    // 1. Background mode.
    layout->addWidget(buildModeStrip(backgroundLook));

    // 2. Preview card; 3. the mode's picker.
    const std::shared_ptr<BackgroundPictures>& pictures = blocks.backgroundPictures;
    // The card and the wallpaper picker get the same shared pointer, so they work from one set of
    // pictures.
    m_card = new BackgroundPreviewCard(reads, backgroundLook, bindings, captions, imports, pictures,
                                       this);
    layout->addWidget(m_card);
    m_wallpapers = new WallpaperPresetPicker(reads, backgroundLook, pictures, this);
    m_gradients = new GradientPresetPicker(reads, backgroundLook, this);
    m_colors = new ColorPresetPicker(reads, backgroundLook, this);
    m_image = new BackgroundMediaPicker(reads, imports, EditorMediaType::image, this);
    m_video = new BackgroundMediaPicker(reads, imports, EditorMediaType::video, this);
    // The casts give the braced list one element type, which the loop can't deduce from different
    // pointer types. All the pickers stay in the layout; a hidden widget takes no room there, so
    // refresh() can switch between them by visibility alone.
    for (QWidget* picker : {static_cast<QWidget*>(m_wallpapers), static_cast<QWidget*>(m_gradients),
                            static_cast<QWidget*>(m_colors), static_cast<QWidget*>(m_image),
                            static_cast<QWidget*>(m_video)})
        layout->addWidget(picker);

    // 4. Blur; a drag is one undo step.
    m_blur = new InspectorSliderRow(
        QStringLiteral("Background blur"),
        EditorBinding<double>{
            [&reads] { return reads.state().look.backgroundBlur; },
            [&backgroundLook](double blur) { backgroundLook.setBackgroundBlur(blur); },
            [&bindings] { bindings.beginGesture(); }, [&bindings] { bindings.endGesture(); }},
        0, 28, 0, wholeNumberValueText, this);
    m_blur->setObjectName(QStringLiteral("backgroundBlurRow"));
    layout->addWidget(m_blur);
    layout->addWidget(generalPaneDivider(this));

    // 6–9. Layout presets; 10. the default zoom block where a pane lends one.
    m_layout = new LayoutPresetControls(reads, layoutPresets, captions, this);
    layout->addWidget(m_layout);
    // A null result means there is no block to show, and the pane goes without it. Adding a lent
    // widget to the layout makes it a child of this pane.
    if (QWidget* zoom = blocks.lend(InspectorPlace::generalZoomOptions))
        layout->addWidget(zoom);
    layout->addWidget(generalPaneDivider(this));

    // 12. Scene transition; 13. its duration and timing, with a target segment only.
    addSceneTransitionRows(layout);
    layout->addWidget(generalPaneDivider(this));

    // 15. "Apply to all layers", taken from the layout block to close the pane.
    addApplyToAllButton(layout);

    // The handlers in this pane write to controllers and bindings without touching the widgets, so
    // a new value shows up through this call to refresh().
    followEditorChanges(reads, EditorChange::everythingButTime(), this, &GeneralPane::refresh);
    // Comes after the widgets are built, because refresh() uses most of them without null checks.
    // It gives the pane its first values and makes the timing rows if there is a target segment
    // already.
    refresh();
}

// The strip speaks in indices: int(mode) goes out as the selection and allCases()[index] comes
// back on a click. The two match only while each mode's value equals its position in allCases().
QWidget* GeneralPane::buildModeStrip(BackgroundLookController& backgroundLook)
{
    std::vector<InspectorStripSegment> modes;
    // The icon lambda captures the mode by value, since the loop variable is gone by the time the
    // strip draws.
    for (const EditorBackgroundMode mode : allCases<EditorBackgroundMode>())
        modes.push_back({rawValue(mode), rawValue(mode),
                         [mode](QPainter& p, const QRectF& frame, const QColor& ink) {
                             drawModeIcon(p, frame, ink, mode);
                         }});
    m_mode = new InspectorSegmentedStrip(
        std::move(modes),
        [this]() -> std::optional<int> { return int(m_reads.state().look.backgroundMode); }, {},
        this);
    m_mode->setObjectName(QStringLiteral("backgroundModeControl"));
    // Passed as a function, so the strip can ask for the workspace's present state instead of
    // keeping the one from construction.
    m_mode->setHoverSuspended([this] { return m_workspace.state().isResizingRightSidebar; });
    connect(m_mode, &InspectorSegmentedStrip::segmentClicked, this, [&backgroundLook](int index) {
        backgroundLook.setBackgroundMode(allCases<EditorBackgroundMode>()[std::size_t(index)]);
    });
    return m_mode;
}

void GeneralPane::addSceneTransitionRows(QVBoxLayout* layout)
{
    // Made without a parent; titledPicker() takes it over below.
    m_sceneTransition = new QComboBox;
    m_sceneTransition->setObjectName(QStringLiteral("sceneTransitionPicker"));
    for (const ScreenSceneTransitionStyle style : allCases<ScreenSceneTransitionStyle>())
        m_sceneTransition->addItem(title(style));
    // activated is emitted for the user's choice and not for setCurrentIndex(), so a refresh
    // doesn't come back as an edit. The index counts in the order the items were added above.
    connect(m_sceneTransition, &QComboBox::activated, this, [this](int index) {
        m_bindings.animation().selectedSceneTransitionStyleBinding().set(
            allCases<ScreenSceneTransitionStyle>()[std::size_t(index)]);
    });
    layout->addWidget(titledPicker(QStringLiteral("Scene transition"), m_sceneTransition, this));
    // Holds the place of the timing rows in the column. It stays empty until refreshSceneTiming()
    // first finds a target segment.
    m_sceneTimingBlock = new QWidget(this);
    m_sceneTimingLayout = new QVBoxLayout(m_sceneTimingBlock);
    m_sceneTimingLayout->setContentsMargins(0, 0, 0, 0);
    m_sceneTimingLayout->setSpacing(16);
    layout->addWidget(m_sceneTimingBlock);
}

// Needs m_layout to exist, since that block makes the button. The block goes on handing it out
// after the move, which is how applyToAllLayersButton() still reaches it.
void GeneralPane::addApplyToAllButton(QVBoxLayout* layout)
{
    QPushButton& apply = m_layout->applyToAllButton();
    // removeWidget() takes the button out of that layout but leaves its parent as it was; the
    // addWidget() at the end makes it a child of this pane.
    m_layout->layout()->removeWidget(&apply);
    apply.setObjectName(QStringLiteral("applyToAllLayersButton"));
    apply.setToolTip(QStringLiteral(
        "Apply the current presets and scene transition to all image/video segments"));
    QFont applyFont = apply.font();
    applyFont.setPointSizeF(11);
    applyFont.setWeight(QFont::DemiBold);
    apply.setFont(applyFont);
    // The style sheet fixes the colours itself, so the disabled look needs its own rule: the
    // background's alpha drops from 230 to 70 and the text fades with it.
    apply.setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(88,86,214,230); border-radius: 6px;"
        " padding: 4px 10px; } QPushButton:disabled { color: rgba(255,255,255,90);"
        " background: rgba(88,86,214,70); }"));
    // Maximum keeps the button from growing beyond its size hint when the sidebar is wide.
    apply.setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    layout->addWidget(&apply, 0, Qt::AlignLeft);
}

QPushButton& GeneralPane::applyToAllLayersButton() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_layout->applyToAllButton();
}

void GeneralPane::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorViewState& state = m_reads.state();
    // A resize of the sidebar drops the mode control's hover highlight.
    if (m_workspace.state().isResizingRightSidebar)
        m_mode->clearHover();
    m_mode->update();
    const EditorBackgroundMode mode = state.look.backgroundMode;
    // Each line compares with the same mode, so at most one picker is visible.
    m_wallpapers->setVisible(mode == EditorBackgroundMode::wallpaper);
    m_gradients->setVisible(mode == EditorBackgroundMode::gradient);
    m_colors->setVisible(mode == EditorBackgroundMode::color);
    m_image->setVisible(mode == EditorBackgroundMode::image);
    m_video->setVisible(mode == EditorBackgroundMode::video);
    m_card->refresh();
    // Hidden pickers are refreshed as well, so their contents don't lag behind the state while
    // another mode is showing.
    m_wallpapers->refresh();
    m_gradients->refresh();
    m_colors->refresh();
    m_image->refresh();
    m_video->refresh();
    m_blur->refresh();

    {
        // Keeps setCurrentIndex() from announcing a value that came from the state itself; the
        // braces end the blocking right after it. The enum value serves as the item index, which
        // relies on the items having been added in enum order.
        const QSignalBlocker blocker(m_sceneTransition);
        m_sceneTransition->setCurrentIndex(
            int(m_bindings.animation().selectedSceneTransitionStyleBinding().get()));
    }
    refreshSceneTiming();

    // Two segments or two camera clips have something to copy to.
    const TimelineProject& timeline = state.editorTimeline;
    // One screen segment together with one camera clip is not enough: neither kind has a second
    // one, so the button stays disabled.
    applyToAllLayersButton().setEnabled(screenSegments(timeline).size() > 1 ||
                                        editorCameraClips(timeline).size() >= 2);
}

void GeneralPane::refreshSceneTiming()
{
    AnimationBindings& animation = m_bindings.animation();
    // Found afresh on each refresh, since the selection, the playhead or the clips may have
    // changed since the last one.
    const std::optional<TimelineClip> target = generalPaneTargetSegment(m_reads);
    // The rows are made once and follow the target segment (the selected one, else the one
    // at the playhead): while playing it changes at every cut, and making the rows again
    // there laid out and repainted the whole sidebar on the way.
    if (target && !m_sceneDuration) {
        InspectorBindingsController& bindings = m_bindings;
        // Looks up the target on each read and write instead of keeping the segment the row was
        // made for. When the target moves from one clip to the next, the same row reads and sets
        // the new clip without being rebuilt.
        const auto targetBinding = [this]() -> std::optional<EditorBinding<double>> {
            const auto segment = generalPaneTargetSegment(m_reads);
            if (!segment)
                return std::nullopt;
            return m_bindings.animation().selectedSceneTransitionAnimationDurationBinding(*segment);
        };
        // If there is no target any more, a read gives the default duration and a write is
        // dropped, so the kept row never works on a segment that is gone.
        EditorBinding<double> duration{[targetBinding] {
                                           const auto binding = targetBinding();
                                           return binding
                                                      ? binding->get()
                                                      : kDefaultSceneTransitionAnimationDuration;
                                       },
                                       [targetBinding](double value) {
                                           if (const auto binding = targetBinding())
                                               binding->set(value);
                                       }};
        // The pair goes to the same bindings controller as the blur row's, so a drag of this
        // slider is grouped in the same way.
        duration.beginGesture = [&bindings] { bindings.beginGesture(); };
        duration.endGesture = [&bindings] { bindings.endGesture(); };
        m_sceneDuration =
            makeAnimationDurationRow(std::move(duration), target->duration,
                                     kDefaultSceneTransitionAnimationDuration, m_sceneTimingBlock);
        m_sceneDuration->setObjectName(QStringLiteral("sceneTransitionDurationRow"));
        m_sceneTimingLayout->addWidget(m_sceneDuration);
        m_sceneTiming = new QComboBox;
        m_sceneTiming->setObjectName(QStringLiteral("sceneTransitionTimingPicker"));
        // The items and the handler below use the same option list, which keeps index and timing
        // matched.
        for (const ZoomAnimationTiming timing : AnimationBindings::zoomAnimationTimingOptions())
            m_sceneTiming->addItem(timingTitle(timing));
        connect(m_sceneTiming, &QComboBox::activated, this, [this](int index) {
            m_bindings.animation().selectedSceneTransitionAnimationTimingBinding().set(
                AnimationBindings::zoomAnimationTimingOptions()[std::size_t(index)]);
        });
        m_sceneTimingLayout->addWidget(
            titledPicker(QStringLiteral("Animation timing"), m_sceneTiming, m_sceneTimingBlock));
    }
    // A longer or shorter target segment allows a longer or shorter animation.
    if (target && m_sceneDuration && target->duration != m_sceneTimingFor)
        m_sceneDuration->setRange(0, std::max(target->duration, 0.05));
    // Remembers the length the range was last set for, so a refresh with the same length skips
    // setRange(). The floor of 0.05 matters for very short segments: a duration of 0.02 gives a
    // range of 0 to 0.05, and one of 4 gives 0 to 4.
    if (target)
        m_sceneTimingFor = target->duration;
    // Without a target the rows are hidden and not destroyed, ready for the next segment.
    m_sceneTimingBlock->setVisible(target.has_value());
    // The row is null until a first target has been seen, and so is the timing picker below.
    if (m_sceneDuration)
        m_sceneDuration->refresh();
    if (m_sceneTiming) {
        const auto options = AnimationBindings::zoomAnimationTimingOptions();
        const ZoomAnimationTiming timing =
            animation.selectedSceneTransitionAnimationTimingBinding().get();
        // The position is searched for in the option list, not cast from the enum as for the scene
        // transition. A timing that the list doesn't offer gives -1, which leaves the picker with
        // no item selected.
        const auto found = std::find(options.begin(), options.end(), timing);
        const QSignalBlocker blocker(m_sceneTiming);
        m_sceneTiming->setCurrentIndex(found == options.end() ? -1 : int(found - options.begin()));
    }
}

} // namespace frambolt
