/*
 * Checks how annotations and captions follow their content when a clip's source is trimmed or the
 * clip is moved. A time t maps to newStart + (t - oldStart) - (newOffset - oldOffset) / rate, and
 * the result is then cut to the new clip. Captions also have their word timings and text cut to
 * the words that remain. The tests build up from the word and text helpers to a single annotation,
 * then to the annotations of one segment, and finally to captions spread over several segments of
 * a project.
 */
#include "editor/editing_context/caption_retiming.h"

#include "editor/model/captions/caption_word_trim.h"
#include "editor/support/timeline_editing_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::captionAnnotation;
using test::clipOf;
using test::screenClip;
using test::textAnnotation;

// Start and end count in seconds from the start of the caption, not of the timeline. An empty end
// stands for a word with no known length.
CaptionWordTiming word(const char* text, double start, std::optional<double> end)
{
    return {QString::fromUtf8(text), start, end};
}

// Raising the source offset between two such clips models a cut from the front, while the timeline
// start can stay the same.
TimelineClip clipAt(double start, double duration, double sourceOffset)
{
    TimelineClip clip = screenClip(start, duration);
    clip.sourceStartOffset = sourceOffset;
    return clip;
}

TEST(TrimmedCaptionWordTimings, KeepsWordsInTheRangeRebasedAndCountsCleanedPositions)
{
    // Blank words are dropped before the indices are counted.
    const std::vector<CaptionWordTiming> words = {word("w1", 0, 0.5), word("  ", 0.4, 0.45),
                                                  word("w2", 0.5, 1.2), word("w3", 1.2, 2.0)};
    // The caption starts at 9 and the range 10 to 11 is kept. "w2" runs from 9.5 to 10.2, so it is
    // cut at the front and becomes 0 to 0.2; "w3" runs from 10.2 to 11 and becomes 0.2 to 1.0.
    // "w1" ends at 9.5 and falls out.
    const auto trimmed = trimmedCaptionWordAnimationTimings(words, 9, 10, 11);
    ASSERT_EQ(trimmed.timings.size(), 2u);
    // Without the blank entry the words are numbered 0, 1 and 2. Counting it would give 2 and 3,
    // and the indices would no longer match the words of the caption text.
    EXPECT_EQ(trimmed.keptIndices, (std::vector<int>{1, 2}));
    EXPECT_NEAR(trimmed.timings[0].startSeconds, 0, 1e-9);
    EXPECT_NEAR(*trimmed.timings[0].endSeconds, 0.2, 1e-9);
    EXPECT_NEAR(trimmed.timings[1].startSeconds, 0.2, 1e-9);
    EXPECT_NEAR(*trimmed.timings[1].endSeconds, 1.0, 1e-9);
}

TEST(TrimmedCaptionWordTimings, ZeroLengthWordsCountByTheirStart)
{
    // Kept range 1…2 of a caption starting at 0.
    const struct {
        double start;
        // Both edges have a small tolerance. 0.99995 is just before the range and still kept,
        // while 1.99995 is just before its end and already dropped, so a word on a cut goes to the
        // part that starts there.
        bool kept;
    } cases[] = {{2.0, false}, {1.99995, false}, {0.99995, true}, {1.5, true}, {0.9, false}};
    for (const auto& c : cases) {
        const auto trimmed =
            trimmedCaptionWordAnimationTimings({word("x", c.start, std::nullopt)}, 0, 1, 2);
        EXPECT_EQ(!trimmed.timings.empty(), c.kept) << c.start;
        if (c.kept) {
            // For 0.99995 plain rebasing would give -0.00005, so the start has to be held at 0.
            EXPECT_GE(trimmed.timings[0].startSeconds, 0);
        }
    }
}

TEST(TrimmedCaptionText, KeepsTheSpanOfTheKeptWordsOrNothing)
{
    const QString text = QStringLiteral("one two\nthree four five six");
    // The last argument is the number of words the timings have. It must equal the word count of
    // the text, or the indices could point at the wrong words.
    EXPECT_EQ(trimmedCaptionText(text, {2, 3, 4}, 6), QStringLiteral("three four five"));
    // The line break between kept words survives, because the result is a span of the original
    // text and not the words joined again.
    EXPECT_EQ(trimmedCaptionText(text, {1, 2, 3}, 6), QStringLiteral("two\nthree four"));
    EXPECT_EQ(trimmedCaptionText(text, {1}, 7), std::nullopt); // word counts differ
    EXPECT_EQ(trimmedCaptionText(text, {}, 6), std::nullopt);
    // Six words have the indices 0 to 5, so 6 is out of range and gives nothing.
    EXPECT_EQ(trimmedCaptionText(text, {6}, 6), std::nullopt);
}

