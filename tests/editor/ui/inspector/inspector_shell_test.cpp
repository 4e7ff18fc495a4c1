// The inspector's shell without a project on disk: which pane the selection picks, the audio
// pane's caption button, the sidebar's resize rule and drag commands, and the shared rows over
// counting bindings.

#include "editor/ui/inspector/registry/inspector_pane_choice.h"
#include "editor/ui/inspector/annotation/container_position_picker.h"
#include "editor/model/annotation_look/annotation_look_rules.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/inspector/rows/inspector_segmented_strip.h"
#include "editor/ui/inspector/sidebar_resize_handle.h"

#include "editor/model/workspace/editor_workspace_state.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/support/one_segment_editor_fixture.h"
#include "editor/workspace/workspace_controller.h"
#include "support/event_loop_waits.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// A screen segment, a camera clip, a standalone audio clip and an annotation, nothing
// selected.
EditorViewState selectionState()
{
    EditorViewState state;
    state.editorTimeline = TimelineProject::empty(QStringLiteral("choice"));
    state.editorTimeline.append(test::screenClip(0, 4), TimelineTrackKind::screen);
    state.editorTimeline.append(test::screenClip(1, 2), TimelineTrackKind::camera);
    state.editorTimeline.append(test::screenClip(0.5, 2), TimelineTrackKind::audio);
    EditorAnnotation annotation;
    annotation.id = QUuid::createUuid();
    state.annotations.push_back(annotation);
    return state;
}

// The track pointer and the front clip are used unchecked, so the state must hold a non-empty
// track of the asked kind. selectionState() gives one for screen, camera and audio.
QUuid firstClipID(const EditorViewState& state, TimelineTrackKind kind)
{
    return firstTrack(state.editorTimeline, kind)->clips.front().id;
}

TEST(InspectorPaneChoiceTest, TheFirstLiveSelectionInOrderPicksThePane)
{
    // Every ID below is read from this one state, and each case works on a copy of it, so the IDs
    // stay valid in the copies.
    const EditorViewState base = selectionState();
    const QUuid annotation = base.annotations.front().id;
    const QUuid screen = firstClipID(base, TimelineTrackKind::screen);
    const QUuid camera = firstClipID(base, TimelineTrackKind::camera);
    const QUuid audio = firstClipID(base, TimelineTrackKind::audio);
    // Belongs to no clip or annotation in the state, so it acts as a selection whose target has
    // been deleted.
    const QUuid gone = QUuid::createUuid();
    struct Case {
        const char* what;
        // The columns stand in the order in which the selections win. The rows below show
        // annotation over screen clip, camera over audio and audio over screen clip.
        std::optional<QUuid> annotation, camera, audio, screen;
        InspectorPaneChoice expected;
    };
    // Rows that expect {} want a default-built choice, the answer when no selection is live. A
    // stale ID must be passed over and not end the search: with the annotation gone and a live
    // camera clip, the camera clip is chosen.
    const Case cases[] = {
        {"nothing", {}, {}, {}, {}, {}},
        {"annotation and screen clip",
         annotation,
         {},
         {},
         screen,
         {InspectorBranch::annotation, annotation}},
        {"camera and audio clip", {}, camera, audio, {}, {InspectorBranch::cameraClip, camera}},
        {"audio and screen clip", {}, {}, audio, screen, {InspectorBranch::audioClip, audio}},
        {"screen clip", {}, {}, {}, screen, {InspectorBranch::screenClip, screen}},
        {"deleted screen clip", {}, {}, {}, gone, {}},
        {"deleted annotation, live camera clip",
         gone,
         camera,
         {},
         {},
         {InspectorBranch::cameraClip, camera}},
        // A camera clip's ID in the audio selection is no standalone audio clip.
        {"camera ID as audio", {}, {}, camera, {}, {}},
    };
    for (const Case& c : cases) {
        // A fresh copy per row, so that a selection made for one case cannot leak into the next.
        EditorViewState state = base;
        state.selection.selectedAnnotationID = c.annotation;
        state.selection.selectedCameraClipID = c.camera;
        state.selection.selectedAudioClipID = c.audio;
        state.selection.selectedScreenClipID = c.screen;
        EXPECT_EQ(inspectorPaneChoice(state), c.expected) << c.what;
    }
}

