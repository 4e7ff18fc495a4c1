#include "cloud/captions/caption_dictionary_resolver.h"
#include "cloud/captions/caption_generation_model.h"
#include "cloud/captions/caption_text_normalizer.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

namespace N = CaptionTextNormalizer;
namespace D = CaptionDictionaryResolver;

std::vector<CaptionWordTiming> words(const QStringList& texts, double step = 1.0)
{
    std::vector<CaptionWordTiming> out;
    for (qsizetype i = 0; i < texts.size(); ++i)
        out.push_back({texts.at(i), double(i) * step, double(i) * step + step});
    return out;
}

QStringList texts(const std::vector<CaptionWordTiming>& words)
{
    QStringList out;
    for (const auto& w : words)
        out << w.word;
    return out;
}

TEST(CaptionTextNormalizer, KeysScoresAndTokens)
{
    EXPECT_EQ(N::matchKey("Hello,"), "hello");
    EXPECT_EQ(N::matchKey("..."), "");
    EXPECT_EQ(N::matchKey(QString::fromUtf8("Café-2")), QString::fromUtf8("café2"));
    EXPECT_EQ(N::punctuationScore("Hello,"), 1);
    EXPECT_EQ(N::punctuationScore("Wait?!"), 2);
    EXPECT_EQ(N::punctuationScore("hello there"), 0);
    EXPECT_EQ(N::textTokens("Hello , world !"), QStringList({"Hello,", "world!"}));
    EXPECT_EQ(N::textTokens("- Hello"), QStringList({"-", "Hello"}));
    EXPECT_EQ(N::textTokens("Yes , sir"), QStringList({"Yes,", "sir"}));
}

TEST(CaptionTextNormalizer, FallbackPunctuationAndResolvedText)
{
    struct Case {
        QStringList words;
        QString fallback;
        QStringList expectedWords;
        QString expectedText;
    };
    const std::vector<Case> cases{
        {{"hello", "world"}, "Hello, world!", {"Hello,", "world!"}, "Hello, world!"},
        // Counts differ: the scan keeps 'um' and fixes the rest.
        {{"um", "hello", "world"}, "Hello world.", {"um", "Hello", "world."}, "um Hello world."},
        // Punctuation is never removed.
        {{"okay!!"}, "okay!", {"okay!!"}, "okay!"},
        {{"hello", "world"}, "   ", {"hello", "world"}, "hello world"},
        // A lone leading '-' has an empty key: the text falls back to the words.
        {{"-", "hello"}, "- Hello", {"-", "Hello"}, "- Hello"},
        // Six or more tokens ahead is out of reach.
        {{"x", "target"}, "a b c d e target x", {"x", "target"}, "x target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fallback.toStdString());
        const auto fixed = N::applyingFallbackPunctuation(words(c.words), c.fallback);
        EXPECT_EQ(texts(fixed), c.expectedWords);
        for (std::size_t i = 0; i < fixed.size(); ++i)
            EXPECT_EQ(fixed[i].startSeconds, double(i)); // times never change
        EXPECT_EQ(N::resolvedText(fixed, c.fallback), c.expectedText);
    }
    EXPECT_EQ(N::resolvedText({}, "  Only text "), "Only text");
    // The leading '-' token has an empty key, so the words are joined instead.
    EXPECT_EQ(N::resolvedText(words({"-", "hello"}), "- Hello"), "- hello");
}

TEST(CaptionDictionaryResolver, TermsAndEntries)
{
    EXPECT_EQ(D::splitTerms(" GPT-4 ; gpt4,\n,Open AI\u2028 ;"),
              QStringList({"GPT-4", "gpt4", "Open AI"}));
    EXPECT_EQ(D::uniqueTerms("GPT-4, gpt4, ..., Figma"), QStringList({"GPT-4", "Figma"}));
    EXPECT_TRUE(D::parsedEntries(" ; ,\n , ").empty());
    const auto entries = D::parsedEntries("Figma, Kubernetes, Open AI");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].surfaceText, "Kubernetes"); // longest key first
    EXPECT_EQ(entries[1].normalizedKey, "openai");
    EXPECT_EQ(entries[1].surfaceTokens, QStringList({"Open", "AI"}));
    EXPECT_EQ(D::levenshteinDistance("kubernetis", "kubernetes", 2), 1);
    EXPECT_EQ(D::levenshteinDistance("abcdef", "uvwxyz", 2), 3); // stops past the maximum
    EXPECT_EQ(D::levenshteinDistance("", "abc", 1), 3);
}

GeminiCaptionSegment segmentOf(std::vector<CaptionWordTiming> w, QString text = {})
{
    const double start = w.front().startSeconds;
    const double end = *w.back().endSeconds;
    return {start, end, std::move(text), std::move(w)};
}

