// A project file whose zoom is in the older single-zoom form is converted once, when it is
// read, and is drawn as it was when every frame snapshot converted it: each screen segment's
// zoom, read from the snapshot that the preview and the export both draw from, equals the zoom
// of the look converted for that segment.

#include "project/loaded_project_repair.h"
#include "project/zel_project_service.h"
#include "project/zel_project_test_support.h"
#include "project/zoom_keyframe_migration.h"
#include "render/compositor/frame_plan.h"
#include "render/compositor/frame_snapshot_builder.h"
#include "render/zoom_keyframes.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

ZelEditorState olderZoom(ZelEditorState look, double percent, double transitionIn)
{
    look.mediaZoomPercent = percent;
    look.mediaZoomAnchorX = 0.3;
    look.mediaZoomAnchorY = 0.7;
    look.mediaZoomTransitionInEndNormalized = transitionIn;
    look.mediaZoomAnimationDuration = 0.6;
    return look;
}

TimelineClip segment(const QString& name, double start, double duration)
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.name = name;
    clip.sourceURL = QUrl::fromLocalFile(QStringLiteral("/nonexistent/") + name);
    clip.startTime = start;
    clip.duration = duration;
    clip.zoomPlaybackRate = 1;
    return clip;
}

ScreenClipZoomReferenceTiming timingOf(const TimelineClip& clip)
{
    return zoomReferenceTiming(clip.duration, clip.zoomReferenceStartOffset,
                               clip.zoomReferenceDuration, clip.zoomPlaybackRate);
}

TEST(LoadedOlderZoom, EverySegmentIsDrawnWithTheZoomItHadBefore)
{
    // A file's project with everything else as a minimal file has it.
    const ZelProjectService service;
    ZelProjectFile stored = service.decodeProject(test::minimalProjectJson()).value();
    const ZelEditorState base = stored.editorState;
    // Segments drawn with the project's look (8 s, 8 s, 3 s with a stored reference of 6 s)
    // and one with its own older look.
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("Older"));
    TimelineClip third = segment("c.mov", 16, 3);
    third.zoomReferenceDuration = 6;
    TimelineClip own = segment("d.mov", 19, 5);
    own.editorState = olderZoom(base, 150, 0.4);
    for (const TimelineClip& clip : {segment("a.mov", 0, 8), segment("b.mov", 8, 8), third, own})
        timeline.append(clip, TimelineTrackKind::screen);
    stored.editorState = olderZoom(base, 200, 0.5);
    stored.timeline = timeline;
    stored.timelineDuration = 24;
    const auto bytes = service.encodedData(stored);
    ASSERT_TRUE(bytes);
    const auto read = service.decodeProject(*bytes);
    ASSERT_TRUE(read);

    // What the project draws now: read as a file is opened, its snapshot taken as is.
    const LoadedProjectTimeline loaded = resolvedTimelineForLoadedProject(*read);
    ZelProjectFile opened = *read;
    opened.editorState = loaded.look;
    opened.timeline = loaded.timeline;
    FrameRenderSettings settings;
    settings.stageSize = QSize(640, 360);
    const FrameProjectSnapshot snapshot = assembledFrameProjectSnapshot(opened, settings, {});

    const auto& segments = snapshot.timeline.tracks.front().clips;
    ASSERT_EQ(segments.size(), 4u);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(segments[i].name.toStdString());
        const TimelineClip& before = read->timeline->tracks.front().clips.at(i);
        const ScreenClipZoomReferenceTiming timing = timingOf(before);
        // What it drew before: its look as read, converted for this segment alone.
        TimelineClip alone = before;
        alone.editorState = before.editorState.value_or(read->editorState);
        migrateClipZoom(alone);
        const ZelEditorState converted = *alone.editorState;
        const ZelEditorState now = frameLook(snapshot, segments[i]);
        ASSERT_EQ(now.mediaZoomKeyframes.size(), 1u);
        for (double t = 0; t <= segments[i].duration; t += 0.25)
            EXPECT_EQ(resolvedMediaZoomState(timing, now, t),
                      resolvedMediaZoomState(timing, converted, t))
                << "at " << t;
    }
    // The comparison above sees a zoom: the first segment is at 200 % once its keyframe passed.
    EXPECT_DOUBLE_EQ(
        resolvedMediaZoomState(timingOf(segments[0]), frameLook(snapshot, segments[0]), 7).scale,
        2.0);
}

} // namespace
} // namespace frambolt
