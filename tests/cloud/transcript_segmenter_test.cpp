/*
 * Feeds hand-written JSON replies through the decoder into the segmenter and checks the caption
 * segments that come out. A decoded reply goes to segmentedTranscript, which picks a timing
 * source, applies the dictionary and splits to a word limit. Splitting, gap closing and start
 * ordering are also called directly, with times too fine to arrange comfortably through JSON. The
 * tests share no state.
 */
#include "cloud/ai/transcription_reply.h"

#include <gtest/gtest.h>

#include <random>

namespace frambolt {
namespace {

namespace S = TranscriptSegmenter;

// A reply that fails to decode is recorded as a failure, yet the test runs on with an empty
// response, because ASSERT macros cannot be used in a function that returns a value.
OpenAITranscriptionResponse reply(const char* json)
{
    auto decoded = decodeTranscriptionResponse(nlohmann::json::parse(json));
    EXPECT_TRUE(decoded.has_value()) << (decoded ? "" : decoded.error().toStdString());
    return decoded.value_or(OpenAITranscriptionResponse{});
}

QStringList wordTexts(const GeminiCaptionSegment& segment)
{
    QStringList out;
    for (const auto& w : segment.words.value_or(std::vector<CaptionWordTiming>{}))
        out << w.word;
    return out;
}

TEST(TranscriptionReply, DecodesStrictly)
{
    struct Case {
        const char* json;
        bool ok;
    };
    // A missing or null top-level key counts as absent and unknown keys are ignored, but a key
    // that is present must have the right type. A segment's end has no default: leaving it out or
    // setting it to null rejects the whole reply.
    const std::vector<Case> cases{
        {R"({})", true},
        {R"({"language": null, "segments": null, "extra": [1]})", true},
        {R"({"segments": [{"start": 0, "end": 1, "text": "a"}]})", true},
        {R"({"segments": [{"start": 0, "text": "a"}]})", false}, // no end
        {R"({"segments": [{"start": 0, "end": null, "text": "a"}]})", false},
        {R"({"words": [{"word": 3, "start": 0, "end": 1}]})", false},
        {R"({"language": 7})", false},
        {R"({"segments": {}})", false},
        {R"([])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decodeTranscriptionResponse(nlohmann::json::parse(c.json)).has_value(), c.ok);
    }
}

TEST(TranscriptSegmenter, PicksTheTimingSource)
{
    // Top-level words without segments: one segment over all of them, punctuated by "text".
    auto segments = S::segmentedTranscript(
        reply(R"({"text": "Hello, world!", "words": [{"word": "world", "start": 0.6, "end": 1.0},
                  {"word": "hello", "start": 0.1, "end": 0.5}]})"),
        {}, 10);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].text, "Hello, world!");
    EXPECT_EQ(wordTexts(segments[0]), QStringList({"Hello,", "world!"}));
    EXPECT_DOUBLE_EQ(segments[0].startSeconds, 0.1);
    EXPECT_DOUBLE_EQ(segments[0].endSeconds, 1.0);

    // Segments only: their own words; one with neither words nor text is dropped; one
    // without words spreads its text by length (5, 3, 5 over 1.5 s).
    segments = S::segmentedTranscript(
        reply(R"({"segments": [{"start": 0, "end": 1.5, "text": "Hello big world"},
                  {"start": 2, "end": 3, "text": "  "},
                  {"start": 4, "end": 5, "text": "Yes.", "words": [{"word": "yes", "start": 3.5, "end": 6}]}]})"),
        {}, 10);
    ASSERT_EQ(segments.size(), 2u);
    ASSERT_EQ(segments[0].words->size(), 3u);
    // Spaces carry no weight: 13 letters share 1.5 s, so the first word ends at about 0.577 s and
    // the third starts after 8 letters, at about 0.923 s.
    EXPECT_NEAR(*(*segments[0].words)[0].endSeconds, 1.5 * 5 / 13, 1e-9);
    EXPECT_NEAR((*segments[0].words)[2].startSeconds, 1.5 * 8 / 13, 1e-9);
    EXPECT_DOUBLE_EQ(*(*segments[0].words)[2].endSeconds, 1.5);
    // The word is clamped into its segment and takes the text's casing.
    EXPECT_EQ((*segments[1].words)[0], (CaptionWordTiming{"Yes.", 4, 5}));

    EXPECT_TRUE(
        S::segmentedTranscript(reply(R"({"text": "x", "words": [], "segments": []})"), {}, 3)
            .empty());
}

TEST(TranscriptSegmenter, AssignsTopLevelWordsByMidpoint)
{
    // The midpoints are 0.4, 1.9 and 3.3. The first and last fall inside a segment; 1.9 lies in
    // the gap from 1 to 3, so that word is dropped and not pulled into a neighbour.
    const auto segments =
        S::segmentedTranscript(reply(R"({"segments": [{"start": 0, "end": 1, "text": "one"},
                                {"start": 3, "end": 4, "text": "three"}],
                  "words": [{"word": "one", "start": 0.2, "end": 0.6},
                            {"word": "lost", "start": 1.8, "end": 2.0},
                            {"word": "three", "start": 3.1, "end": 3.5}]})"),
                               {}, 10);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(wordTexts(segments[0]), QStringList({"one"}));
    EXPECT_EQ(wordTexts(segments[1]), QStringList({"three"}));
}

