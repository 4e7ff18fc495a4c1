/*
 * Pins the rules behind AI captions with plain values, without opening an editor or contacting a
 * server. Timeline clips become audio descriptors, whose source seconds drive the token estimates;
 * transcript segments become timed and placed annotations. Further tests cover the usage texts,
 * the badge list and the snapshot comparison that tells whether a clip has changed. The media
 * paths are only compared as URLs, because the existence checks passed in answer true. Tests of
 * the transcript fixture go through its build method, which keeps the clip it used for later
 * comparison.
 */
#include "editor/captions/caption_audio_estimates.h"
#include "editor/captions/caption_generation_snapshot.h"
#include "editor/model/captions/preview_ai_task_list.h"
#include "editor/captions/transcript_captions.h"

#include "editor/support/timeline_editing_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::screenClip;

// Leaves the clip unlinked and without processing metadata, so it stands alone on the audio track
// until a test says otherwise.
TimelineClip audioClip(double start, double duration)
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/voice.m4a"));
    clip.startTime = start;
    clip.duration = duration;
    return clip;
}

TEST(CaptionEstimates, TokensFollowTheSourceSecondsAndTheCleanupSwitches)
{
    // Caption: 4 per source second, at least 8. Clean-up with the default switches: 8.5 per
    // second, at least 12.
    const struct {
        // Row three separates the two inputs: 30 s at rate 2 is 60 s of source, so captions cost
        // 60 * 4 = 240, while clean-up counts the 30 timeline seconds, 30 * 8.5 = 255. The rows of
        // 1 s and 0 s land on the minimums.
        double duration;
        double rate;
        std::int64_t caption;
        std::int64_t cleanup;
    } cases[] = {{10, 1, 40, 85}, {1, 1, 8, 12}, {30, 2, 240, 255}, {0, 1, 8, 12}};
    for (const auto& c : cases) {
        TimelineProject timeline = TimelineProject::empty(QStringLiteral("T"));
        TimelineClip clip = screenClip(0, c.duration);
        // Set before the append, so the clip in the timeline and the one handed to the descriptor
        // carry the same rate.
        clip.zoomPlaybackRate = c.rate;
        timeline.append(clip, TimelineTrackKind::screen);
        const auto descriptor =
            captionAudioDescriptor(timeline, clip, [](const QUrl&) { return true; });
        EXPECT_EQ(captionGenerationEstimatedTokenSpend(descriptor), c.caption) << c.duration;
        EXPECT_EQ(cleanvoiceEstimatedTokenSpend(clip.duration, {}), c.cleanup) << c.duration;
    }
    // The switches are filled by position, so reordering the struct's fields changes what these
    // cases test.
    CleanvoiceEstimateSwitches all{true, true, true, true, true, true, true};
    EXPECT_EQ(cleanvoiceEstimatedTokenSpend(1, all), 12);   // ceil(11.75)
    // 10 * 11.75 is 117.5, so a fraction of a token counts as a whole one.
    EXPECT_EQ(cleanvoiceEstimatedTokenSpend(10, all), 118); // 11.75 per second
    CleanvoiceEstimateSwitches musicWithoutNoise{false, false, false, true, false, false, false};
    // With the other switches off 4.5 per second remains, and 10 s gives 45.
    EXPECT_EQ(cleanvoiceEstimatedTokenSpend(10, musicWithoutNoise), 45); // keep music adds nothing
}

TEST(CaptionEstimates, RateAndSourceLengthDependOnTheKindOfClip)
{
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("T"));
    TimelineClip screen = screenClip(0, 30);
    // The clamped rate also sets the source length: 30 s * 8 = 240 s, not 360.
    screen.zoomPlaybackRate = 12; // clamped to 8
    timeline.append(screen, TimelineTrackKind::screen);
    TimelineClip audio = audioClip(2, 30);
    audio.zoomPlaybackRate = 2; // a standalone audio clip plays at 1
    // The start offset is already in source seconds and passes through unscaled.
    audio.sourceStartOffset = 3;
    timeline.append(audio, TimelineTrackKind::audio);
    const auto exists = [](const QUrl&) { return true; };

    const auto s = captionAudioDescriptor(timeline, screen, exists);
    EXPECT_DOUBLE_EQ(s.playbackRate, 8);
    EXPECT_DOUBLE_EQ(s.sourceDuration, 240);
    const auto a = captionAudioDescriptor(timeline, audio, exists);
    EXPECT_DOUBLE_EQ(a.playbackRate, 1);
    EXPECT_DOUBLE_EQ(a.sourceDuration, 30);
    EXPECT_DOUBLE_EQ(a.sourceStartOffset, 3);
    // 30 s at the forced rate of 1 gives 30 * 4 = 120; the stored rate of 2 would have given 240.
    EXPECT_EQ(captionGenerationEstimatedTokenSpend(a), 120);
}

