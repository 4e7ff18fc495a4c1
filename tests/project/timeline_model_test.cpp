/*
 * Checks how timeline projects, tracks and clips are built, read from JSON, written back, compared
 * and hashed, and how a clip maps its own time onto zoom keyframe time. Clips come from two
 * helpers: one decodes a fixed JSON record with extra members spliced in, the other builds a clip
 * in memory with a fresh id. The tests share no state. Reading is where values get repaired or
 * refused, so those tests go through the decoder, while append and time mapping work on clips made
 * in memory.
 */
#include "project/timeline_model.h"

#include "zel_project_test_support.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace frambolt {
namespace {

// Splices extra in before the closing brace, so it must be empty or start with a comma, and the
// text has to parse for the decoder to be reached. With extra empty the record holds five members,
// which is enough for a valid clip.
std::expected<TimelineClip, JsonCodecError> decodeClip(const std::string& extra)
{
    return decodeJsonValue<TimelineClip>(Json::parse(
        R"({"id": "00000000-0000-4000-8000-0000000000A1", "name": "a.mov",
            "sourceURL": "file:///tmp/a.mov", "startTime": 1, "duration": 2)" +
        extra + "}"));
}

// Each call draws a new random id, so two clips made with the same name still differ. A test that
// needs clips alike but for one field copies one instead of calling this twice.
TimelineClip clipNamed(const char* name)
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.name = QString::fromLatin1(name);
    clip.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/a.mov"));
    clip.duration = 1;
    return clip;
}

std::vector<TimelineTrackKind> kindsOf(const TimelineProject& timeline)
{
    std::vector<TimelineTrackKind> kinds;
    for (const auto& track : timeline.tracks)
        kinds.push_back(track.kind);
    return kinds;
}

TEST(TimelineModel, EmptyTimelineHasFiveFreshTracksInKindOrder)
{
    const TimelineProject a = TimelineProject::empty(QString());
    const TimelineProject b = TimelineProject::empty(QString());
    EXPECT_TRUE(a.name.isEmpty());
    EXPECT_EQ(kindsOf(a), std::vector<TimelineTrackKind>(allTimelineTrackKinds.begin(),
                                                         allTimelineTrackKinds.end()));
    // A set drops duplicates, so 2 project ids plus 2 × 5 track ids reach 12 only if none is
    // shared, within one project or between the two.
    std::set<QUuid> ids{a.id, b.id};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(a.tracks[i].clips.empty());
        ids.insert(a.tracks[i].id);
        ids.insert(b.tracks[i].id);
    }
    EXPECT_EQ(ids.size(), 12u);
}

TEST(TimelineModel, AppendGoesToTheFirstTrackOfTheKindOnly)
{
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("t"));
    // Puts a second screen track at index 5, behind the five default ones, so the appends have two
    // candidates and must pick index 0.
    timeline.tracks.push_back({QUuid::createUuid(), TimelineTrackKind::screen, {}});
    TimelineClip late = clipNamed("late");
    late.startTime = 5;
    TimelineClip early = clipNamed("early");
    early.startTime = 1;
    timeline.append(late, TimelineTrackKind::screen);
    timeline.append(early, TimelineTrackKind::screen);
    ASSERT_EQ(timeline.tracks[0].clips.size(), 2u);
    EXPECT_EQ(timeline.tracks[0].clips[1], early); // appended last, not sorted
    EXPECT_TRUE(timeline.tracks[5].clips.empty());

    // No track of the kind: nothing changes and no track is added.
    TimelineProject partial = timeline;
    // Keeping two tracks, neither of them audio, leaves the append below without a target.
    partial.tracks = {timeline.tracks[1], timeline.tracks[0]};
    const TimelineProject before = partial;
    partial.append(clipNamed("x"), TimelineTrackKind::audio);
    EXPECT_EQ(partial, before);
}