TEST(InspectorPaneChoiceTest, TheCaptionButtonSaysWhatTheClipsTranscriptionIsDoing)
{
    const QUuid clip = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    // The first ID is the clip the request is for and decides whether it counts for the button;
    // the second is a fresh ID that no case looks at.
    const QueuedCaptionGenerationRequest queuedThis{clip, QUuid::createUuid()};
    const QueuedCaptionGenerationRequest queuedOther{other, QUuid::createUuid()};
    struct Case {
        bool generating;
        std::optional<QUuid> target;
        std::vector<QueuedCaptionGenerationRequest> queue;
        bool hasCaptions;
        QString expected;
    };
    // The rows fix an order of precedence. Generating this very clip wins even though it is also
    // queued; next comes a queued request for this clip, whether or not it has captions. If
    // neither holds, a run for another clip gives the "Queue" title, and only an idle state lets
    // hasCaptions choose between "Generate" and "Regenerate". In the last row the target still
    // names the clip, but with nothing generating it is ignored.
    const Case cases[] = {
        {true, clip, {queuedThis}, false, QStringLiteral("Generating Captions")},
        {true, other, {queuedThis}, true, QStringLiteral("Queued Captions")},
        {false, {}, {queuedThis}, false, QStringLiteral("Queued Captions")},
        {true, other, {queuedOther}, true, QStringLiteral("Queue Generate Captions")},
        {false, {}, {queuedOther}, false, QStringLiteral("Generate Captions")},
        {false, clip, {}, true, QStringLiteral("Regenerate Captions")},
    };
    for (const Case& c : cases) {
        CaptionTaskState tasks;
        tasks.isGeneratingCaptions = c.generating;
        tasks.captionGenerationTargetClipID = c.target;
        tasks.pendingManualCaptionGenerationRequests = c.queue;
        EXPECT_EQ(standaloneAudioCaptionButtonTitle(tasks, clip, c.hasCaptions), c.expected);
    }
}

TEST(SidebarWidthTest, ADragIsMeasuredFromItsStartAndKeptWithin308And560)
{
    struct Case {
        double start, translation, expected;
    };
    // The sidebar lies on the right, so a leftward, negative translation widens it: the width is
    // start minus translation, then clamped. 308 with -100 gives 408; 308 with -400 gives 708, cut
    // to 560; 560 with 300 gives 260, raised to 308. All the numbers are whole, so comparing
    // doubles exactly is sound.
    for (const Case& c : {Case{308, -100, 408}, Case{308, -400, 560}, Case{308, 50, 308},
                          Case{560, 300, 308}, Case{560, 0, 560}, Case{420, -20, 440}})
        EXPECT_EQ(rightSidebarResizedWidth(c.start, c.translation), c.expected)
            << c.start << " " << c.translation;
}

using SidebarResizeTest = test::OneSegmentEditorTest;

TEST_F(SidebarResizeTest, TheHandlesDragGoesThroughTheCommandsAndThePublishRaiseStands)
{
    editor->startEditorOnAppear({});
    EXPECT_EQ(editor->controllers().workspace().state().rightSidebarWidth, 308);
    // Opening the publish panel raises the width from 308 to 420, and that raised width is where
    // the drag below starts.
    editor->controllers().workspace().togglePanel(EditorSidePanel::publish);
    EXPECT_EQ(editor->controllers().workspace().state().rightSidebarWidth, 420);
    editor->controllers().workspace().togglePanel(EditorSidePanel::publish);
    EXPECT_EQ(editor->controllers().workspace().state().rightSidebarWidth,
              420); // closing does not narrow it

    // The sidebar is a child that area deletes. The handle lives on the stack and is declared
    // after area, so it is destroyed first, while the area, the sidebar and the editor it was
    // given still exist.
    QWidget area;
    auto* sidebar = new QWidget(&area);
    // The widget is given the same 420 as the stored width. Its left edge at 600 puts the 6-wide
    // handle at 597, three points on either side.
    sidebar->setGeometry(600, 0, 420, 500);
    SidebarResizeHandle handle(*editor, editor->controllers().workspace(), sidebar, &area);
    area.resize(1100, 500);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    EXPECT_EQ(handle.geometry(), QRect(597, 0, 6, 500)); // straddles the sidebar's edge

    // The middle of the 6 by 500 handle. The moves below are offsets from this point.
    const QPoint grip(3, 250);
    QTest::mousePress(&handle, Qt::LeftButton, {}, grip);
    EXPECT_TRUE(editor->controllers().workspace().state().isResizingRightSidebar);
    EXPECT_EQ(handle.capsuleOpacity(), 0.34);
    // 420 + 200 would be 620, so the stored width stops at 560.
    QTest::mouseMove(&handle, grip + QPoint(-200, 0));
    EXPECT_EQ(editor->controllers().workspace().state().rightSidebarWidth, 560);
    // Now 300 to the right of the press: 420 - 300 is 120, which is raised to 308.
    QTest::mouseMove(&handle, grip + QPoint(300, 0));
    EXPECT_EQ(editor->controllers().workspace().state().rightSidebarWidth, 308);
    // Shows that each move is measured from the press and not from the last clamped width. Adding
    // up the steps would go 560, then 560 - 500 raised to 308, then 308 + 300 cut to 560, and
    // never come back to 420.
    QTest::mouseMove(&handle, grip);
    EXPECT_EQ(editor->controllers().workspace().state().rightSidebarWidth,
              420); // back where the drag began
    QTest::mouseRelease(&handle, Qt::LeftButton, {}, grip);
    EXPECT_FALSE(editor->controllers().workspace().state().isResizingRightSidebar);
    EXPECT_EQ(handle.capsuleOpacity(), 0.24); // hovered until the pointer leaves
    // Leaving eases the capsule out rather than dropping it.
    QEvent leave(QEvent::Leave);
    // sendEvent delivers at once, so the next line reads the opacity while the fade from 0.24 has
    // barely begun; the wait after it sees the fade reach exactly 0.
    QCoreApplication::sendEvent(&handle, &leave);
    EXPECT_GT(handle.capsuleOpacity(), 0.2);
    EXPECT_TRUE(test::waitFor([&] { return handle.capsuleOpacity() == 0; }));

    // A move without a drag changes nothing.
    editor->controllers().workspace().resizeRightSidebar(-100);
    // Had the call counted as a drag from 420, the width would now be 520.
    EXPECT_EQ(editor->controllers().workspace().state().rightSidebarWidth, 420);
}

