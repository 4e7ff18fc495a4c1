// The strict operation format and the search for JSON in free model text.

#include "assistant_test_support.h"

#include "editor/model/assistant/json_payload_scan.h"
#include "editor/model/assistant/project_chat_operation.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Checks how assistant replies turn into operations under the strict rules. The tests follow a
// reply inward: the scan offers pieces of text that may be JSON, the reply decoder reads an
// envelope with its mode, and the operation and caption-segment decoders read what lies inside.
// Malformed input has to come back as an error value with a code or message. The helpers build
// valid JSON, so a refusal comes from the one detail a test alters.
const QString kId = QStringLiteral("0D4C5E2A-1B3F-4C6D-8E9F-A0B1C2D3E4F5");
const QString kOther = QStringLiteral("11111111-2222-4333-8444-555555555555");

AssistantJson json(const QString& text)
{
    // value() throws when the text does not parse, so a mistake in a test's own JSON fails that
    // test here instead of passing for a refusal by the decoder.
    return parseAssistantJson(text).value();
}

std::string lookText()
{
    // A complete look written out as JSON. The strict decoder gets every field this way, and the
    // tests can splice the text into an operation as its "editorState".
    return toJson(test::assistantTestLook()).dump();
}

TEST(AssistantPayloadScan, FindsTheFirstObjectAndOffersTheWholeTextFirst)
{
    struct Case {
        const char* text;
        QStringList candidates;
    };
    // The order is part of the result: the trimmed-down object comes second, after the whole text.
    // When the object is the whole text it is listed once, and blank text gives an empty list.
    const Case cases[] = {
        {"", {}},
        {"   \n ", {}},
        {"{\"a\": 1}", {"{\"a\": 1}"}},
        {"Sure! {\"a\": 1} Done.", {"Sure! {\"a\": 1} Done.", "{\"a\": 1}"}},
        {"```json\n{\"a\": {\"b\": 2}}\n```",
         {"```json\n{\"a\": {\"b\": 2}}\n```", "{\"a\": {\"b\": 2}}"}},
        // A brace or an escaped quote inside a string ends nothing.
        {"x {\"a\": \"}\\\"}\"} y", {"x {\"a\": \"}\\\"}\"} y", "{\"a\": \"}\\\"}\"}"}},
        // A brace that never closes gives no object.
        {"x {\"a\": 1", {"x {\"a\": 1"}},
        // A stray quote in prose hides the braces up to the next quote.
        {"say \" {\"a\": 1}", {"say \" {\"a\": 1}"}},
        {"} {\"a\": 1}", {"} {\"a\": 1}", "{\"a\": 1}"}},
    };
    // In the stray-quote case the string runs from the quote in the prose to the one before a,
    // which swallows the opening brace. The quote after a then opens a string that is not closed,
    // so the last brace is hidden too and only the whole text remains.
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(projectChatJSONPayloadCandidates(text), c.candidates) << c.text;
    }
}

TEST(AssistantOperationFormat, ClipIdentifiersReadByTheirAliases)
{
    const std::string look = lookText();
    // The keys carry their own trailing comma because "editorState" follows them. Both texts go
    // into one arg() call, which fills the places in a single pass, so a percent sign inside the
    // look is not taken for a place marker.
    const auto op = [&](const QString& keys) {
        return decodeProjectChatOperation(
            json(QStringLiteral("{\"type\": \"replace_clip_editor_state\", %1 \"editorState\": %2}")
                     .arg(keys, QString::fromStdString(look))));
    };
    // Surrounding blanks are trimmed; "clipID" wins over "clipId".
    auto blanks = op(QStringLiteral("\"clipID\": \" %1 \",").arg(kId));
    ASSERT_TRUE(blanks);
    EXPECT_EQ(uuidString(blanks->clipID), kId);
    // The two IDs differ, so the result shows which key was read.
    auto both = op(QStringLiteral("\"clipID\": \"%1\", \"clipId\": \"%2\",").arg(kId, kOther));
    ASSERT_TRUE(both);
    EXPECT_EQ(uuidString(both->clipID), kId);
    // An unreadable "clipID" falls through to "clipId"; alone it is missing.
    auto fallback = op(QStringLiteral("\"clipID\": \"abc\", \"clipId\": \"%1\",").arg(kOther));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(uuidString(fallback->clipID), kOther);
    auto missing = op(QStringLiteral("\"clipID\": \"abc\","));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().contains(QStringLiteral("Required UUID field was missing.")));
    // A number where a UUID belongs is a type mismatch, not a fall-through.
    EXPECT_FALSE(op(QStringLiteral("\"clipID\": 5, \"clipId\": \"%1\",").arg(kOther)));
}

