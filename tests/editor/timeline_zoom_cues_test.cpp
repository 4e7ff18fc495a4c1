// Zoom cues on the screen layers: the marker rules on their own, then clicks and drags sent
// to the markers of the real track canvas, with the project saved into a temporary home.

#include "editor/editor_timeline.h"
#include "editor/frambolt_editor_view.h"
#include "editor/timeline_zoom_cues.h"
#include "editor/ui/timeline/timeline_bar.h"
#include "editor/ui/timeline/timeline_track_canvas.h"
#include "canvas_mouse_events.h"
#include "editor_test_support.h"
#include "project/timeline_queries.h"
#include "support/event_loop_waits.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

ZelZoomKeyframe cueKeyframeAt(double time)
{
    ZelZoomKeyframe keyframe;
    keyframe.id = QUuid::createUuid();
    keyframe.time = time;
    keyframe.zoomPercent = 200;
    return keyframe;
}

// A 3 s layer played at twice the speed from 4 s into a 20 s zoom reference: it shows
// reference times 4 s to 10 s.
TimelineClip fastLayer(double start)
{
    TimelineClip clip = test::screenClip(start, 3);
    clip.zoomPlaybackRate = 2;
    clip.zoomReferenceStartOffset = 4;
    clip.zoomReferenceDuration = 20;
    return clip;
}

TEST(TimelineZoomCueRulesTest, MarkersShowTheKeyframesInsideThePartOfTheReferenceTheClipShows)
{
    const TimelineClip clip = fastLayer(2);
    EXPECT_FALSE(timelineZoomCue(clip, {}, std::nullopt));
    const struct {
        double time;
        std::optional<double> local; // none: not shown
    } cases[] = {
        {6, 1}, // (6 − 4) / 2 into the clip
        {4, 0},
        {10, 3},
        {4 - 0.003, 0},  // within 1/240 s before the window: pinned to the start
        {10 + 0.003, 3}, // and after it: pinned to the end
        {4 - 0.01, std::nullopt},
        {10.01, std::nullopt},
    };
    for (const auto& c : cases) {
        const ZelZoomKeyframe keyframe = cueKeyframeAt(c.time);
        const auto cue = timelineZoomCue(clip, {keyframe}, keyframe.id);
        ASSERT_EQ(cue.has_value(), c.local.has_value()) << c.time;
        if (!cue)
            continue;
        const TimelineZoomCueMarker& marker = cue->markers.at(0);
        EXPECT_NEAR(marker.localTime, *c.local, 1e-9) << c.time;
        EXPECT_NEAR(marker.timelineTime, 2 + *c.local, 1e-9) << c.time;
        EXPECT_NEAR(marker.positionNormalized, *c.local / 3, 1e-9) << c.time;
        EXPECT_TRUE(marker.isSelected);
    }
}

TEST(TimelineZoomCueRulesTest, MarkersSitOnTheItemsBottomEdgeInsideTheItem)
{
    const struct {
        double width, position;
        bool selected;
        QPointF centre;
        double diameter;
    } cases[] = {
        {100, 0, false, {4, 10}, 8},    // left edge on the item's left edge
        {100, 1, false, {94, 10}, 8},   // left edge 10 points left of the right edge
        {100, 0.5, true, {50, 10}, 10}, // selected: larger, 3 points above the bottom
        {6, 1, false, {4, 10}, 8},      // narrower than 10 points: at the left edge
    };
    for (const auto& c : cases) {
        const auto geometry = timelineZoomCueMarkerGeometry(c.width, 18, c.position, c.selected);
        EXPECT_EQ(geometry.centre, c.centre) << c.width << " " << c.position;
        EXPECT_EQ(geometry.diameter, c.diameter);
    }
}

TEST(TimelineZoomCueRulesTest, HitRegionsNeedAMarkerAndLayersOfEightyPoints)
{
    TimelineClip first = fastLayer(0);
    const TimelineClip second = test::screenClip(3, 7);
    const ZelZoomKeyframe keyframe = cueKeyframeAt(6);
    const auto items = [&] {
        std::vector<EditorTimelineClipItem> list;
        for (const TimelineClip& clip : {first, second}) {
            EditorTimelineClipItem item;
            item.id = clip.id.toString();
            item.startTime = clip.startTime;
            item.duration = clip.duration;
            item.sourceClipID = clip.id;
            list.push_back(item);
        }
        return list;
    }();
    const auto cueOf = [&](bool withKeyframes) {
        return [&, withKeyframes](const TimelineClip& clip) -> std::optional<TimelineZoomCue> {
            if (!withKeyframes || clip.id != first.id)
                return std::nullopt;
            return timelineZoomCue(clip, {keyframe}, std::nullopt);
        };
    };
    // 1000 points for 10 s: the layers are 300 and 700 points wide.
    const auto regions =
        timelineZoomCueHitRegions(items, {first, second}, cueOf(true), 1000, 10, 18);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].keyframeID, keyframe.id);
    EXPECT_EQ(regions[0].clipRect, QRectF(0, 0, 300, 18));
    EXPECT_EQ(regions[0].rect,
              QRectF(99 - 9, 10 - 9, 18, 18)); // an 8 pt circle from 5 pt before 1 s
    EXPECT_DOUBLE_EQ(regions[0].timelineTime, 1);
    // No layer with a cue, or the narrowest layer under 80 points: nothing takes the pointer.
    EXPECT_TRUE(
        timelineZoomCueHitRegions(items, {first, second}, cueOf(false), 1000, 10, 18).empty());
    EXPECT_TRUE(
        timelineZoomCueHitRegions(items, {first, second}, cueOf(true), 260, 10, 18).empty());
    EXPECT_FALSE(
        timelineZoomCueHitRegions(items, {first, second}, cueOf(true), 267, 10, 18).empty());
}