TEST(CaptionDictionaryResolver, CorrectsWordsByTable)
{
    struct Case {
        QString dictionary;
        QStringList words;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"PostgreSQL, Kubernetes", {"kubernetis,"}, {"Kubernetes,"}},
        {"PostgreSQL, Kubernetes", {"postgre", "sql", "rocks"}, {"PostgreSQL", "rocks"}},
        {"Figma", {"figna"}, {"figna"}}, // short keys only match exactly
        {"Figma", {"FIGMA."}, {"Figma."}},
        {"Kubernetes", {"hubernetes"}, {"hubernetes"}}, // first character differs
        {"Open AI", {"open", "ai"}, {"Open", "AI"}},    // two tokens over two words
        {"(kubernetes)", {"(kubernetis)."}, {"(kubernetes)"}},
        {"Kubernetes", {"(kubernetis)."}, {"(Kubernetes)."}},
        {"Yahoo!", {"yahoo?"}, {"Yahoo!"}},
        {"Kubernetes", {"kubernetis", "-"}, {"Kubernetes-"}},
        {"GPT-4, gpt4", {"gpt", "4"}, {"GPT-4"}},
        {" ; , ", {"anything"}, {"anything"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.dictionary + " / " + c.words.join(' ')).toStdString());
        const auto out = D::apply(c.dictionary, {segmentOf(words(c.words))});
        ASSERT_EQ(out.size(), 1u);
        ASSERT_TRUE(out[0].words);
        EXPECT_EQ(texts(*out[0].words), c.expected);
    }
}

TEST(CaptionDictionaryResolver, CarriesTimesAndRebuildsOnlyChangedSegments)
{
    // 'postgre' 'sql' merge into one word over both times.
    auto out = D::apply("PostgreSQL", {segmentOf({{"postgre", 1.0, 1.4}, {"sql", 1.5, 2.0}})});
    ASSERT_EQ(out[0].words->size(), 1u);
    EXPECT_EQ((*out[0].words)[0], (CaptionWordTiming{"PostgreSQL", 1.0, 2.0}));
    EXPECT_EQ(out[0].text, "PostgreSQL");

    // Already right: the segment comes back exactly, absent word list and all.
    const GeminiCaptionSegment untouched{0, 1, "We use Kubernetes", std::nullopt};
    out = D::apply("Kubernetes", {untouched});
    EXPECT_EQ(out[0], untouched);

    // No word list: words come from the text, spread by key length (2, 5, 5).
    out = D::apply("Hello", {GeminiCaptionSegment{0, 1.2, "uh ... hello world", std::nullopt}});
    ASSERT_TRUE(out[0].words);
    EXPECT_EQ(texts(*out[0].words), QStringList({"uh", "Hello", "world"}));
    EXPECT_NEAR((*out[0].words)[1].startSeconds, 0.2, 1e-9);
    EXPECT_NEAR(*(*out[0].words)[1].endSeconds, 0.7, 1e-9);
    // The text keeps the service's wording, which still corresponds word for word.
    EXPECT_EQ(out[0].text, "uh... hello world");

    // Only the case changed: the service's own text survives through the normaliser.
    out = D::apply("Figma", {segmentOf(words({"figma", "rocks"}), "Figma rocks!")});
    EXPECT_EQ(texts(*out[0].words), QStringList({"Figma", "rocks"}));
    EXPECT_EQ(out[0].text, "Figma rocks!");
}

TEST(CaptionDictionaryResolver, PrefersExactThenLongerSpanThenLongerKey)
{
    // Exact over two words beats one edit over three.
    auto out = D::apply("abcdefgh, abcdefghijk", {segmentOf(words({"abcd", "efgh", "ijx"}))});
    EXPECT_EQ(texts(*out[0].words), QStringList({"abcdefgh", "ijx"}));
    // Two exact matches: the one covering more words wins.
    out = D::apply("New, New York", {segmentOf(words({"new", "york"}))});
    EXPECT_EQ(texts(*out[0].words), QStringList({"New", "York"}));
}

TEST(CaptionGenerationModel, RawValuesAreExact)
{
    for (CaptionGenerationModel model : allCaptionGenerationModels)
        EXPECT_EQ(captionGenerationModelFromRawValue(rawValue(model)), model);
    EXPECT_EQ(captionGenerationModelFromRawValue("gemini-3-flash-preview"),
              CaptionGenerationModel::geminiFlash);
    EXPECT_FALSE(captionGenerationModelFromRawValue("Whisper-1"));
    EXPECT_FALSE(captionGenerationModelFromRawValue(" whisper-1"));
    EXPECT_FALSE(captionGenerationModelFromRawValue(""));
    EXPECT_EQ(displayName(CaptionGenerationModel::whisper), "Frambolt AI");
}

} // namespace
} // namespace frambolt