TEST(AssistantOperationFormat, OnlyTheExactTypeNamesDecode)
{
    const QString look = QString::fromStdString(lookText());
    // The strict decoder does not fold case or convert camel case. The lenient repair is the place
    // where "Replace-Clip-Editor-State" is accepted.
    for (const char* type : {"replaceClipEditorState", "REPLACE_CLIP_EDITOR_STATE", "zoom"}) {
        EXPECT_FALSE(decodeProjectChatOperation(
            json(QStringLiteral("{\"type\": \"%1\", \"clipID\": \"%2\", \"editorState\": %3}")
                     .arg(QLatin1String(type), kId, look))))
            << type;
    }
    EXPECT_FALSE(
        decodeProjectChatOperation(json(QStringLiteral("{\"editorState\": %1}").arg(look))));
    // The number in "clipID" would be a type mismatch in a clip operation, yet an operation on the
    // whole project decodes with it.
    EXPECT_TRUE(decodeProjectChatOperation(
        json(QStringLiteral("{\"type\": \"replace_project_editor_state\", \"clipID\": 1, "
                            "\"editorState\": %1}")
                 .arg(look))));
}

TEST(AssistantOperationFormat, CaptionSegmentsDeriveTheirTimesAndTexts)
{
    struct Case {
        const char* segment;
        std::optional<ProjectChatCaptionSegment> expected;
    };
    // Sets text, start and duration and leaves the rest at their defaults, which matches JSON that
    // names neither an ID nor word timings.
    const auto seg = [](QString text, double start, double duration) {
        ProjectChatCaptionSegment s;
        s.text = std::move(text);
        s.startTime = start;
        s.duration = duration;
        return std::optional(s);
    };
    // Without a duration it is the end minus the start, 3 - 1.5 = 1.5. The start is raised to 0
    // first, so -2 to 1 lasts 1 s and not 3. An end before the start gives 0, as does a negative
    // duration. A stated duration beats the end: 2 with an end of 10 stays 2. Numbers may come as
    // text, and unreadable text moves on to the next key, but a boolean start fails the segment.
    const Case cases[] = {
        {R"({"value": "Hello", "startSeconds": 1.5, "endSeconds": 3})", seg("Hello", 1.5, 1.5)},
        {R"({"text": "a", "startTime": -2, "endTime": 1})", seg("a", 0, 1)},
        {R"({"text": "a", "startTime": 5, "endTime": 4})", seg("a", 5, 0)},
        {R"({"text": "a", "duration": 2, "endTime": 10})", seg("a", 0, 2)},
        {R"({"text": "a", "duration": -1})", seg("a", 0, 0)},
        {R"({"text": "a"})", seg("a", 0, 0)},
        {R"({"text": "a", "startTime": "2.5"})", seg("a", 2.5, 0)},
        {R"({"text": "a", "startTime": "soon", "startSeconds": 3})", seg("a", 3, 0)},
        // Non-finite text is no number.
        {R"({"text": "a", "startTime": "inf", "startSeconds": 4})", seg("a", 4, 0)},
        {R"({"text": "a", "startTime": true})", std::nullopt},
        {R"({"text": "  ", "value": "Hi"})", seg("Hi", 0, 0)},
        {R"({"text": "  "})", std::nullopt},
        {R"({"text": "  Hi  "})", seg("Hi", 0, 0)},
        {R"({"text": 5})", std::nullopt},
    };
    for (const Case& c : cases) {
        auto decoded = decodeProjectChatCaptionSegment(json(QString::fromUtf8(c.segment)));
        if (!c.expected) {
            EXPECT_FALSE(decoded) << c.segment;
            continue;
        }
        // The message after the assertion is evaluated on failure alone, which matters because
        // error() may not be called on a result that holds a value.
        ASSERT_TRUE(decoded) << c.segment << " " << decoded.error().toStdString();
        EXPECT_EQ(*decoded, *c.expected) << c.segment;
    }
    auto textless = decodeProjectChatCaptionSegment(json(QStringLiteral(R"({"text": " "})")));
    EXPECT_TRUE(textless.error().contains(QStringLiteral("Caption segment text is required.")));

    // IDs: an unreadable "id" falls through; word timings: an empty list counts as present.
    auto ided = decodeProjectChatCaptionSegment(
        json(QStringLiteral(R"({"text": "a", "id": "caption-1", "annotationID": "%1"})").arg(kId)));
    ASSERT_TRUE(ided);
    EXPECT_EQ(uuidString(ided->id.value()), kId);
    // An ID is optional: when no key holds a readable one, the segment still decodes and its ID
    // stays empty.
    EXPECT_FALSE(
        decodeProjectChatCaptionSegment(json(QStringLiteral(R"({"text": "a", "id": "c"})")))->id);
    const QString words =
        QStringLiteral(R"([{"word": "a", "startSeconds": 0}, {"word": "b", "startSeconds": 1}])");
    // The empty list ends the search, so the two words under "wordTimings" are not taken. A null
    // counts as absent and lets them through.
    auto empty = decodeProjectChatCaptionSegment(
        json(QStringLiteral(R"({"text": "a", "wordAnimationTimings": [], "wordTimings": %1})")
                 .arg(words)));
    EXPECT_EQ(empty->wordAnimationTimings->size(), 0u);
    auto fallback = decodeProjectChatCaptionSegment(
        json(QStringLiteral(R"({"text": "a", "wordAnimationTimings": null, "wordTimings": %1})")
                 .arg(words)));
    EXPECT_EQ(fallback->wordAnimationTimings->size(), 2u);
}

