/*
 * Checks how caption text is split into words and how those words are timed. Ranges count UTF-16
 * units in the text, and word times count seconds from the annotation's start, whereas the queries
 * take timeline times. Timings come from the annotation if it stores them and are otherwise spread
 * evenly over its duration. From them follow the active word, the opacity of each word and the
 * state part of a cache key. The last tests cover timing lists from outside: cleaning, JSON text
 * and generated captions fitted into a clip.
 */
#include "render/text/text_word_timing.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Stores no word timings, so tests that need gaps between words have to add their own.
ZelAnnotation wordByWordCaption(const QString& text, double start, double duration)
{
    ZelAnnotation a;
    a.toolRawValue = QStringLiteral("text");
    a.roleRawValue = QStringLiteral("caption");
    a.geometry = ZelAnnotationGeometry::text({0.5, 0.9}, text);
    a.lineWidth = 4;
    a.startTime = start;
    a.duration = duration;
    a.animationTimingRawValue = QStringLiteral("wordByWord");
    return a;
}

TEST(WordTokens, RunsOfNonWhiteSpaceWithAttachedPunctuation)
{
    const auto tokens = wordTokens(QStringLiteral("  hello,   world!  "));
    ASSERT_EQ(tokens->size(), 2u);
    // A range is a start and a length: "hello," begins after two spaces and is 6 long, ending at
    // 8. Three more spaces put "world!" at 11.
    EXPECT_EQ((*tokens)[0], (TextWordToken{QStringLiteral("hello,"), {2, 6}}));
    EXPECT_EQ((*tokens)[1], (TextWordToken{QStringLiteral("world!"), {11, 6}}));
    EXPECT_TRUE(wordTokens(QString())->empty());
    // The same text gives the very same cached tokens.
    EXPECT_EQ(wordTokens(QStringLiteral("  hello,   world!  ")), tokens);
}

TEST(WordTokens, StartAnimationRanges)
{
    EXPECT_TRUE(textStartAnimationCharacterRanges(TextStartAnimationMode::all, "a b").empty());
    // The space at position 1 gets no unit of its own, so the second unit starts at 2.
    EXPECT_EQ(textStartAnimationCharacterRanges(TextStartAnimationMode::letterByLetter, "a b"),
              (std::vector<TextRange>{{0, 1}, {2, 1}}));
    // A letter with a combining mark is one unit.
    EXPECT_EQ(textStartAnimationCharacterRanges(TextStartAnimationMode::letterByLetter,
                                                QStringLiteral("e\u0301x")),
              (std::vector<TextRange>{{0, 2}, {2, 1}}));
    EXPECT_EQ(textStartAnimationCharacterRanges(TextStartAnimationMode::wordByWord, " ab  c"),
              (std::vector<TextRange>{{1, 2}, {5, 1}}));
}

TEST(WordTiming, FallbackTimingsDriveTheActiveWordAndOpacities)
{
    const ZelAnnotation a = wordByWordCaption(QStringLiteral("one two three four"), 10, 2);
    const auto timings = resolvedWordAnimationTimings(a, "one two three four");
    ASSERT_EQ(timings.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The times are local to the annotation: the first word starts at 0, not at 10.
        EXPECT_DOUBLE_EQ(timings[i].startSeconds, 0.5 * i);
        EXPECT_DOUBLE_EQ(*timings[i].endSeconds, 0.5 * (i + 1));
    }
    // Timeline time 11.2 is local time 1.2, inside the third word's 1.0 to 1.5. Spoken words and
    // the active one have full opacity, and the word still to come has 0.7.
    EXPECT_EQ(activeWordTokenIndex(a, "one two three four", 11.2), 2);
    EXPECT_EQ(wordOpacityValues(a, "one two three four", 11.2),
              (std::vector<double>{1, 1, 1, 0.7}));
    // No time: no active word; not word-by-word: nothing at all.
    EXPECT_FALSE(activeWordTokenIndex(a, "one two three four", std::nullopt));
    ZelAnnotation eased = a;
    eased.animationTimingRawValue = QStringLiteral("easeIn");
    EXPECT_FALSE(activeWordTokenIndex(eased, "one two three four", 11.2));
    EXPECT_FALSE(wordOpacityValues(eased, "one two three four", 11.2));
    EXPECT_TRUE(fallbackWordAnimationTimings(a, QString()).empty());
}