TEST(RetimedAnnotation, WorkedExampleOfAFrontTrim)
{
    const TimelineClip before = clipAt(10, 5, 2);
    const TimelineClip after = clipAt(10, 3, 4);
    const EditorAnnotation original =
        captionAnnotation(11, 2, QStringLiteral("alpha beta gamma"),
                          {word("alpha", 0, 0.5), word("beta", 0.5, 1.2), word("gamma", 1.2, 2.0)});
    // The offset grows by 2 at rate 1, so the caption at 11 to 13 moves to 9 to 11. The clip
    // starts at 10, which leaves 10 to 11 and cuts away "alpha".
    const auto moved = retimedAnnotation(original, before, after, 1);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->id, original.id);
    EXPECT_NEAR(*moved->startTime, 10, 1e-9);
    EXPECT_NEAR(*moved->duration, 1, 1e-9);
    // Asserted before the indexing below, which would read past the end if fewer words were kept.
    ASSERT_EQ(moved->wordAnimationTimings->size(), 2u);
    EXPECT_NEAR(*(*moved->wordAnimationTimings)[0].endSeconds, 0.2, 1e-9);
    EXPECT_NEAR((*moved->wordAnimationTimings)[1].startSeconds, 0.2, 1e-9);
    EXPECT_EQ(moved->geometry.asText()->value, QStringLiteral("beta gamma"));
    // The caption keeps its word-by-word mode, since it still has timings to play.
    EXPECT_EQ(moved->animationTimingRawValue, kWordByWordTiming);
}

TEST(RetimedAnnotation, SpansFollowTheContentOfTheClip)
{
    const TimelineClip clip = clipAt(0, 3, 0);
    TimelineClip frontTrimmed = clipAt(0, 2, 2); // rate 2: 2 s of source is 1 s on the timeline
    const struct {
        const char* what;
        TimelineClip before, after;
        double rate;
        std::optional<double> start, duration;
        std::optional<std::pair<double, double>> expected;
    } cases[] = {
        {"moved clip", clip, clipAt(5, 3, 0), 1, 1, 1, {{6, 1}}},
        {"past the new end", clip, clipAt(0, 1, 0), 1, 2, 1, std::nullopt},
        {"near the end", clip, clip, 1, 2.98, 1.02, {{2.95, 0.05}}},
        {"rate 2 front trim, first second", clip, frontTrimmed, 2, 0.2, 0.5, std::nullopt},
        {"rate 2 front trim, straddling", clip, frontTrimmed, 2, 0.5, 1.0, {{0, 0.5}}},
        {"rate 0 counts as 0.0001", clip, clipAt(0, 3, 0.0001), 0, 1, 1, {{0, 1}}},
        {"unset span covers the clip",
         clip,
         clipAt(0, 2, 1),
         1,
         std::nullopt,
         std::nullopt,
         {{0, 2}}},
    };
    for (const auto& c : cases) {
        EditorAnnotation annotation = textAnnotation(0, 1);
        // Assigned after construction so that a case can leave them unset, which makes the
        // annotation span its whole clip.
        annotation.startTime = c.start;
        annotation.duration = c.duration;
        const auto moved = retimedAnnotation(annotation, c.before, c.after, c.rate);
        // A removed annotation is an empty result, so its presence has to match before the times
        // can be compared.
        ASSERT_EQ(moved.has_value(), c.expected.has_value()) << c.what;
        if (!moved)
            continue;
        EXPECT_NEAR(*moved->startTime, c.expected->first, 1e-6) << c.what;
        EXPECT_NEAR(*moved->duration, c.expected->second, 1e-6) << c.what;
    }
}

TEST(RetimedAnnotation, ACaptionWhoseWordsAllFellOutIsRemoved)
{
    const TimelineClip before = clipAt(0, 5, 0);
    const TimelineClip after = clipAt(0, 3, 2);
    // 1.7…2.3 s moves to −0.3…0.3 and still overlaps by 0.3 s, but its one word is gone.
    const EditorAnnotation spoken =
        captionAnnotation(1.7, 0.6, QStringLiteral("gone"), {word("gone", 0, 0.25)});
    // The word ends 0.25 s into the caption, so it moves to -0.3 to -0.05, wholly before the clip.
    // The caption is removed instead of staying on screen without words.
    EXPECT_FALSE(retimedAnnotation(spoken, before, after, 1));
}

