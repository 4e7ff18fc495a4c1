// The timing blocks in the editor window's own inspector, under Xvfb, over the generated media
// of the layer timing fixture. The panes that host the blocks are stood in for by a host that
// builds its lent place, as a host pane does. Set FRAMBOLT_SCREENSHOT_DIR to keep pictures of
// the animation section, the screen trim row and the camera action row.

#include "editor/ui/inspector/annotation/annotation_animation_rows.h"
#include "editor/ui/inspector/timing/clip_timing_rows.h"
#include "editor/ui/inspector/timing/range_track.h"
#include "editor/ui/inspector/timing/timing_row_parts.h"

#include "editor/timing/layer_timing_fixture.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/inspector/general/general_pane.h"
#include "editor/ui/inspector/inspector_panel.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "support/widget_screenshots.h"
#include "editor/import/import_controller.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace frambolt {
namespace {

// Pure geometry and text checks that need no window. With a width of 212 the track is inset by 6
// on both sides, leaving 200 usable, so 10 of 20 lands at 6 + 0.5 × 200 = 106. Out-of-range values
// are held to the ends, and a zero length maps to the start instead of dividing by zero.
TEST(RangeTrackGeometry, MapsIntoTheInsetTrackAndTiesTakeTheStartHandle)
{
    EXPECT_DOUBLE_EQ(range_track::xForValue(0, 0, 20, 212), 6);
    EXPECT_DOUBLE_EQ(range_track::xForValue(10, 0, 20, 212), 106);
    EXPECT_DOUBLE_EQ(range_track::xForValue(25, 0, 20, 212), 206); // past the end
    EXPECT_DOUBLE_EQ(range_track::xForValue(-3, 0, 20, 212), 6);   // before the start
    EXPECT_DOUBLE_EQ(range_track::xForValue(5, 0, 0, 212), 6);     // no length
    // Taking 12 of inset from a width of 10 would give -2; the floor of 1 keeps the width positive
    // for code that divides by it.
    EXPECT_DOUBLE_EQ(range_track::usableWidth(10), 1);             // narrower than 13
    // With both handles on one spot the distances tie, and the tie goes to the start handle. The
    // transition row test relies on this when it presses on two coinciding handles.
    EXPECT_EQ(range_track::nearerHandle(50, 50, 50), RangeHandle::start);
    EXPECT_EQ(range_track::nearerHandle(75, 50, 100), RangeHandle::start); // halfway
    EXPECT_EQ(range_track::nearerHandle(76, 50, 100), RangeHandle::end);
    // Rounding to hundredths has to happen before the split into minutes, otherwise 59.996 would
    // read as 0:60.00. Negative times are shown as zero.
    EXPECT_EQ(formattedTimingText(59.996), QStringLiteral("1:00.00"));
    EXPECT_EQ(formattedTimingText(-3), QStringLiteral("0:00.00"));
}

// A test calls showWindow() first, then selects a layer, then fetches its block with block() and
// works the real controls. The timings, writes and steps it checks come from the inherited
// fixture, which also owns the view.
class TimingBlocksTest : public test::LayerTimingTest {
protected:
    // The editor's window with the standard panes; its inspector hosts the lent blocks.
    void showWindow()
    {
        EditorPaneRegistry panes = standardEditorPanes();
        panes.add(WorkspaceSlot::inspector, [](EditorPaneContext& c) {
            InspectorPaneRegistry inspector = standardInspectorPanes();
            const auto host = [](InspectorPlace lent) {
                // `lent` is captured by value because the builder is stored in the registry and
                // runs long after host() has returned.
                return [lent](InspectorPaneContext& context) -> QWidget* {
                    auto* pane = new QWidget;
                    pane->setObjectName(QStringLiteral("standInHost"));
                    auto* layout = new QVBoxLayout(pane);
                    layout->setContentsMargins(0, 0, 0, 0);
                    // The layout already belongs to `pane`, so adding the block makes the pane its
                    // parent and owner. When nothing is built for the place the pane stays empty,
                    // and block() reports the missing child.
                    if (QWidget* block = context.registry.build(lent, context))
                        layout->addWidget(block);
                    return pane;
                };
            };
            inspector.add(InspectorPlace::annotationPane,
                          host(InspectorPlace::annotationAnimationRows));
            inspector.add(InspectorPlace::screenClipPane, host(InspectorPlace::screenTimingRows));
            inspector.add(InspectorPlace::cameraClipPane, host(InspectorPlace::cameraTimingRows));
            // The registry is local to this builder, so every call makes a fresh one and can move
            // it into the panel.
            return new InspectorPanel(c.editor, c.editor.controllers(), std::move(inspector),
                                      c.backgroundPictures);
        });
        workspace = std::make_unique<EditorWorkspace>(
            EditorPaneContext{
                *view,
                std::make_shared<BackgroundPictures>(QStringList{
                    qEnvironmentVariable("FRAMBOLT_SOURCE_DIR") + QStringLiteral("/resources")}),
                nullptr},
            panes);
        workspace->resize(1360, 1000);
        workspace->show();
        // ASSERT macros return from the enclosing function without a value, so this helper has to
        // stay void.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(workspace.get()));
        view->startEditorOnAppear({});
        // Starting the editor may write the project. Those writes are drained before the counter
        // goes back to zero, so that settledWrites() counts just what the test does after
        // showWindow().
        view->waitForPendingWrites();
        writes = 0;
    }
    InspectorPanel& panel() const
    {
        // Needs showWindow() to have run, since `workspace` is null until then.
        return *qobject_cast<InspectorPanel*>(workspace->slotWidget(WorkspaceSlot::inspector));
    }
    // Searches the pane on show at this moment, at any depth, so a test asks again after it
    // selects another layer.
    template <class Block>
    Block& block() const
    {
        auto* found = panel().pane()->findChild<Block*>();
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // A press at `from` and a release at `to` on a track, x in its own points.
    void drag(RangeTrack& track, double from, double to)
    {
        const int y = track.height() / 2;
        // QTest takes whole pixels, so press and release are rounded. Tests that read a time back
        // from a drag therefore allow a tolerance of about a pixel.
        QTest::mousePress(&track, Qt::LeftButton, {}, QPoint(int(std::lround(from)), y));
        // The move is built by hand so that it carries the held button: for a move event button()
        // is NoButton and the pressed one is in buttons(). It also keeps the fraction of `to`.
        QMouseEvent move(QEvent::MouseMove, QPointF(to, y), track.mapToGlobal(QPointF(to, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&track, &move);
        QTest::mouseRelease(&track, Qt::LeftButton, {}, QPoint(int(std::lround(to)), y));
        // Lets queued updates reach the rows before the test reads them.
        QCoreApplication::processEvents();
    }

    // Being a member of the derived class, it is destroyed before the inherited `view` that its
    // panes refer to.
    std::unique_ptr<EditorWorkspace> workspace;
};

TEST_F(TimingBlocksTest, StartTimeAndTrimRowsMoveTheAnnotationWithinTheTimeline)
{
    showWindow();
    select(banner);
    auto* rows = &block<AnnotationAnimationRows>();
    EXPECT_FALSE(rows->startSlider().isEnabled()); // as long as the timeline
    EXPECT_FALSE(rows->startResetButton().isEnabled());

    select(note);
    rows = &block<AnnotationAnimationRows>();
    EXPECT_EQ(rows->startHeader().value().text(), QStringLiteral("0:12.00"));
    EXPECT_EQ(rows->trimHeader().value().text(), QStringLiteral("0:03.00"));
    QTest::mouseClick(&rows->startResetButton(), Qt::LeftButton);
    EXPECT_EQ(liveTiming(note), (AnnotationResolvedTiming{0, 3, 3}));
    EXPECT_EQ(settledWrites(), 1);
    // Reset stores an explicit 0 rather than clearing the start time.
    EXPECT_EQ(savedAnnotation(note)->startTime, std::optional(0.0));
    EXPECT_FALSE(rows->startResetButton().isEnabled()); // at the start now

    // The slider at its end places the note so that it ends with the timeline.
    QSlider& slider = rows->startSlider();
    // setSliderDown() emits sliderPressed and sliderReleased itself when the state changes, so
    // with the explicit emits the handlers hear each signal twice. The gesture must still cost a
    // single write.
    slider.setSliderDown(true);
    emit slider.sliderPressed();
    slider.setValue(slider.maximum());
    slider.setSliderDown(false);
    emit slider.sliderReleased();
    // The slider's end stands for the latest start that fits: 20 - 3 = 17 s, with the duration
    // kept.
    EXPECT_NEAR(liveTiming(note).end, 20, 1e-6);
    EXPECT_NEAR(liveTiming(note).duration, 3, 1e-6);
    // The count runs on from showWindow(): one write for the reset, a second for this gesture, and
    // a third for the trim below.
    EXPECT_EQ(settledWrites(), 2);

    // The start handle dragged past the end stops 0.05 s before it.
    RangeTrack& trim = rows->trimTrack();
    const std::size_t before = steps();
    // width() - 1 lies beyond the last track position, width() - 6, so the drag asks for more than
    // the timeline's end. The start stops at 20 - 0.05 = 19.95 while the end stays put.
    drag(trim, trim.startX(), trim.width() - 1);
    EXPECT_NEAR(liveTiming(note).start, 19.95, 1e-6);
    EXPECT_NEAR(liveTiming(note).end, 20, 1e-6);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(settledWrites(), 3);
    test::saveWidgetScreenshot(*rows, QStringLiteral("timing-annotation-animation"));
}

TEST_F(TimingBlocksTest, TheTransitionRowShowsAndDragsTheIntroAndOutro)
{
    showWindow();
    select(title);
    timing().applyTransitionRangeToAnnotation(title.id, 0.5, 3);
    auto& rows = block<AnnotationAnimationRows>();
    EXPECT_EQ(rows.transitionRow().valueText(), QStringLiteral("0:00.50 - 0:03.00"));

    // Both moments together: a press there moves the intro, which cannot pass the outro.
    timing().applyTransitionRangeToAnnotation(title.id, 2, 2);
    RangeTrack& track = rows.transitionRow().track();
    EXPECT_DOUBLE_EQ(track.startX(), track.endX());
    // A quarter of the usable width is a quarter of the layer's duration. Both moments sit at 0.5,
    // so the intro goes to 0.25; its tolerance covers the pixel rounding, while the outro must not
    // move at all.
    drag(track, track.startX(), track.startX() - (track.width() - 12) / 4.0);
    EXPECT_NEAR(*live(title).transitionInStartNormalized, 0.25, 0.01);
    EXPECT_NEAR(*live(title).transitionOutStartNormalized, 0.5, 1e-9);

    // A caption without stored moments: the intro at its start, the outro at its end.
    select(caption);
    auto& captionRows = block<AnnotationAnimationRows>();
    EXPECT_EQ(captionRows.transitionRow().valueText(), QStringLiteral("0:00.00 - 0:04.00"));
    // Text offers all seven timings and its own start animation.
    EXPECT_EQ(captionRows.timingRow().picker().count(), 7);
    EXPECT_EQ(captionRows.timingRow().picker().itemText(6), QStringLiteral("Word by word"));
    // isVisibleTo() asks whether the row is hidden within the block, whatever the state of the
    // window around it.
    EXPECT_TRUE(captionRows.textModeRow().isVisibleTo(&captionRows));
    EXPECT_EQ(captionRows.textModePicker().count(), 3);
}

TEST_F(TimingBlocksTest, StartValueRowsAndTheWordTimingEditorWorkThroughTheirControls)
{
    // The fixture's note has to be changed before open(): it is serialized into the look, the look
    // goes into the segment, and the project is then opened from that.
    note.transitionStartBlur = 80;
    note.animationTimingRawValue = QStringLiteral("wordByWord");
    look.annotations = serializeAnnotations({note, title, banner, caption});
    segment.editorState = look;
    open({camera});
    showWindow();
    select(note);
    auto& rows = block<AnnotationAnimationRows>();
    InspectorSliderRow& blur = rows.startValues().row(TransitionStartField::blur);
    // The row shows 40 for a stored 80. Resetting the neighbouring row below must leave that
    // stored 80 as it is, not write back the displayed number.
    EXPECT_EQ(blur.valueText(), QStringLiteral("40"));
    InspectorSliderRow& y = rows.startValues().row(TransitionStartField::verticalOffset);
    QTest::mouseClick(&y.resetButton(), Qt::LeftButton);
    // Here reset clears the stored value, and the row falls back to showing 5.
    EXPECT_EQ(live(note).transitionStartY, std::nullopt);
    EXPECT_EQ(y.valueText(), QStringLiteral("5"));
    EXPECT_EQ(live(note).transitionStartBlur, std::optional(80.0));

    ASSERT_TRUE(rows.wordTimingSection().isVisibleTo(&rows));
    QTest::mouseClick(&rows.wordTimingHead(), Qt::LeftButton);
    ASSERT_TRUE(rows.wordTimingEditor().isVisibleTo(&rows));
    EXPECT_EQ(rows.wordTimingEditor().font().pointSizeF(), 11);
    // An object is well-formed JSON but not the expected shape, so this checks that the content is
    // validated and not just the syntax. Reload then brings back the stored timings and the usual
    // hint.
    rows.wordTimingEditor().setPlainText(QStringLiteral("{}"));
    QTest::mouseClick(&rows.applyJSONButton(), Qt::LeftButton);
    EXPECT_EQ(rows.wordTimingMessage().text(), QStringLiteral("Invalid word timing JSON."));
    QTest::mouseClick(&rows.reloadJSONButton(), Qt::LeftButton);
    EXPECT_EQ(rows.wordTimingMessage().text(),
              QStringLiteral("Each entry uses clip-relative time within this caption layer."));
    EXPECT_TRUE(rows.wordTimingEditor().toPlainText().contains(QStringLiteral("\"Note\"")));
    test::saveWidgetScreenshot(rows, QStringLiteral("timing-annotation-word-timings"));

    // Another timing folds the editor away.
    rows.timingRow().picker().setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // test emits it.
    emit rows.timingRow().picker().activated(0);
    EXPECT_FALSE(rows.wordTimingSection().isVisibleTo(&rows));
    // The expanded flag in the editor state must drop too, not just the widget's visibility.
    EXPECT_FALSE(view->state().wordTimingDraft.isAnnotationWordTimingJSONEditorExpanded);
}

TEST_F(TimingBlocksTest, TheScreenBlockTrimsMutesAndReplacesTheSelectedClip)
{
    showWindow();
    selectSegment();
    auto& rows = block<ScreenTimingRows>();
    EXPECT_EQ(rows.trimHeader().value().text(), QStringLiteral("0:20.00"));
    EXPECT_EQ(rows.timingRow().picker().count(), 6);
    EXPECT_EQ(rows.replaceRow().fileName().toolTip(), QStringLiteral("screen.mp4"));
    test::saveWidgetScreenshot(rows, QStringLiteral("timing-screen-rows"));

    RangeTrack& trim = rows.trimTrack();
    const std::size_t before = steps();
    drag(trim, trim.startX(), trim.startX()); // a press without movement
    // A press and release in place still counts as a gesture, with one undo step and one write.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(settledWrites(), 1);
    // A quarter of the 20 s track is 5 s, leaving about 15 s. The header is compared with the live
    // duration instead of a fixed text, because pixel rounding can shift the hundredths.
    drag(trim, trim.endX(), trim.endX() - (trim.width() - 12) / 4.0);
    EXPECT_NEAR(liveScreen().duration, 15, 0.1);
    EXPECT_EQ(rows.trimHeader().value().text(), formattedTimingText(liveScreen().duration));

    rows.muteSwitch().click();
    EXPECT_TRUE(liveScreen().isMuted);
    EXPECT_TRUE(rows.muteSwitch().isChecked());

    // The chooser replaces the file dialog, which would otherwise block the test waiting for a
    // user.
    rows.setFileChooser([this](QWidget*) { return shortMovie; });
    rows.replaceRow().button().click();
    // The import finishes in the background: wait for it, then let its queued results arrive,
    // before reading the clip's name.
    view->controllers().imports().waitForMediaImports();
    QCoreApplication::processEvents();
    EXPECT_EQ(liveScreen().name, QStringLiteral("short.mp4"));

    // With nothing selected the inspector shows the general pane, which holds the scene
    // transitions.
    view->deselectAllEditorElements();
    auto* general = qobject_cast<GeneralPane*>(panel().pane());
    ASSERT_NE(general, nullptr);
    QComboBox& scenes = general->sceneTransitionPicker();
    EXPECT_EQ(scenes.count(), 25);
    EXPECT_EQ(scenes.itemText(0), QStringLiteral("None"));
    EXPECT_EQ(scenes.itemText(24), QStringLiteral("Scale Right"));
}

TEST_F(TimingBlocksTest, TheCameraBlocksActionsFollowTheSelectedClip)
{
    TimelineClip other = test::clipOf(cameraMovie, 14, 4);
    other.editorState = test::minimalEditorState();
    // A shadow of its own on the second clip makes it visible whether "apply to all" really
    // overwrote it.
    other.editorState->cameraPiPShadowStrength = 60;
    open({camera, other});
    showWindow();
    selectCamera(camera.id);
    auto& rows = block<CameraTimingRows>();
    EXPECT_TRUE(rows.applyToAllButton().isEnabled());
    EXPECT_TRUE(rows.resetButton().isEnabled());
    test::saveWidgetScreenshot(*rows.applyToAllButton().parentWidget(),
                               QStringLiteral("timing-camera-actions"));
    test::saveWidgetScreenshot(rows, QStringLiteral("timing-camera-rows"));

    // The selected clip borrows the look on show: its shadow goes to the other clip.
    const auto shadow = view->timelineContext().currentEditorState().cameraPiPShadowStrength;
    // Guards the check below: if the look on show already had 60, the comparison would pass
    // without anything being copied.
    ASSERT_NE(shadow, std::optional(60.0));
    QTest::mouseClick(&rows.applyToAllButton(), Qt::LeftButton);
    EXPECT_EQ(liveCamera(1).editorState->cameraPiPShadowStrength, shadow);
    EXPECT_EQ(toasts.last(), QStringLiteral("Applied camera layout to all layers"));

    rows.setFileChooser([this](QWidget*) { return longMovie; });
    rows.replaceRow().button().click();
    view->controllers().imports().waitForMediaImports();
    QCoreApplication::processEvents();
    EXPECT_EQ(liveCamera().name, QStringLiteral("long.mp4"));

    QTest::mouseClick(&rows.deleteButton(), Qt::LeftButton);
    // Two camera clips were opened, so one is left after the selected one is deleted.
    EXPECT_EQ(firstTrack(view->state().editorTimeline, TimelineTrackKind::camera)->clips.size(),
              1u);
}

} // namespace
} // namespace frambolt
