// The zoom cue tool: clicks and drags sent to the markers of the real track canvas of a
// timeline bar, with the project saved into a temporary home.

#include "editor/model/timeline/editor_timeline.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/timeline/timeline_zoom_cues.h"
#include "editor/ui/timeline/timeline_bar.h"
#include "editor/ui/timeline/timeline_track_canvas.h"
#include "editor/ui/timeline/tools/timeline_tools.h"
#include "editor/support/canvas_mouse_events.h"
#include "editor/support/editor_test_support.h"
#include "project/timeline_queries.h"
#include "support/event_loop_waits.h"
#include "support/temp_home.h"
#include "editor/timeline/timeline_controller.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Every call makes a fresh id, so a test that wants to recognise the keyframe later has to keep
// the returned copy. The time is in seconds of the zoom reference, not of the timeline.
ZelZoomKeyframe zoomCueKeyframeAt(double time)
{
    ZelZoomKeyframe keyframe;
    keyframe.id = QUuid::createUuid();
    keyframe.time = time;
    keyframe.zoomPercent = 200;
    return keyframe;
}

// A 3 s layer played at twice the speed from 4 s into a 20 s zoom reference: it shows
// reference times 4 s to 10 s.
TimelineClip fastZoomLayer(double start)
{
    TimelineClip clip = test::screenClip(start, 3);
    clip.zoomPlaybackRate = 2;
    clip.zoomReferenceStartOffset = 4;
    clip.zoomReferenceDuration = 20;
    return clip;
}

using test::sendMouse;

// Puts a real editor and timeline bar over a session with one zoom keyframe. keyframeTime() reads
// that keyframe back in reference seconds, and saves counts calls to the persist handler.
class TimelineZoomCueCanvasTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        // Layer A 0 … 3 s (the fast layer with one keyframe at reference 6 s), layer B 3 … 10 s.
        EditorSession session;
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/take.mov"));
        session.timelineDuration = 10;
        session.timeline = TimelineProject::empty(QStringLiteral("Take"));
        TimelineClip first = fastZoomLayer(0);
        ZelEditorState look = test::minimalEditorState();
        // At double speed from offset 4, reference 6 s falls at (6 - 4) / 2 = 1 s into the layer.
        // The layer starts at 0, so that is also 1 s on the timeline.
        m_keyframe = zoomCueKeyframeAt(6);
        look.mediaZoomKeyframes = {m_keyframe};
        first.editorState = look;
        m_layer = first.id;
        session.timeline.tracks[0].clips = {first, test::screenClip(3, 7)};
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        editor = std::make_unique<FramboltEditorView>(session, settings, options);
        editor->settings().preview().setEditorPreviewTimelineWaveformsEnabled(false);
        editor->startEditorOnAppear({});
        editor->openProjectFileOnAppear();
        // Installed after the project is opened, so the counter sees only the persist calls made
        // from here on.
        editor->document().setPersistHandler([this](const ZelProjectFile&) { ++saves; });
        bar = std::make_unique<TimelineBar>(
            *editor, editor->controllers().timeline(), editor->controllers().workspace(),
            editor->controllers().preview(), editor->controllers().recording(),
            editor->controllers().undoRedo());
        bar->resize(1160, 260);
        bar->show();
        // Marker positions depend on the canvas width, so the layout has to settle before anything
        // is measured. A failure here is fatal, and gtest then skips the test body.
        ASSERT_TRUE(test::waitFor([&] { return bar->trackCanvas()->width() > 500; }));
        bar->refresh();
    }

    // The marker's centre in canvas coordinates (the canvas is not scrolled).
    std::optional<QPointF> marker()
    {
        for (const TimelineHitRegion& region : bar->trackCanvas()->hitRegions())
            if (region.kind == TimelineHitKind::zoomCueMarker)
                return region.rect.center();
        return std::nullopt;
    }
    // Reads the time through the zoom cue controller and undoes the layer's mapping, so a marker
    // at local time 1 s gives 4 + 2 * 1 = 6. The factors must match fastZoomLayer().
    double keyframeTime() const
    {
        const auto clips = screenSegments(editor->state().editorTimeline);
        const auto cue = editor->controllers().timeline().zoomCues().timelineZoomCue(clips.front());
        // ASSERT_TRUE needs a void function, so a missing cue is recorded here and -1 is returned,
        // a time no test expects.
        EXPECT_TRUE(cue);
        if (!cue)
            return -1;
        return 4 + 2 * cue->markers.front().localTime;
    }
    // Finishes pending writes and handles queued events before reading the counter, so a save
    // still under way is not missed.
    int savesAfterWrites()
    {
        editor->waitForPendingWrites();
        QCoreApplication::processEvents();
        return saves;
    }

    // Members are built in this order and destroyed in reverse: settings exists before the editor
    // that is given it, and the bar goes before the editor whose controllers it was given.
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::unique_ptr<FramboltEditorView> editor;
    std::unique_ptr<TimelineBar> bar;
    ZelZoomKeyframe m_keyframe;
    QUuid m_layer;
    int saves = 0;
};