TEST(WordTiming, GapsBeforeAndAfterWords)
{
    ZelAnnotation a = wordByWordCaption(QStringLiteral("alpha beta"), 0, 3);
    // The words leave gaps before 0.5, between 1.0 and 1.5, and after 2.0. Each gap behaves
    // differently below.
    a.wordAnimationTimings =
        std::vector<CaptionWordTiming>{{" alpha ", 0.5, 1.0}, {"beta", 1.5, 2.0}};
    const QString text = QStringLiteral("alpha beta");
    EXPECT_FALSE(activeWordTokenIndex(a, text, 0.2));
    // The promotion applies just before the first word. In the gap between two words it is off,
    // although no word is active there either.
    EXPECT_TRUE(shouldPromoteMinimumVisibleCharacter(a, text, 0.2));
    EXPECT_EQ(activeWordTokenIndex(a, text, 0.7), 0);
    EXPECT_FALSE(activeWordTokenIndex(a, text, 1.2)); // between the words
    EXPECT_FALSE(shouldPromoteMinimumVisibleCharacter(a, text, 1.2));
    EXPECT_EQ(activeWordTokenIndex(a, text, 2.9), 1); // the last word stays
    // The key holds the timings with three decimals and the opacities with two, but not the time.
    // Frames with equal opacities therefore share it. At 1.2 the first word is spoken and the
    // second has not begun.
    EXPECT_EQ(wordAnimationCacheStateKey(a, text, 1.2),
              QStringLiteral("word-animation:0.500:1.000,1.500:2.000#1.00,0.70"));

    // Without a start time every timeline time is local time 0.
    a.startTime.reset();
    // Local time 0 is before the first word at 0.5, so no word is active and both stay at the
    // waiting opacity.
    EXPECT_EQ(activeWordTokenIndex(a, text, 100), std::nullopt);
    EXPECT_EQ(wordOpacityValues(a, text, 100), (std::vector<double>{0.7, 0.7}));
}

TEST(WordTiming, NormalisingCleansAndOrders)
{
    const auto normalized = normalizedWordAnimationTimings({{"b", 1.0, 0.5},
                                                            {"  ", 0.2, std::nullopt},
                                                            {"a", 0.0, std::nullopt},
                                                            {"c", 1.00005, 2.0}});
    // The blank word is dropped and the rest are ordered by start time. "b" would end at 0.5,
    // before its start, so its end is raised to 1.0, while the absent end of "a" stays absent. "c"
    // starts just 0.00005 after "b" and still keeps its own entry.
    ASSERT_EQ(normalized.size(), 3u);
    EXPECT_EQ(normalized[0], (CaptionWordTiming{"a", 0.0, std::nullopt}));
    EXPECT_EQ(normalized[1], (CaptionWordTiming{"b", 1.0, 1.0}));
    EXPECT_EQ(normalized[2].word, QStringLiteral("c"));
}

TEST(WordTiming, JsonDraftsOfTheInspector)
{
    // The result has two layers: the outer one tells whether the draft could be read, and the
    // inner one is empty when it holds no timings. An empty list is thus a valid draft and not an
    // error.
    EXPECT_EQ(parsedWordTimingJSONDraft(QStringLiteral("  \n[]\n ")).value(), std::nullopt);
    EXPECT_EQ(parsedWordTimingJSONDraft(QStringLiteral("{")).error(),
              QStringLiteral("Invalid word timing JSON."));
    const auto parsed = parsedWordTimingJSONDraft(QStringLiteral(
        R"([{"word":"b","startSeconds":1},{"word":"a","startSeconds":0,"endSeconds":0.5}])"));
    ASSERT_TRUE(parsed && *parsed);
    // The entries come back ordered by start time, whatever their order in the draft.
    EXPECT_EQ((**parsed)[0].word, QStringLiteral("a"));
    // Keys are written in alphabetical order, whole numbers keep one decimal, and an absent end is
    // left out instead of being written as null.
    EXPECT_EQ(encodedWordAnimationJSONString(**parsed),
              QStringLiteral("[\n  {\n    \"endSeconds\": 0.5,\n    \"startSeconds\": 0.0,\n"
                             "    \"word\": \"a\"\n  },\n  {\n    \"startSeconds\": 1.0,\n"
                             "    \"word\": \"b\"\n  }\n]"));
}

TEST(WordTiming, GeneratedCaptionsFitTheirClip)
{
    auto caption = [](double start, double duration) {
        ZelAnnotation a = wordByWordCaption(QStringLiteral("w"), start, duration);
        // Clears the timing mode set by the helper, so that a word by word mode in the result must
        // come from the function under test.
        a.animationTimingRawValue.reset();
        return a;
    };
    ZelAnnotation first = caption(0, 2);
    first.wordAnimationTimings = std::vector<CaptionWordTiming>{{"a", 0.2, 0.8}, {"b", 1.5, 1.9}};
    const auto fitted = normalizedGeneratedCaptionAnnotations(
        {caption(1, 2), first, caption(2.98, 1.02), caption(3.5, 1)}, 0, 3);
    // The captions are sorted by start, and the one at 3.5 is dropped because the clip ends at 3.
    ASSERT_EQ(fitted.size(), 3u);
    // An overlapping caption ends where the next one starts, so the first is cut from 2 to 1. The
    // third would have just 0.02 seconds left before the clip ends. It is moved forward to 2.95 to
    // last 0.05, and the second one ends there as well.
    const double expected[][2] = {{0, 1}, {1, 2.95}, {2.95, 3.0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(*fitted[i].startTime, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(*fitted[i].startTime + *fitted[i].duration, expected[i][1], 1e-9) << i;
    }
    // The first caption keeps the word that starts inside it and becomes word by word.
    ASSERT_TRUE(fitted[0].wordAnimationTimings);
    // "b" starts at 1.5, after the shortened caption's end at 1, and is removed.
    EXPECT_EQ(*fitted[0].wordAnimationTimings, (std::vector<CaptionWordTiming>{{"a", 0.2, 0.8}}));
    EXPECT_EQ(fitted[0].animationTimingRawValue, QStringLiteral("wordByWord"));
    EXPECT_FALSE(fitted[1].wordAnimationTimings);
}

} // namespace
} // namespace frambolt