TEST(TranscriptSegmenter, SplitsToTheWordLimit)
{
    const auto segments = S::segmentedTranscript(
        reply(R"({"segments": [{"start": 0, "end": 7, "text": "a b c d e f g"}]})"), {}, 3);
    // Seven words at three to a segment give 3, 3 and 1; the remainder is not evened out.
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(wordTexts(segments[0]).size(), 3);
    EXPECT_EQ(wordTexts(segments[1]).size(), 3);
    EXPECT_EQ(wordTexts(segments[2]), QStringList({"g"}));
    EXPECT_EQ(segments[1].text, "d e f");
    EXPECT_LE(segments[2].endSeconds, 7.0);
    // A limit of 0 or below behaves as 1 in the client; the rule itself leaves them whole.
    EXPECT_EQ(S::splitCaptionSegments(segments, 0), segments);
}

TEST(TranscriptSegmenter, ClosesOnlyShortGaps)
{
    struct Case {
        double secondStart;
        double expectedFirstEnd;
    };
    // These are gaps of 0.2, 0.3 and 0.00005 s after a first end of 1.0. The first is short enough
    // to close, so the end moves to 1.2; the second is over the limit; the third is too small to
    // count as a gap.
    for (const Case c : {Case{1.2, 1.2}, Case{1.3, 1.0}, Case{1.00005, 1.0}}) {
        SCOPED_TRACE(c.secondStart);
        const std::vector<GeminiCaptionSegment> in{
            {0, 1.0, "first", std::vector<CaptionWordTiming>{{"first", 0, 1.0}}},
            {c.secondStart, c.secondStart + 1, "second",
             std::vector<CaptionWordTiming>{{"second", c.secondStart, c.secondStart + 1}}}};
        const auto out = S::closeShortCaptionGaps(in, S::maxContiguousCaptionGapSeconds);
        EXPECT_NEAR(out[0].endSeconds, c.expectedFirstEnd, 1e-12);
    }
    // A zero-length segment lasts 0.05 s.
    const auto out =
        S::closeShortCaptionGaps({{2, 2, "a", std::nullopt}, {5, 6, "b", std::nullopt}}, 0.25);
    EXPECT_NEAR(out[0].endSeconds, 2.05, 1e-12);
}

TEST(TranscriptSegmenter, AppliesTheDictionaryBeforeSplitting)
{
    // The dictionary corrects a near spelling and also joins two heard words into one, taking five
    // words to four, so it has to run before words are counted against the limit. The comma after
    // kubernetis survives the replacement.
    const auto segments =
        S::segmentedTranscript(reply(R"({"text": "we ship kubernetis, postgre sql",
                  "words": [{"word": "we", "start": 0, "end": 0.2},
                            {"word": "ship", "start": 0.2, "end": 0.4},
                            {"word": "kubernetis", "start": 0.4, "end": 0.9},
                            {"word": "postgre", "start": 1.0, "end": 1.4},
                            {"word": "sql", "start": 1.4, "end": 1.8}]})"),
                               "PostgreSQL, Kubernetes", 10);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(wordTexts(segments[0]), QStringList({"we", "ship", "Kubernetes,", "PostgreSQL"}));
    EXPECT_DOUBLE_EQ(*(*segments[0].words)[3].endSeconds, 1.8);
}

TEST(TranscriptSegmenter, StartOrderHonoursTheToleranceAndIsWellDefined)
{
    // Starts 0.00005 s apart tie: ends decide, then input order.
    std::vector<double> starts{0.00005, 0.0, 1.0};
    std::vector<double> ends{0.5, 0.6, 1.5};
    // Item 0 starts later than item 1 but within the tolerance, so its earlier end, 0.5 against
    // 0.6, puts it first.
    EXPECT_EQ(S::startOrder(starts, &ends), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(S::startOrder(starts, nullptr), (std::vector<std::size_t>{0, 1, 2}));
    starts = {0.3, 0.0};
    EXPECT_EQ(S::startOrder(starts, nullptr), (std::vector<std::size_t>{1, 0}));

    // A chain longer than the tolerance: nothing passes an item more than 0.0001 s earlier.
    starts = {0.00016, 0.00008, 0.0};
    ends = {0.1, 0.2, 0.3};
    const auto chain = S::startOrder(starts, &ends);
    const auto position = [&](std::size_t item) {
        return std::find(chain.begin(), chain.end(), item) - chain.begin();
    };
    EXPECT_LT(position(2), position(0));

    // Ten thousand items within 0.0001 s of each other, in shuffled order.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> within(0, 0.0001);
    starts.assign(10'000, 0);
    ends.assign(10'000, 0);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        starts[i] = 5 + within(random);
        // Fifty possible ends over ten thousand items make equal ends plentiful, so the
        // input-order rule is exercised too.
        ends[i] = double(random() % 50);
    }
    const auto order = S::startOrder(starts, &ends);
    ASSERT_EQ(order.size(), starts.size());
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        const std::size_t a = order[i], b = order[i + 1];
        ASSERT_TRUE(ends[a] < ends[b] || (ends[a] == ends[b] && a < b)) << i;
    }
}

} // namespace
} // namespace frambolt