TEST_F(TimelineZoomCueCanvasTest, AClickSelectsTheKeyframeOnTheZoomTabAndMovesThePlayhead)
{
    const auto centre = marker();
    ASSERT_TRUE(centre);
    // Drawn 1 s into the 3 s layer: its circle starts 5 pt before that point.
    EXPECT_NEAR(centre->x(), bar->frame().trackWidth * 0.1, 1.0);
    const std::size_t undoSteps = editor->undoHistory().undoEntries().size();

    sendMouse(bar->trackCanvas(), QEvent::MouseMove, *centre);
    EXPECT_EQ(bar->tools().hover().hoveredZoomCueMarkerID(), m_keyframe.id);
    sendMouse(bar->trackCanvas(), QEvent::MouseButtonPress, *centre);
    sendMouse(bar->trackCanvas(), QEvent::MouseMove, *centre + QPointF(1.5, 0)); // still a click
    sendMouse(bar->trackCanvas(), QEvent::MouseButtonRelease, *centre + QPointF(1.5, 0));

    EXPECT_EQ(editor->state().zoom.selectedKeyframeID(), m_keyframe.id);
    EXPECT_EQ(editor->state().selection.selectedScreenClipID, m_layer);
    EXPECT_EQ(editor->settings().selectedScreenInspectorTabRawValue(), "Zoom");
    EXPECT_NEAR(editor->state().playbackTime, 1, 1e-6);
    // The 1.5 pt of movement between press and release must not shift the keyframe or, as checked
    // next, add an undo step.
    EXPECT_DOUBLE_EQ(keyframeTime(), 6);
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), undoSteps);
}

TEST_F(TimelineZoomCueCanvasTest, ADragPastTheLayerEndIsOneUndoStepAndOneSave)
{
    const auto centre = marker();
    ASSERT_TRUE(centre);
    // Taken after a flush, so saves left over from setup are not counted against the drag.
    const int savesBefore = savesAfterWrites();
    const std::size_t undoSteps = editor->undoHistory().undoEntries().size();

    sendMouse(bar->trackCanvas(), QEvent::MouseButtonPress, *centre);
    // Offsets are measured from the marker's centre and do not add up. The last one lies far
    // beyond the layer's end.
    for (double dx : {1.0, 20.0, 60.0, 2000.0})
        sendMouse(bar->trackCanvas(), QEvent::MouseMove, *centre + QPointF(dx, 0));
    // The keyframe stops at the layer's end, local 3 s, which is 4 + 2 * 3 = 10 in reference time.
    EXPECT_DOUBLE_EQ(keyframeTime(), 10);
    EXPECT_EQ(savesAfterWrites(), savesBefore); // nothing saved while the drag runs
    sendMouse(bar->trackCanvas(), QEvent::MouseButtonRelease, *centre + QPointF(2000, 0));
    bar->refresh();

    EXPECT_DOUBLE_EQ(keyframeTime(), 10);
    EXPECT_EQ(editor->state().zoom.selectedKeyframeID(), m_keyframe.id);
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), undoSteps + 1);
    EXPECT_EQ(savesAfterWrites(), savesBefore + 1);
    EXPECT_FALSE(bar->tools().zoomCue().drag());
    // A picture of the bar is written only when this variable names a folder; the checks do not
    // depend on it.
    if (const QString folder = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !folder.isEmpty())
        bar->grab().save(QDir(folder).filePath(QStringLiteral("timeline-zoom-cue.png")));

    // One undo goes straight back to 6 s, not to a position the drag passed through on its way.
    editor->undo();
    EXPECT_DOUBLE_EQ(keyframeTime(), 6);
    editor->redo();
    EXPECT_DOUBLE_EQ(keyframeTime(), 10);
}

} // namespace
} // namespace frambolt