TEST(InspectorValueTextTest, WholeNumbersPercentagesAndMaterialNames)
{
    struct Case {
        // Takes both the plain functions and the callable that formatValueText() builds from a
        // printf-style pattern.
        InspectorValueFormatter format;
        double value;
        QString expected;
    };
    // Halves round away from zero, so 0.5 gives 1 and -0.5 gives -1. Percentages are scaled before
    // rounding: 0.004 becomes 0.4 and shows 0%, while 0.005 becomes 0.5 and shows 1%. NaN,
    // infinity and a number as large as 1e300 show a dash, but a material always has a name: NaN
    // and -3 both give "None".
    const Case cases[] = {
        {wholeNumberValueText, 0.5, QStringLiteral("1")},
        {wholeNumberValueText, -0.5, QStringLiteral("-1")},
        {wholeNumberValueText, 27.5, QStringLiteral("28")},
        {wholeNumberValueText, std::nan(""), QStringLiteral("–")},
        {wholeNumberValueText, 1e300, QStringLiteral("–")},
        {percentValueText, 0.004, QStringLiteral("0%")},
        {percentValueText, 0.005, QStringLiteral("1%")},
        {percentValueText, 0.35, QStringLiteral("35%")},
        {percentValueText, INFINITY, QStringLiteral("–")},
        {materialValueText, 5.6, QStringLiteral("Ultra Thick")},
        {materialValueText, -3, QStringLiteral("None")},
        {materialValueText, 2.4, QStringLiteral("Thin")},
        {materialValueText, std::nan(""), QStringLiteral("None")},
        {formatValueText("%.2fs"), 1.5, QStringLiteral("1.50s")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format(c.value), c.expected) << c.value;
}

// A binding over a plain value that counts its writes.
template <class T>
struct CountingBinding {
    // Tests also assign this directly to imitate a change made elsewhere; such a change is not
    // recorded in writes.
    T value{};
    std::vector<T> writes;
    EditorBinding<T> binding()
    {
        // Both lambdas hold this, so the object must stay in place and outlive whatever keeps the
        // binding. The tests declare it before the row for that reason. The gesture callbacks are
        // not set here.
        return {[this] { return value; },
                [this](T v) {
                    // Stored before it is recorded, so a read straight after a write sees the new
                    // value. Nothing is filtered: writing an equal value still adds an entry.
                    value = v;
                    writes.push_back(v);
                }};
    }
};

TEST(InspectorRowsTest, TheSliderRowShowsOutsideValuesAndResetWritesOnceUnclamped)
{
    CountingBinding<double> blur;
    blur.value = 40; // set elsewhere, outside the row's range
    // After the binding come the range, 0 to 28, then the reset value, 0, and the text formatter.
    InspectorSliderRow row(QStringLiteral("Background blur"), blur.binding(), 0, 28, 0,
                           wholeNumberValueText);
    EXPECT_EQ(row.valueText(), QStringLiteral("40"));
    // Showing 40 must not pull the value into the range: building the row writes nothing.
    EXPECT_TRUE(blur.writes.empty());
    // The slider counts in thousandths of the range, so 500 writes 0.5 * 28 = 14 and its maximum
    // writes 28.
    row.slider().setValue(500);
    row.slider().setValue(row.slider().maximum()); // the slider's end is the range's end
    EXPECT_EQ(blur.writes, (std::vector<double>{14, 28}));
    // Changed behind the row, so the value already equals the reset value when the button is
    // clicked.
    blur.value = 0;
    row.resetButton().click(); // equal to the value: written all the same
    EXPECT_EQ(blur.writes, (std::vector<double>{14, 28, 0}));
}

TEST(InspectorRowsTest, TheAutoRowsResetTurnsAutoOffThenWritesOnce)
{
    CountingBinding<double> value;
    value.value = 0.7;
    CountingBinding<bool> isAuto;
    isAuto.value = true;
    std::vector<QString> order;
    EditorBinding<double> valueBinding = value.binding();
    // The capture copies the old setter before the assignment replaces it. Calling
    // valueBinding.set from inside the lambda instead would make it call itself without end. The
    // wrapper notes its name in order and then passes the write on.
    valueBinding.set = [&, set = valueBinding.set](double v) {
        order.push_back(QStringLiteral("value"));
        set(v);
    };
    EditorBinding<bool> autoBinding = isAuto.binding();
    autoBinding.set = [&, set = autoBinding.set](bool v) {
        order.push_back(QStringLiteral("auto"));
        set(v);
    };
    InspectorSliderRow row(QStringLiteral("Zoom"), valueBinding, 0, 1, 0.5, percentValueText);
    row.setAutoBinding(QStringLiteral("Auto"), autoBinding);
    // Auto locks the slider but not the reset button, which is one way out of auto.
    EXPECT_FALSE(row.slider().isEnabled());
    EXPECT_TRUE(row.resetButton().isEnabled());
    EXPECT_EQ(row.valueText(), QStringLiteral("70%")); // the bound value, auto or not

    // One click makes two writes, false to the auto binding and then 0.5 to the value. The shared
    // list proves the order, which the two separate write lists could not.
    row.resetButton().click();
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("auto"), QStringLiteral("value")}));
    EXPECT_EQ(isAuto.writes, std::vector<bool>{false});
    EXPECT_EQ(value.writes, std::vector<double>{0.5});
    EXPECT_TRUE(row.slider().isEnabled());
    EXPECT_FALSE(row.autoCheckBox()->isChecked());
}