TEST(TimelineZoomCueRulesTest, ADraggedMarkerStaysInsideItsLayer)
{
    const TimelineClip clip = fastLayer(0);
    TimelineZoomCueHitRegion region;
    region.clipID = clip.id;
    region.clipRect = QRectF(50, 0, 300, 18);
    const TimelineZoomCueDragState drag = timelineZoomCueDragState(clip, region);
    EXPECT_DOUBLE_EQ(zoomCueDragKeyframeTime(drag, 5000), 10); // start + rate × duration
    EXPECT_DOUBLE_EQ(zoomCueDragKeyframeTime(drag, -40), 4);   // the reference start
    EXPECT_DOUBLE_EQ(zoomCueDragKeyframeTime(drag, 200), 7);   // half-way: 4 + 2 × 1.5
}

using test::sendMouse;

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
        TimelineClip first = fastLayer(0);
        ZelEditorState look = test::minimalEditorState();
        m_keyframe = cueKeyframeAt(6);
        look.mediaZoomKeyframes = {m_keyframe};
        first.editorState = look;
        m_layer = first.id;
        session.timeline.tracks[0].clips = {first, test::screenClip(3, 7)};
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        editor = std::make_unique<FramboltEditorView>(session, settings, options);
        editor->settings().setEditorPreviewTimelineWaveformsEnabled(false);
        editor->startEditorOnAppear({});
        editor->openProjectFileOnAppear();
        editor->document().setPersistHandler([this](const ZelProjectFile&) { ++saves; });
        bar = std::make_unique<TimelineBar>(*editor);
        bar->resize(1160, 260);
        bar->show();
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
    double keyframeTime() const
    {
        const auto clips = screenSegments(editor->state().editorTimeline);
        const auto cue = editor->timelineZoomCue(clips.front());
        EXPECT_TRUE(cue);
        if (!cue)
            return -1;
        return 4 + 2 * cue->markers.front().localTime;
    }
    int savesAfterWrites()
    {
        editor->waitForPendingWrites();
        QCoreApplication::processEvents();
        return saves;
    }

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
    EXPECT_EQ(editor->state().pointer.hoveredTimelineZoomCueMarkerID, m_keyframe.id);
    sendMouse(bar->trackCanvas(), QEvent::MouseButtonPress, *centre);
    sendMouse(bar->trackCanvas(), QEvent::MouseMove, *centre + QPointF(1.5, 0)); // still a click
    sendMouse(bar->trackCanvas(), QEvent::MouseButtonRelease, *centre + QPointF(1.5, 0));

    EXPECT_EQ(editor->state().zoom.selectedKeyframeID(), m_keyframe.id);
    EXPECT_EQ(editor->state().selection.selectedScreenClipID, m_layer);
    EXPECT_EQ(editor->settings().selectedScreenInspectorTabRawValue(), "Zoom");
    EXPECT_NEAR(editor->state().playbackTime, 1, 1e-6);
    EXPECT_DOUBLE_EQ(keyframeTime(), 6);
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), undoSteps);
}

TEST_F(TimelineZoomCueCanvasTest, ADragPastTheLayerEndIsOneUndoStepAndOneSave)
{
    const auto centre = marker();
    ASSERT_TRUE(centre);
    const int savesBefore = savesAfterWrites();
    const std::size_t undoSteps = editor->undoHistory().undoEntries().size();

    sendMouse(bar->trackCanvas(), QEvent::MouseButtonPress, *centre);
    for (double dx : {1.0, 20.0, 60.0, 2000.0})
        sendMouse(bar->trackCanvas(), QEvent::MouseMove, *centre + QPointF(dx, 0));
    EXPECT_DOUBLE_EQ(keyframeTime(), 10);
    EXPECT_EQ(savesAfterWrites(), savesBefore); // nothing saved while the drag runs
    sendMouse(bar->trackCanvas(), QEvent::MouseButtonRelease, *centre + QPointF(2000, 0));
    bar->refresh();

    EXPECT_DOUBLE_EQ(keyframeTime(), 10);
    EXPECT_EQ(editor->state().zoom.selectedKeyframeID(), m_keyframe.id);
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), undoSteps + 1);
    EXPECT_EQ(savesAfterWrites(), savesBefore + 1);
    EXPECT_FALSE(editor->state().drags.zoomCue);
    if (const QString folder = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !folder.isEmpty())
        bar->grab().save(QDir(folder).filePath(QStringLiteral("timeline-zoom-cue.png")));

    editor->undo();
    EXPECT_DOUBLE_EQ(keyframeTime(), 6);
    editor->redo();
    EXPECT_DOUBLE_EQ(keyframeTime(), 10);
}

} // namespace
} // namespace frambolt