// A screen clip may be captioned from a linked clean-up result. The file and its offset then come
// from the audio clip, but the span to transcribe stays that of the screen clip.
TEST(CaptionEstimates, ACleanedAudioClipLendsItsFileButNotItsLengthToAScreenClip)
{
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("T"));
    TimelineClip screen = screenClip(0, 10);
    timeline.append(screen, TimelineTrackKind::screen);
    TimelineClip cleaned = audioClip(0, 6);
    cleaned.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/cleanvoice-take.m4a"));
    cleaned.sourceStartOffset = 0.5;
    // The link to the screen clip, together with the clean-up metadata below, marks this clip as
    // the cleaned sound of that segment.
    cleaned.linkedClipID = screen.id;
    cleaned.audioProcessingMetadata =
        TimelineClipAudioProcessingMetadata{QStringLiteral("cleanvoice")};
    timeline.append(cleaned, TimelineTrackKind::audio);
    const auto d = captionAudioDescriptor(timeline, screen, [](const QUrl&) { return true; });
    EXPECT_EQ(d.sourceURL, cleaned.sourceURL);
    EXPECT_DOUBLE_EQ(d.sourceStartOffset, 0.5);
    // 10 s is the screen clip's length at rate 1; the clean-up estimate below takes the 6 s of the
    // audio clip instead.
    EXPECT_DOUBLE_EQ(d.sourceDuration, 10);
    EXPECT_DOUBLE_EQ(
        cleanvoiceEstimatedDuration(timeline, screen, [](const QUrl&) { return true; }), 6);
}

TEST(CaptionCardTexts, DurationsAndTokenCounts)
{
    // Below a minute one decimal is kept, and negatives read as zero. Longer values are rounded
    // before they are split: 119.6 becomes 120 and so "2m 0s", never "1m 60s". Minutes don't roll
    // over into hours: 3725 = 62 * 60 + 5.
    const std::pair<double, const char*> durations[] = {
        {0, "0.0s"}, {-3, "0.0s"}, {59.94, "59.9s"}, {119.6, "2m 0s"}, {3725, "62m 5s"}};
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(formattedAudioDurationForAIUsage(seconds), QString::fromLatin1(text)) << seconds;
    EXPECT_EQ(approximateTokenSpendText(999), QStringLiteral("~999 tokens"));
    EXPECT_EQ(approximateTokenSpendText(1500), QStringLiteral("~1.5k tokens"));
    // A whole number of thousands or millions drops its decimal, so this isn't "~2.0M".
    EXPECT_EQ(approximateTokenSpendText(2000000), QStringLiteral("~2M tokens"));
}

TEST(PreviewAITaskList, OneBadgePerKindClipAndOwnerUpdatedInPlace)
{
    const QUuid camera = QUuid::createUuid(), a = QUuid::createUuid(), b = QUuid::createUuid();
    // The id is built from kind, clip and owner alone, so any caller can rebuild it to find a
    // badge again; a missing owner is spelled "none".
    EXPECT_EQ(previewAITaskID(PreviewAITaskKind::cleanAudio, camera, std::nullopt),
              QStringLiteral("Clean audio:") + uuidOrderString(camera) + QStringLiteral(":none"));
    std::vector<PreviewAITaskItem> items;
    for (const auto& [kind, owner] :
         std::vector<std::pair<PreviewAITaskKind, std::optional<QUuid>>>{
             {PreviewAITaskKind::captions, a},
             {PreviewAITaskKind::captions, b},
             {PreviewAITaskKind::cleanAudio, std::nullopt}}) {
        PreviewAITaskItem item;
        item.kind = kind;
        item.id = previewAITaskID(kind, camera, owner);
        items.push_back(item);
    }
    ASSERT_EQ(items.size(), 3u); // two owners and the clean-up: three badges
    // The copy keeps its id and changes only its state, which is what makes the upsert replace the
    // entry instead of adding a fourth.
    PreviewAITaskItem running = items[0];
    running.state = ai_task::Running{QDateTime::currentDateTime()};
    upsertPreviewAITask(items, running);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<ai_task::Running>(items[0].state)); // same place
    EXPECT_TRUE(removePreviewAITask(items, items[1].id));
    // The entry just removed was the one of owner b, so the id rebuilt from the same parts finds
    // nothing and the list stays as it is.
    EXPECT_FALSE(
        removePreviewAITask(items, previewAITaskID(PreviewAITaskKind::captions, camera, b)));
    EXPECT_EQ(items.size(), 2u);
    // Short estimates are raised to 8 s; longer ones pass unchanged.
    EXPECT_DOUBLE_EQ(estimatedPreviewAITaskDuration(3), 8);
    EXPECT_DOUBLE_EQ(estimatedPreviewAITaskDuration(90), 90);
}