TEST(TimelineModel, MinimalClipReadsDefaultsAndWritesFiveMoreKeys)
{
    auto clip = decodeClip("");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sourceStartOffset, 0);
    EXPECT_EQ(clip->zoomPlaybackRate, 1);
    EXPECT_EQ(clip->audioVolume, 1);
    EXPECT_FALSE(clip->isMuted || clip->isHidden);
    EXPECT_FALSE(clip->appliedAudioSourceURL || clip->appliedAudioSourceStartOffset ||
                 clip->linkedClipID || clip->zoomReferenceStartOffset ||
                 clip->zoomReferenceDuration || clip->editorState || clip->audioProcessingMetadata);
    const Json written = toJson(*clip);
    // Unset optionals must be left out, not written as null: the five members read plus the five
    // defaulted ones give ten keys.
    std::set<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.insert(it.key());
    EXPECT_EQ(keys, (std::set<std::string>{"id", "name", "sourceURL", "startTime", "duration",
                                           "sourceStartOffset", "zoomPlaybackRate", "audioVolume",
                                           "isMuted", "isHidden"}));
}

TEST(TimelineModel, RepairsOnRead)
{
    // The member pointer lets one loop check different fields. The rate is held to 0.5 to 8, so
    // 0.1 reads as 0.5 and 12 as 8; volume is held to 0 to 1, and the source offset to 0 or more.
    // startTime and duration pass through as stored, even when they are -3 or 0.
    const struct {
        std::string extra;
        double TimelineClip::*field;
        double expected;
    } cases[] = {
        {R"(, "zoomPlaybackRate": 0.1)", &TimelineClip::zoomPlaybackRate, 0.5},
        {R"(, "zoomPlaybackRate": 12)", &TimelineClip::zoomPlaybackRate, 8},
        {R"(, "zoomPlaybackRate": 8)", &TimelineClip::zoomPlaybackRate, 8},
        {R"(, "audioVolume": 1.5)", &TimelineClip::audioVolume, 1},
        {R"(, "audioVolume": -0.2)", &TimelineClip::audioVolume, 0},
        {R"(, "sourceStartOffset": -3)", &TimelineClip::sourceStartOffset, 0},
        {R"(, "startTime": -3)", &TimelineClip::startTime, -3}, // left for the validator
        {R"(, "duration": 0)", &TimelineClip::duration, 0},
    };
    for (const auto& c : cases) {
        // Later duplicate keys win in the parser, so the extra member overrides the base.
        auto clip = decodeClip(c.extra);
        ASSERT_TRUE(clip) << c.extra;
        EXPECT_EQ((*clip).*(c.field), c.expected) << c.extra;
    }
    auto optionals = decodeClip(R"(, "zoomReferenceDuration": 0.01,
        "zoomReferenceStartOffset": -1, "appliedAudioSourceStartOffset": -2)");
    ASSERT_TRUE(optionals);
    // Optional fields are repaired too once present: a reference length below 0.05 rises to 0.05,
    // and negative offsets become 0, not unset.
    EXPECT_EQ(optionals->zoomReferenceDuration, 0.05);
    EXPECT_EQ(optionals->zoomReferenceStartOffset, 0.0);
    EXPECT_EQ(optionals->appliedAudioSourceStartOffset, 0.0);

    // Writing puts out values as held; the next read repairs them.
    TimelineClip held = *decodeClip("");
    held.zoomPlaybackRate = 20;
    EXPECT_EQ(toJson(held)["zoomPlaybackRate"], 20.0);
    EXPECT_EQ(decodeJsonValue<TimelineClip>(toJson(held))->zoomPlaybackRate, 8);
}