TEST(AssistantOperationFormat, TheReplyDecoderReportsItsCodes)
{
    struct Case {
        const char* reply;
        int code; // -1: decodes
    };
    // Code 1 is a blank reply and 2 an empty list of operations. The other failures share 0,
    // whether the text is no JSON, the type is unknown or a required field is absent.
    const Case cases[] = {
        {"   ", 1},
        {R"({"operations": []})", 2},
        {R"([{"type": "replace_project_editor_state"}])", 0},
        {R"({"mode": "operations", "operations": [{"type": "zoom"}]})", 0},
        {"no json at all", 0},
    };
    for (const Case& c : cases) {
        auto decoded = decodeProjectChatOperations(QString::fromUtf8(c.reply));
        ASSERT_FALSE(decoded) << c.reply;
        EXPECT_EQ(decoded.error().code, c.code) << c.reply;
    }
    EXPECT_EQ(decodeProjectChatOperations(QStringLiteral("  ")).error().message,
              QStringLiteral("Nimbra returned operations that were not valid JSON."));

    // With and without "mode", wrapped in prose, the same operations.
    const QString ops =
        QStringLiteral(
            R"("operations": [{"type": "replace_project_editor_state", "editorState": %1}])")
            .arg(QString::fromStdString(lookText()));
    // The spliced text is a bare member without braces, so the same operations can stand alone or
    // after a "mode".
    auto bare = decodeProjectChatOperations(QStringLiteral("{%1}").arg(ops));
    auto moded = decodeProjectChatOperations(
        QStringLiteral("Here you go:\n{\"mode\": \"operations\", %1}\nEnjoy").arg(ops));
    ASSERT_TRUE(bare);
    ASSERT_TRUE(moded);
    EXPECT_EQ(bare->operations, moded->operations);
    EXPECT_EQ(moded->mode, QStringLiteral("operations"));
}

TEST(AssistantOperationFormat, DeepNestingIsRefusedWithoutACrash)
{
    // The brackets balance, so depth is the sole reason to refuse the text. A parser that calls
    // itself for each level could run out of stack here.
    const QString deep = QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'));
    EXPECT_FALSE(parseAssistantJson(deep));
    // The limit is inclusive: nesting of exactly that depth still parses.
    const QString limit = QString(kAssistantJsonDepthLimit, QLatin1Char('[')) +
                          QString(kAssistantJsonDepthLimit, QLatin1Char(']'));
    EXPECT_TRUE(parseAssistantJson(limit));
    // The same depth inside an envelope has to be refused by the reply decoder as well, again as
    // an error result.
    EXPECT_FALSE(decodeProjectChatOperations(QStringLiteral("{\"operations\": ") + deep +
                                             QStringLiteral("}")));
}

} // namespace
} // namespace frambolt