TEST(CaptionGenerationSnapshot, TrimsMovesAndSpeedChangesNoLongerMatch)
{
    TimelineClip clip = screenClip(2, 10);
    const CaptionAudioDescriptor audio{clip.sourceURL, 0, 10, 1};
    // Stands for the state at the start of a run. Each case below changes one thing and compares
    // against it.
    const auto before = captionGenerationClipSnapshot(clip, clip.id, audio);
    EXPECT_TRUE(captionGenerationClipSnapshotsMatch(
        before, captionGenerationClipSnapshot(clip, clip.id, audio)));
    TimelineClip nudged = clip;
    nudged.startTime += 0.00005; // within the tolerance
    EXPECT_TRUE(captionGenerationClipSnapshotsMatch(
        before, captionGenerationClipSnapshot(nudged, clip.id, audio)));
    TimelineClip trimmed = clip;
    trimmed.duration = 9;
    EXPECT_FALSE(captionGenerationClipSnapshotsMatch(
        before, captionGenerationClipSnapshot(trimmed, clip.id, audio)));
    TimelineClip cleaned = clip;
    // Timing and descriptor are the same here; a changed applied audio file alone is enough to
    // break the match.
    cleaned.appliedAudioSourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/cleanvoice-a.m4a"));
    EXPECT_FALSE(captionGenerationClipSnapshotsMatch(
        before, captionGenerationClipSnapshot(cleaned, clip.id, audio)));
    // The clip is untouched and only the descriptor's playback rate differs, 2 instead of 1.
    EXPECT_FALSE(captionGenerationClipSnapshotsMatch(
        before, captionGenerationClipSnapshot(clip, clip.id, {clip.sourceURL, 0, 10, 2})));
}

// Turns segments into annotations with a chosen clip length, rate and style. Each build replaces
// the stored clip, so results have to be compared before the next call.
class TranscriptCaptions : public ::testing::Test {
protected:
    std::vector<EditorAnnotation> build(std::vector<GeminiCaptionSegment> segments,
                                        double clipDuration, double rate = 1,
                                        CaptionStyleSettings style = {})
    {
        TranscriptCaptionInputs inputs;
        // The clip starts at 10 s rather than 0, so a caption time left relative to the clip would
        // show up as an error.
        inputs.sourceClip = screenClip(10, clipDuration);
        inputs.playbackRate = rate;
        inputs.style = style;
        // Text is measured by the test's own function, which keeps the layout independent of a
        // font engine.
        inputs.layout.measureTextBox = test::measureTextBoxByLines;
        clip = inputs.sourceClip;
        return captionAnnotationsFromTranscript(segments, inputs);
    }
    // Times are seconds of the transcribed audio, before the playback rate is applied. Leaving out
    // the words gives a segment without word timing.
    static GeminiCaptionSegment segment(double start, double end,
                                        std::optional<std::vector<CaptionWordTiming>> words = {})
    {
        return {start, end, QStringLiteral("Hello there"), std::move(words)};
    }
    TimelineClip clip;
};

TEST_F(TranscriptCaptions, TimingTable)
{
    // Second row: the 1 s minimum shrinks to the clip's 0.5 s, the caption would run from 0.2 to
    // 0.7, and the cut at 0.5 leaves 0.3. Last row: only the start is moved to 0, the end stays at
    // 3, so the duration is 3 and not 4.
    const struct {
        double clipDuration, rate, segStart, segEnd;
        double start, duration; // relative to the clip
    } cases[] = {
        {10, 1, 2.0, 2.1, 2.0, 1.0},  // the minimum of 1 s
        {0.5, 1, 0.2, 0.3, 0.2, 0.3}, // the clip's length is the minimum, ended at its end
        {10, 2, 4, 6, 2, 1},          // audio seconds halved on the timeline
        {10, 1, -1, 3, 0, 3},         // a negative start begins at the clip's start
    };
    for (const auto& c : cases) {
        const auto captions = build({segment(c.segStart, c.segEnd)}, c.clipDuration, c.rate);
        ASSERT_EQ(captions.size(), 1u) << c.segStart;
        // Caption times are on the timeline: a start of 2.0 in the table is expected at 12.0.
        EXPECT_NEAR(*captions[0].startTime, clip.startTime + c.start, 1e-9) << c.segStart;
        EXPECT_NEAR(*captions[0].duration, c.duration, 1e-9) << c.segStart;
    }
    // Nothing left on a clip shorter than 0.05 s.
    EXPECT_TRUE(build({segment(0, 1)}, 0.01).empty());
}