TEST(InspectorRowsTest, ADragOfTheSliderIsOneGestureOfTheBinding)
{
    CountingBinding<double> value;
    int begins = 0, ends = 0;
    EditorBinding<double> binding = value.binding();
    // The callbacks count by reference, so the counters are declared before the row that holds
    // them.
    binding.beginGesture = [&] { ++begins; };
    binding.endGesture = [&] { ++ends; };
    InspectorSliderRow row(QStringLiteral("Opacity"), binding, 0, 1, 1, percentValueText);
    row.resize(300, row.sizeHint().height());
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    QSlider& slider = row.slider();
    // setSliderDown emits the same pressed and released signals as a real drag, without needing
    // the handle's position on screen.
    slider.setSliderDown(true);
    EXPECT_EQ(begins, 1);
    // Each position from 100 to 500 writes while the slider is held, which makes five writes, the
    // last one 500 / 1000 = 0.5. Letting go ends the gesture but adds no sixth write.
    for (int step = 1; step <= 5; ++step)
        slider.setSliderPosition(step * 100);
    slider.setSliderDown(false);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(value.writes.size(), 5u);
    EXPECT_DOUBLE_EQ(value.value, 0.5);
}

TEST(InspectorRowsTest, ColourOpacityAndAlignmentRowsKeepTheirBindingsApart)
{
    CountingBinding<QColor> colour;
    colour.value = QColor(255, 0, 0);
    CountingBinding<double> opacity;
    opacity.value = 0.005;
    InspectorColourRow row(QStringLiteral("Fill"), colour.binding(), opacity.binding());
    EXPECT_EQ(row.opacityText(), QStringLiteral("1%"));
    // The alpha of 0.2 is there to be dropped: the colour is written opaque, and the opacity
    // binding hears nothing of the pick.
    QColor picked(0, 0, 255);
    picked.setAlphaF(0.2);
    row.well().pick(picked); // the well never edits opacity
    ASSERT_EQ(colour.writes.size(), 1u);
    EXPECT_EQ(colour.writes.front().blue(), 255);
    EXPECT_EQ(colour.writes.front().alphaF(), 1.0);
    EXPECT_TRUE(opacity.writes.empty());
    // 350 thousandths of the 0 to 1 range, so 0.35 is written to the opacity alone.
    row.opacitySlider()->setValue(350);
    EXPECT_EQ(opacity.writes, std::vector<double>{0.35});
    EXPECT_EQ(row.opacityText(), QStringLiteral("35%"));

    CountingBinding<QString> alignment;
    alignment.value = QStringLiteral("justified");
    InspectorAlignmentRow align(QStringLiteral("Text alignment"), alignment.binding());
    align.resize(300, 60);
    align.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&align));
    InspectorSegmentedStrip& strip = align.strip();
    EXPECT_EQ(strip.separatorCount(), 2);
    // The middle of three segments; the click replaces the stored "justified" with the raw string
    // "center".
    QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.segmentRect(1).center().toPoint());
    EXPECT_EQ(alignment.writes, std::vector<QString>{QStringLiteral("center")});
}