TEST(TimelineModel, BadRecordsFailToRead)
{
    // Unlike an out-of-range number, a wrong type, a malformed id or an incomplete nested record
    // fails the whole clip. No conversion is tried: the string "0" is not a number here and 1 is
    // not a boolean.
    const char* badClips[] = {
        R"(, "startTime": "0")",
        R"(, "isMuted": 1)",
        R"(, "linkedClipID": "nope")",
        R"(, "audioProcessingMetadata": {"originalSourceURL": "file:///tmp/a.wav"})",
        R"(, "audioProcessingMetadata": {"processorRawValue": "x", "processedAt": "today"})",
        R"(, "editorState": {"canvasRatioRawValue": "16:9"})",
    };
    for (const char* extra : badClips)
        EXPECT_FALSE(decodeClip(extra)) << extra;
    // Built without decodeClip because that base already holds a duration, the member left out
    // here.
    EXPECT_FALSE(
        decodeJsonValue<TimelineClip>(Json::parse(R"({"id": "00000000-0000-4000-8000-0000000000A1",
        "name": "a", "sourceURL": "file:///tmp/a.mov", "startTime": 0})")));
    // Kind names are matched by exact text: a capital letter, an unknown name and an empty name
    // each fail the track.
    for (const char* kind : {"Screen", "subtitle", ""}) {
        EXPECT_FALSE(decodeJsonValue<TimelineTrack>(
            Json::parse(std::string(R"({"id": "00000000-0000-4000-8000-000000000001", "kind": ")") +
                        kind + R"(", "clips": []})")))
            << kind;
    }
}

TEST(TimelineModel, EditorStateTakesPartInEqualityButNotInTheHash)
{
    auto state = decodeJsonValue<ZelEditorState>(Json::parse(test::minimalEditorStateJson()));
    ASSERT_TRUE(state);
    TimelineClip a = clipNamed("a");
    // Copying keeps the id and the other fields, so the editor state is the sole difference.
    TimelineClip b = a;
    b.editorState = *state;
    EXPECT_NE(a, b);
    // Equal hashes for unequal clips are allowed; equal clips with different hashes would break
    // hashed containers. The set below therefore meets a collision and must rely on equality to
    // keep both.
    EXPECT_EQ(hashValue(a), hashValue(b));
    std::unordered_set<TimelineClip> set{a, b};
    EXPECT_EQ(set.size(), 2u);

    // Volume does feed the hash, 1 in a against 0.5 in c, and the difference has to carry up into
    // the equality and hash of a track that holds the clip.
    TimelineClip c = a;
    c.audioVolume = 0.5;
    EXPECT_NE(hashValue(a), hashValue(c));
    TimelineTrack track{QUuid::createUuid(), TimelineTrackKind::audio, {a}};
    TimelineTrack other = track;
    other.clips = {c};
    EXPECT_NE(track, other);
    EXPECT_NE(hashValue(track), hashValue(other));
}

TEST(TimelineModel, ZoomReferenceTimeMapsClipTimeOntoTheKeyframeTimeLine)
{
    TimelineClip clip = clipNamed("a");
    clip.duration = 10;
    clip.zoomPlaybackRate = 2;
    // Traced with rate 2: t = 3 gives 3 × 2 = 6, and t = 7 gives 14, cut to the duration of 10.
    // With start 2 and length 4, t = 0.5 gives 2 + 0.5 × 2 = 3. A start of 9 in a length of 4
    // drops to 4 − 0.05 = 3.95. A length of 0.01 becomes 0.05, which then caps 1 × 2.
    const struct {
        std::optional<double> start;
        std::optional<double> length;
        double t;
        double expected;
    } cases[] = {
        {std::nullopt, std::nullopt, 3, 6},  // rate applies
        {std::nullopt, std::nullopt, -1, 0}, // negative t counts as 0
        {std::nullopt, std::nullopt, 7, 10}, // capped at the clip duration
        {2, 4, 0.5, 3},                      // reference start and length
        {9, 4, 0, 3.95},                     // start kept below length − 0.05
        {std::nullopt, 0.01, 1, 0.05},       // length at least 0.05
    };
    for (const auto& c : cases) {
        // Both optionals are assigned on each pass, unset ones included, so nothing carries over
        // from the case before.
        clip.zoomReferenceStartOffset = c.start;
        clip.zoomReferenceDuration = c.length;
        EXPECT_DOUBLE_EQ(clip.zoomReferenceTime(c.t), c.expected) << c.t;
    }
}

} // namespace
} // namespace frambolt