TEST_F(TranscriptCaptions, WordsAreRebasedOntoTheCaptionAndAnimateWordByWord)
{
    const auto captions = build(
        {segment(4, 6,
                 std::vector<CaptionWordTiming>{{QStringLiteral("Hello"), 4.5, 5.0},
                                                {QStringLiteral("there"), 5.2, std::nullopt}})},
        10, 2);
    ASSERT_EQ(captions.size(), 1u);
    const EditorAnnotation& c = captions[0];
    EXPECT_EQ(c.animationTimingRawValue, QStringLiteral("wordByWord"));
    ASSERT_EQ(c.wordAnimationTimings->size(), 2u);
    // Word times count from the caption's start in timeline seconds: (4.5 - 4) / 2 = 0.25, and the
    // end is (5.0 - 4) / 2 = 0.5.
    EXPECT_NEAR((*c.wordAnimationTimings)[0].startSeconds, 0.25, 1e-9);
    EXPECT_NEAR(*(*c.wordAnimationTimings)[0].endSeconds, 0.5, 1e-9);
    EXPECT_FALSE((*c.wordAnimationTimings)[1].endSeconds); // a word without an end keeps none
    EXPECT_TRUE(c.isCaption());
    EXPECT_EQ(c.sourceClipID, clip.id);
    const auto* text = c.geometry.asText();
    ASSERT_TRUE(text);
    EXPECT_DOUBLE_EQ(text->point.x, 0.5);
    EXPECT_DOUBLE_EQ(text->point.y, 0.9725925925925926);

    const auto plain = build({segment(1, 2)}, 10);
    EXPECT_FALSE(plain[0].animationTimingRawValue);
    // Without words the list is present but empty, while the animation timing above stays unset.
    EXPECT_TRUE(plain[0].wordAnimationTimings->empty());
}

TEST_F(TranscriptCaptions, BoxWidthAndSharedBottomLineFollowTheStyle)
{
    CaptionStyleSettings fixed;
    fixed.fitsText = false;
    fixed.bottomMarginAnchor = TextBottomMarginAnchor::canvas;
    // Three captions, so that the loop can show one bottom line shared by them all.
    const auto captions = build({segment(0, 1), segment(2, 3), segment(5, 6)}, 10, 1, fixed);
    ASSERT_EQ(captions.size(), 3u);
    for (const EditorAnnotation& c : captions) {
        EXPECT_EQ(c.textBoxWidthNormalized, 0.78);
        ASSERT_TRUE(c.textBottomAnchorNormalized);
        EXPECT_DOUBLE_EQ(*c.textBottomAnchorNormalized, *captions[0].textBottomAnchorNormalized);
    }
    CaptionStyleSettings fitting;
    fitting.fitsText = true;
    fitting.bottomMarginAnchor = TextBottomMarginAnchor::layer;
    const auto layered = build({segment(0, 1)}, 10, 1, fitting);
    // A box that fits its text stores no width, and the layer anchor stores no shared bottom line;
    // both stay unset rather than zero.
    EXPECT_FALSE(layered[0].textBoxWidthNormalized);
    EXPECT_FALSE(layered[0].textBottomAnchorNormalized);
}

TEST(SharedCaptionBottomAnchor, TheFirstTextAnnotationDecidesWithinZeroToOne)
{
    CaptionLayout layout;
    auto anchored = [](std::optional<double> anchor) {
        EditorAnnotation a = test::textAnnotation(0, 1);
        a.textBottomAnchorNormalized = anchor;
        return a;
    };
    // The first anchor wins even when out of range: 1.3 is clamped to 1.0, and the valid 0.2
    // behind it isn't consulted.
    EXPECT_EQ(sharedCaptionBottomAnchorNormalized({anchored(1.3), anchored(0.2)}, layout), 1.0);
    EXPECT_EQ(sharedCaptionBottomAnchorNormalized({anchored(-0.2)}, layout), 0.0);
    EXPECT_EQ(sharedCaptionBottomAnchorNormalized({}, layout), std::nullopt);
    EditorAnnotation box = test::textAnnotation(0, 1);
    // Tool and geometry are both changed, so nothing about the annotation counts as text and its
    // anchor has no say.
    box.tool = EditorTool::rectangle;
    box.geometry = AnnotationGeometry::rect({0, 0, 1, 1});
    EXPECT_EQ(sharedCaptionBottomAnchorNormalized({box}, layout), std::nullopt);
}

} // namespace
} // namespace frambolt