TEST(InspectorRowsTest, TheTabControlWritesTheClickedTabEvenWhenShown)
{
    CountingBinding<AnnotationInspectorTab> tab;
    tab.value = AnnotationInspectorTab::layout;
    const std::vector<AnnotationInspectorTab> tabs{AnnotationInspectorTab::style,
                                                   AnnotationInspectorTab::layout,
                                                   AnnotationInspectorTab::animation};
    // The strip is made without a parent and handed back as a plain pointer, so the caller owns
    // it; the unique_ptr deletes it.
    std::unique_ptr<InspectorSegmentedStrip> strip(makeInspectorTabControl<AnnotationInspectorTab>(
        tabs, tab.binding(), [](AnnotationInspectorTab t) { return rawValue(t); }));
    strip->resize(300, 32);
    strip->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
    // One separator fewer than there are tabs, even with the middle tab selected; the single-tab
    // strip at the end therefore has none.
    EXPECT_EQ(strip->separatorCount(), 2);
    // Segment 1 is the layout tab, already the bound value, and the click still writes it. Segment
    // 2 then writes animation.
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, strip->segmentRect(1).center().toPoint());
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, strip->segmentRect(2).center().toPoint());
    EXPECT_EQ(tab.writes, (std::vector<AnnotationInspectorTab>{AnnotationInspectorTab::layout,
                                                               AnnotationInspectorTab::animation}));

    CountingBinding<AnnotationInspectorTab> single;
    std::unique_ptr<InspectorSegmentedStrip> one(makeInspectorTabControl<AnnotationInspectorTab>(
        {AnnotationInspectorTab::style}, single.binding(),
        [](AnnotationInspectorTab t) { return rawValue(t); }));
    EXPECT_EQ(one->separatorCount(), 0);
}

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

// A label too wide for its segment (the cursor styles in the narrowest sidebar) is drawn
// smaller, whole, rather than cut, and the strip's other labels take the same size so that
// one strip never mixes sizes; a strip whose labels all fit keeps its size.
TEST(InspectorSegmentedStripTest, ALabelTooWideForItsSegmentIsDrawnSmallerNotCut)
{
    QFont font;
    font.setPointSizeF(12);
    font.setWeight(QFont::DemiBold);
    const QStringList titles = {"Default", "Light", "Contrast", "Custom"};
    for (const double stripWidth : {600.0, 276.0}) { // the narrowest sidebar holds 276
        SCOPED_TRACE(stripWidth);
        std::vector<InspectorStripSegment> segments;
        for (const QString& title : titles)
            segments.push_back({title});
        // The segments are moved into the strip, so the checks below read the names from titles.
        InspectorSegmentedStrip strip(std::move(segments), [] { return std::optional(0); });
        strip.resize(int(stripWidth), 32);
        // Given the wanted font, the strip answers with one font for all its labels, which the
        // loop then measures against each segment.
        const QFont labels = strip.labelFont(font);
        bool allFit = true;
        for (int index = 0; index < strip.count(); ++index) {
            const double width = strip.segmentRect(index).width() - 6; // inside the plate
            EXPECT_LE(QFontMetricsF(labels).horizontalAdvance(titles[index]), width)
                << titles[index].toStdString();
            EXPECT_TRUE(strip.labelFits(index)) << titles[index].toStdString();
            // Measured with the unshrunk font. Whether the labels fit depends on the fonts of the
            // machine, so the test works out which outcome to expect instead of tying it to a
            // strip width.
            allFit = allFit && QFontMetricsF(font).horizontalAdvance(titles[index]) <= width;
        }
        EXPECT_GE(labels.pointSizeF(), 8); // still legible
        // If every label fits at 12 points the size must be untouched; if even one does not, the
        // whole strip must be smaller.
        if (allFit)
            EXPECT_EQ(labels.pointSizeF(), 12);
        else
            EXPECT_LT(labels.pointSizeF(), 12);
    }
}

