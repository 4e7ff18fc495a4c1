/*
 * Checks three pure functions of the timeline model by value, with no editor or window: filling in
 * missing tracks, wording export progress and measuring a timeline's length. Each test builds its
 * own input.
 */
#include "editor/model/timeline/editor_timeline.h"

#include "editor/support/editor_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace frambolt {
namespace {

TEST(EditorTimeline, NormalisingAppendsMissingKindsInKindOrder)
{
    TimelineProject timeline;
    timeline.id = QUuid::createUuid();
    timeline.tracks = {{QUuid::createUuid(), TimelineTrackKind::screen, {}},
                       {QUuid::createUuid(), TimelineTrackKind::audio, {}}};
    const TimelineProject normalized = normalizedEditorTimeline(timeline);
    ASSERT_EQ(normalized.tracks.size(), 5u);
    const TimelineTrackKind expected[] = {TimelineTrackKind::screen, TimelineTrackKind::audio,
                                          TimelineTrackKind::camera, TimelineTrackKind::overlay,
                                          TimelineTrackKind::caption};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(normalized.tracks[i].kind, expected[i]);
    // Tracks already there keep their place and content, so audio stays ahead of the appended
    // camera track.
    EXPECT_EQ(normalized.tracks[0], timeline.tracks[0]);
    EXPECT_EQ(normalized.id, timeline.id);
    EXPECT_NE(normalized.tracks[2].id, normalized.tracks[3].id);

    // A kind that occurs twice stays twice and gains nothing.
    TimelineProject doubled = TimelineProject::empty(QStringLiteral("t"));
    doubled.tracks.push_back({QUuid::createUuid(), TimelineTrackKind::screen, {}});
    EXPECT_EQ(normalizedEditorTimeline(doubled), doubled);
}

TEST(EditorTimeline, ExportProgressPercentText)
{
    // Halves round up: 0.125 is 12.5 percent and reads 13%. Values outside 0 to 1 are clamped, and
    // NaN reads as 0%.
    const struct {
        double progress;
        const char* text;
    } cases[] = {{0.456, "46%"}, {0.005, "1%"},        {1.7, "100%"}, {0.0, "0%"},
                 {-0.2, "0%"},   {std::nan(""), "0%"}, {0.125, "13%"}};
    for (const auto& c : cases)
        EXPECT_EQ(exportProgressPercentText(c.progress), QString::fromLatin1(c.text)) << c.progress;
}

TEST(EditorTimeline, DurationFollowsScreenClipsOfTheFirstScreenTrack)
{
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("t"));
    // With no screen clip the second argument is the length, raised to at least 0.1 s: 0.02 gives
    // 0.1, while 7.5 stays.
    EXPECT_DOUBLE_EQ(editorTimelineDuration(timeline, 0.02), 0.1);
    EXPECT_DOUBLE_EQ(editorTimelineDuration(timeline, 7.5), 7.5);
    timeline.append(test::screenClip(0, 4), TimelineTrackKind::screen);
    timeline.append(test::screenClip(6, 0.005), TimelineTrackKind::screen); // too short to count
    timeline.append(test::screenClip(0, 20), TimelineTrackKind::audio);
    // The first clip ends at 4, which wins over the 7.5 passed in. Counting the short clip would
    // give 6.005, and counting the audio 20.
    EXPECT_DOUBLE_EQ(editorTimelineDuration(timeline, 7.5), 4.0);
    EXPECT_EQ(currentScreenTrackClips(timeline).size(), 1u);
}

} // namespace
} // namespace frambolt
