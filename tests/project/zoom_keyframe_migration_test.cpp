// The older single zoom of a look becomes keyframes once, where a project enters the editor:
// which looks count as zoomed, where the converted keyframe lands, what it copies, and that
// stored keyframes win over the older fields.
#include "project/zoom_keyframe_migration.h"

#include "project/loaded_project_repair.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

namespace frambolt {
namespace {

ZelZoomKeyframe storedKeyframe(double time, double percent)
{
    ZelZoomKeyframe k;
    k.id = QUuid::createUuid();
    k.time = time;
    k.zoomPercent = percent;
    k.animationDuration = 1;
    return k;
}

ZelEditorState olderZoom()
{
    ZelEditorState look;
    look.mediaZoomPercent = 180;
    look.mediaZoomTransitionInEndNormalized = 0.25;
    look.mediaZoomAnimationTimingRawValue = QString();
    return look;
}

// Each screen clip's own look converted for the clip's reference duration (12 s here).
TEST(ZoomKeyframeMigration, AClipsOwnLookIsConvertedForItsReferenceDuration)
{
    ZelEditorState flat;
    flat.mediaZoomPerspectiveAmount = 0; // a perspective alone is a zoom too
    ZelEditorState stored = olderZoom();
    stored.mediaZoomKeyframes = {storedKeyframe(40, 200)};
    const struct Case {
        const char* name;
        ZelEditorState look;
        std::size_t keyframes;
        double time;
    } cases[] = {
        {"neutral", ZelEditorState{}, 0, 0},
        {"perspective only", flat, 1, 0},
        {"older zoom", olderZoom(), 1, 3},       // 0.25 of 12 s
        {"stored keyframes win", stored, 1, 12}, // clamped to the reference duration
    };

    TimelineProject timeline = TimelineProject::empty(QStringLiteral("Zoom"));
    double start = 0;
    for (const Case& c : cases) {
        TimelineClip clip = defaultTimelineClip(
            QString::fromLatin1(c.name), QUrl::fromLocalFile(QStringLiteral("/none.mov")), 12);
        clip.startTime = start;
        clip.editorState = c.look;
        timeline.append(clip, TimelineTrackKind::screen);
        start += 12;
    }
    ZelEditorState projectLook;
    migrateProjectZoom(projectLook, timeline, 12);

    const auto screen =
        std::ranges::find(timeline.tracks, TimelineTrackKind::screen, &TimelineTrack::kind);
    ASSERT_EQ(screen->clips.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ZelEditorState& look = *screen->clips[i].editorState;
        ASSERT_EQ(look.mediaZoomKeyframes.size(), cases[i].keyframes);
        if (cases[i].keyframes > 0) {
            EXPECT_NEAR(look.mediaZoomKeyframes[0].time, cases[i].time, 1e-12);
        }
    }
    const ZelEditorState& older = *screen->clips[2].editorState;
    EXPECT_EQ(older.mediaZoomKeyframes[0].zoomPercent, 180);
    EXPECT_EQ(older.mediaZoomKeyframes[0].animationTimingRawValue, QString()); // copied as is
    EXPECT_EQ(older.mediaZoomPercent, 180); // the older fields stay
    EXPECT_EQ(screen->clips[3].editorState->mediaZoomKeyframes[0].zoomPercent, 200);
    EXPECT_TRUE(projectLook.mediaZoomKeyframes.empty());
}

// Without any reference duration the normalised transition time counts as seconds.
TEST(ZoomKeyframeMigration, WithoutAReferenceDurationTheNormalisedTimeCountsAsSeconds)
{
    const auto keyframes = migratedZoomKeyframes(olderZoom(), std::nullopt);
    ASSERT_EQ(keyframes.size(), 1u);
    EXPECT_NEAR(keyframes[0].time, 0.25, 1e-12);
}

} // namespace
} // namespace frambolt