TEST(InspectorSegmentedStripTest, HoverEasesInAndOutAndJumpsWhileTheSidebarResizes)
{
    bool resizing = false;
    InspectorSegmentedStrip strip(
        {{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}},
        [] { return std::optional<int>(0); });
    // The strip asks this function when it needs to know, so flipping the local flag later is
    // enough. The flag is declared before the strip and outlives it.
    strip.setHoverSuspended([&resizing] { return resizing; });
    strip.resize(240, 32);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    // Sends the move straight to the strip with no button down, so the hover does not depend on
    // the real pointer, and the caller can read the levels before the easing has run.
    const auto moveTo = [&strip](int index) {
        QMouseEvent move(QEvent::MouseMove, strip.segmentRect(index).center(),
                         strip.mapToGlobal(strip.segmentRect(index).center()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&strip, &move);
    };

    moveTo(1);
    EXPECT_EQ(strip.hoveredIndex(), 1);
    EXPECT_LT(strip.hoverLevel(1), 1);
    ASSERT_TRUE(test::waitFor([&] { return strip.hoverLevel(1) == 1; }));
    moveTo(2);
    EXPECT_GT(strip.hoverLevel(1), 0); // the old highlight fades as the new one comes
    ASSERT_TRUE(
        test::waitFor([&] { return strip.hoverLevel(1) == 0 && strip.hoverLevel(2) == 1; }));

    // During a resize the pointer lights nothing, and the resize's start drops the highlight.
    resizing = true;
    moveTo(1);
    // The move to segment 1 was ignored, but the earlier highlight on 2 also stays: suspending
    // only stops new hovers, and clearHover() is what removes the old one.
    EXPECT_EQ(strip.hoveredIndex(), 2);
    strip.clearHover();
    EXPECT_EQ(strip.hoveredIndex(), std::nullopt);
    // Gone at once, with no wait: clearing skips the easing that a normal change of segment goes
    // through.
    EXPECT_EQ(strip.hoverLevel(2), 0);
}

TEST(ContainerPositionPickerTest, AClickPicksTheNearestAndTheMarkerSpringsThere)
{
    AnnotationContainerPosition stored = AnnotationContainerPosition::topLeft;
    // The getter and setter share one local, so the picker reads back its own write, and stored
    // shows what was picked.
    ContainerPositionPicker picker(
        {[&stored] { return stored; }, [&stored](AnnotationContainerPosition p) { stored = p; }});
    picker.resize(276, picker.sizeHint().height());
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    const QPointF start = picker.selectedMarkerCentre();
    // Computed from the picker's own inner rectangle, so it is taken only after the picker has its
    // final size.
    const QPointF target = annotationContainerAnchorPoint(AnnotationContainerPosition::bottomRight,
                                                          picker.innerRect());
    // In the margin beyond the last marker: still the nearest.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, (target + QPointF(12, 12)).toPoint());
    EXPECT_EQ(stored, AnnotationContainerPosition::bottomRight);
    EXPECT_EQ(picker.headerValueText(), QStringLiteral("Bottom Right"));
    // The value and the header change at the click, while the marker is still on its way; the two
    // are checked apart.
    ASSERT_TRUE(picker.isGliding());
    EXPECT_NE(picker.selectedMarkerCentre(), target);
    ASSERT_TRUE(test::waitFor([&] { return !picker.isGliding(); }));
    // Exact equality: the glide must end on the anchor itself and not merely near it.
    EXPECT_EQ(picker.selectedMarkerCentre(), target);
    // Guards the checks above, which would say little about the glide if the marker had started at
    // its target.
    EXPECT_NE(start, target);
}

} // namespace
} // namespace frambolt