TEST(ShiftingScreenOwnedAnnotations, OnlyWhatBelongsToTheSegmentMoves)
{
    const TimelineClip before = clipAt(0, 10, 0);
    const TimelineClip after = clipAt(0, 8, 2);
    const QUuid other = QUuid::createUuid();
    EditorAnnotation own = textAnnotation(4, 1);
    // Its last argument ties the caption to another clip, whose source was not trimmed, so it has
    // to stay in time with that clip.
    EditorAnnotation foreignCaption =
        captionAnnotation(4, 1, QStringLiteral("x"), {word("x", 0, 0.5)}, other);
    EditorAnnotation ownCaption =
        captionAnnotation(6, 1, QStringLiteral("y"), {word("y", 0, 0.5)}, before.id);
    const auto shifted = shiftingScreenOwnedAnnotationsAfterSourceTrim(
        {ownCaption, foreignCaption, own}, before.id, before, after, 1);
    ASSERT_EQ(shifted.size(), 3u);
    const auto startOf = [&](const QUuid& id) {
        return *std::ranges::find(shifted, id, &EditorAnnotation::id)->startTime;
    };
    // The trim takes 2 s from the front: the text goes from 4 to 2 and the own caption from 6 to
    // 4, while the foreign caption stays at 4.
    EXPECT_NEAR(startOf(own.id), 2, 1e-9);
    EXPECT_NEAR(startOf(ownCaption.id), 4, 1e-9);
    EXPECT_NEAR(startOf(foreignCaption.id), 4, 1e-9);
}

class CaptionShiftTest : public test::TimelineEditingFixture {};

TEST_F(CaptionShiftTest, CaptionsOfTheTrimmedClipFollowInEverySegmentAndOthersStayUntouched)
{
    const QUuid cameraID = QUuid::createUuid();
    TimelineClip first = screenClip(0, 10);
    TimelineClip second = screenClip(10, 10);
    TimelineClip third = screenClip(20, 10);
    const EditorAnnotation live = captionAnnotation(2, 2, QStringLiteral("a b"),
                                                    {word("a", 0, 1), word("b", 1, 2)}, cameraID);
    const EditorAnnotation stored = captionAnnotation(12, 2, QStringLiteral("c d"),
                                                      {word("c", 0, 1), word("d", 1, 2)}, cameraID);
    // A tool name that cannot be read back into an annotation. Such a record has to pass through
    // the rewrite of its segment unchanged.
    ZelAnnotation unreadable = serializeAnnotation(textAnnotation(13, 1));
    unreadable.toolRawValue = QStringLiteral("hologram");
    second.editorState = lookWith({stored});
    second.editorState->annotations.push_back(unreadable);
    third.editorState = lookWith({textAnnotation(22, 1)});
    screenTrack() = {first, second, third};
    // The first segment is the active owner, so its captions live in the editor's list. Those of
    // the second are stored in the clip's own look.
    own(first, {live});

    TimelineClip cameraBefore = clipAt(0, 30, 0);
    cameraBefore.id = cameraID;
    TimelineClip cameraAfter = cameraBefore;
    cameraAfter.sourceStartOffset = 1; // 1 s cut from the front, start kept
    cameraAfter.duration = 29;

    // The shift writes stored looks into this copy, while the live captions come back in the
    // result for the caller to apply.
    TimelineProject project = state.editorTimeline;
    const auto result = shiftCaptionAnnotationsAfterSourceTrim(context, project, cameraID,
                                                               cameraBefore, cameraAfter, 1);
    ASSERT_TRUE(result.didUpdate);
    ASSERT_TRUE(result.activeOwnerAnnotations);
    // One second is cut from the front of the camera clip and its start stays at 0, so the live
    // caption moves from 2 to 1 and the stored one below from 12 to 11.
    EXPECT_NEAR(*(*result.activeOwnerAnnotations)[0].startTime, 1, 1e-9);
    const auto& secondStored = project.tracks[0].clips[1].editorState->annotations;
    ASSERT_EQ(secondStored.size(), 2u);
    EXPECT_NEAR(*secondStored[0].startTime, 11, 1e-9);
    EXPECT_EQ(secondStored[1], unreadable);
    EXPECT_EQ(project.tracks[0].clips[2], third); // no caption of that clip: not rewritten

    // Nothing of that clip anywhere: no change reported.
    TimelineProject untouched = state.editorTimeline;
    // A fresh id matches no caption, although the clips passed along do describe a real trim.
    const auto none = shiftCaptionAnnotationsAfterSourceTrim(
        context, untouched, QUuid::createUuid(), cameraBefore, cameraAfter, 1);
    EXPECT_FALSE(none.didUpdate);
    EXPECT_FALSE(none.activeOwnerAnnotations);
    EXPECT_EQ(untouched, state.editorTimeline);
}

} // namespace
} // namespace frambolt
