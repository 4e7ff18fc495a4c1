/*
 * Pins down how a chat answer is split into a message, an edit summary and JSON payloads, both
 * when it is finished and while it is still growing. parseReply reads a whole answer, whereas
 * previewAssistantText and extractedProjectJSONDraft read a partial one, and ProjectDraftTracker
 * must report the same draft as the latter at each step. The fence scan is held to a regular
 * expression, and the diagnostic and error functions to exact results. The tests share no state
 * with each other.
 */
#include "cloud/assistant/reply_parser.h"

#include "cloud/assistant/chat_text.h"
#include "cloud/assistant/project_draft_tracker.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace frambolt {
namespace {

using namespace ProjectChatReplyParser;
using Error = OpenAIProjectChatServiceError;

std::optional<QString> none()
{
    return std::nullopt;
}

// Rows fill these fields by position. The last three have the same type, so swapping two of them
// in a row still compiles and only shows up as a failed expectation.
struct ReplyCase {
    const char* name;
    QString text;
    QString message;
    std::optional<QString> summary;
    std::optional<QString> operations;
    std::optional<QString> project;
};

TEST(ProjectChatReplyParser, SplitsTheAnswerFormatIntoReplyFields)
{
    // The markdown fence around the operations is dropped from the expected payload, and the NONE
    // under PROJECT_JSON becomes an absent value, not the text "NONE".
    const QString full = QStringLiteral(
        "RESPONSE:\nI will move it.\n\nEDIT_SUMMARY:\nMove the title up.\n\nOPERATIONS_JSON:\n"
        "```json\n{\"mode\":\"operations\",\"operations\":[{}]}\n```\n\nPROJECT_JSON:\nNONE");
    // Sections count only when RESPONSE comes first, EDIT_SUMMARY follows and any payloads come
    // after it, operations before project. Otherwise the whole trimmed text is the message and the
    // other fields stay absent, as for a RESPONSE with no summary. "<NONE>", "`none`" and "n/a"
    // mean no summary, but "None." with its full stop is kept as a real one. An empty RESPONSE
    // section makes the message fall back to the whole text, though the summary is still read.
    const ReplyCase cases[] = {
        {"plain", QStringLiteral("  Sure, done.\n"), QStringLiteral("Sure, done."), none(), none(),
         none()},
        {"response without summary", QStringLiteral("RESPONSE: Hi there"),
         QStringLiteral("RESPONSE: Hi there"), none(), none(), none()},
        {"full format", full, QStringLiteral("I will move it."),
         QStringLiteral("Move the title up."),
         QStringLiteral("{\"mode\":\"operations\",\"operations\":[{}]}"), none()},
        {"summary NONE in angle brackets", QStringLiteral("RESPONSE: A\nEDIT_SUMMARY: <NONE>"),
         QStringLiteral("A"), none(), none(), none()},
        {"summary none in backticks", QStringLiteral("RESPONSE: A\nEDIT_SUMMARY: `none`"),
         QStringLiteral("A"), none(), none(), none()},
        {"summary n/a", QStringLiteral("RESPONSE: A\nEDIT_SUMMARY: n/a"), QStringLiteral("A"),
         none(), none(), none()},
        {"summary with a full stop stays", QStringLiteral("RESPONSE: A\nEDIT_SUMMARY: None."),
         QStringLiteral("A"), QStringLiteral("None."), none(), none()},
        {"empty response takes the whole text", QStringLiteral("RESPONSE:\nEDIT_SUMMARY: Do it"),
         QStringLiteral("RESPONSE:\nEDIT_SUMMARY: Do it"), QStringLiteral("Do it"), none(), none()},
        {"unclosed fence keeps the section",
         QStringLiteral("RESPONSE: A\nEDIT_SUMMARY: B\nOPERATIONS_JSON:\n```json\n{\"a\":1}"),
         QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("```json\n{\"a\":1}"), none()},
        {"operations run to the end without a project marker",
         QStringLiteral("RESPONSE: A\nEDIT_SUMMARY: B\nOPERATIONS_JSON: {\"x\":[1]} trailing"),
         QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("{\"x\":[1]} trailing"), none()},
        {"project payload",
         QStringLiteral("RESPONSE: A\nEDIT_SUMMARY: B\nPROJECT_JSON:\n```JSON\n{\"v\":2}\n```"),
         QStringLiteral("A"), QStringLiteral("B"), none(), QStringLiteral("{\"v\":2}")},
        {"summary before response is a plain answer",
         QStringLiteral("EDIT_SUMMARY: B\nRESPONSE: A"),
         QStringLiteral("EDIT_SUMMARY: B\nRESPONSE: A"), none(), none(), none()},
        {"project before operations is a plain answer",
         QStringLiteral("RESPONSE: A\nEDIT_SUMMARY: B\nPROJECT_JSON: {}\nOPERATIONS_JSON: {}"),
         QStringLiteral("RESPONSE: A\nEDIT_SUMMARY: B\nPROJECT_JSON: {}\nOPERATIONS_JSON: {}"),
         none(), none(), none()},
        {"operations before the summary is a plain answer",
         QStringLiteral("RESPONSE: A OPERATIONS_JSON: {} EDIT_SUMMARY: B"),
         QStringLiteral("RESPONSE: A OPERATIONS_JSON: {} EDIT_SUMMARY: B"), none(), none(), none()},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The id and token count do not come from the text; they must reach the reply unchanged
        // whichever way the text is split.
        const auto reply = parseReply(c.text, QStringLiteral("r-1"), 42);
        EXPECT_EQ(reply.assistantMessage, c.message);
        EXPECT_EQ(reply.proposalSummary, c.summary);
        EXPECT_EQ(reply.proposedOperationsJSON, c.operations);
        EXPECT_EQ(reply.proposedProjectJSON, c.project);
        EXPECT_EQ(reply.responseID, QStringLiteral("r-1"));
        EXPECT_EQ(reply.totalTokensUsed, 42);
        EXPECT_EQ(reply.transport, OpenAIProjectChatTransport::directOpenAI);
    }
}

TEST(ProjectChatReplyParser, PreviewsAndPayloadDraftsOfAGrowingAnswer)
{
    // Unlike parseReply, the preview drops the RESPONSE marker before any EDIT_SUMMARY has
    // arrived, so a reader of the growing answer does not see the marker.
    EXPECT_EQ(previewAssistantText(u"RESPONSE:\nHel"), QStringLiteral("Hel"));
    EXPECT_EQ(previewAssistantText(u"  Thinking\n"), QStringLiteral("Thinking"));
    EXPECT_EQ(previewAssistantText(u"RESPONSE: Hi\nEDIT_SUMMARY: x"), QStringLiteral("Hi"));

    const QString operations = QStringLiteral(
        "RESPONSE: A\nEDIT_SUMMARY: B\nOPERATIONS_JSON:\n```json\n{\"mode\":\"operations\"");
    // An opening fence is stripped here even though its closing one has not arrived. parseReply
    // keeps such a fence in the payload.
    EXPECT_EQ(extractedProjectJSONDraft(operations), QStringLiteral("{\"mode\":\"operations\""));
    // Once a project section begins, the operations are no longer the draft, even when that
    // section says NONE.
    EXPECT_EQ(extractedProjectJSONDraft(operations + QStringLiteral("\n```\nPROJECT_JSON:\nNONE")),
              std::nullopt);
    // The bare word is enough to withdraw the operations draft: lower case, in mid-line and with
    // no colon.
    EXPECT_EQ(extractedProjectJSONDraft(operations + QStringLiteral(" mentions project_json")),
              std::nullopt);

    const QString project =
        QStringLiteral("RESPONSE: A\nEDIT_SUMMARY: B\nPROJECT_JSON:\n```json\n{");
    // A lone opening brace does not yet count as a draft. Once a key follows, the unfinished JSON
    // is returned as it stands, with no closing brace added.
    EXPECT_EQ(extractedProjectJSONDraft(project), std::nullopt);
    EXPECT_EQ(extractedProjectJSONDraft(project + QStringLiteral("\"a\": 1")),
              QStringLiteral("{\"a\": 1"));
}

TEST(ProjectChatReplyParser, TheDraftTrackerFollowsAGrowingAnswerAsAWholeReadingDoes)
{
    // Answers whose draft starts, grows, moves (operations, then a project), shrinks (a closing
    // fence that arrives a backtick at a time), vanishes (NONE) and holds characters of more
    // than one code unit; each is fed a few characters at a time.
    const QString answers[] = {
        QStringLiteral("RESPONSE: Done\nEDIT_SUMMARY: Zoom\nOPERATIONS_JSON:\n```json\n"
                       "{\"mode\":\"operations\"}\n```\nPROJECT_JSON:\n```json\n"
                       "{\"clips\": [1, 2, 3], \"title\": \"caf\u00e9 \U0001F600\"}\n```\n"
                       "trailing words"),
        QStringLiteral("RESPONSE: A\nEDIT_SUMMARY: B\nOPERATIONS_JSON:\n{\"ops\": []}\n"
                       "PROJECT_JSON:\nNONE"),
        QStringLiteral("  \n PROJECT_JSON:\n``` \n{\n  \"a\": \"`` `\"\n}\n`` ```"),
    };
    for (const QString& answer : answers) {
        // Step 1 visits each prefix from the empty one to the full answer, including the one that
        // ends between the two code units of the emoji. Steps 3 and 7 make markers and fences
        // arrive in larger pieces, so that one update may have to handle several changes.
        for (const qsizetype step : {1, 3, 7}) {
            SCOPED_TRACE(answer.toStdString() + " in steps of " + std::to_string(step));
            // One tracker lives through all the prefixes of a run, because what is tested is the
            // state it carries from one update to the next.
            ProjectDraftTracker tracker;
            for (qsizetype end = 0; end <= answer.size(); end += step) {
                const QStringView output = QStringView(answer).left(end);
                const ProjectDraftTracker::Draft draft = tracker.update(output);
                // The tracker gets the prefix untrimmed while the whole reading gets it trimmed,
                // so the tracker has to deal with white space at either end itself. Each update
                // passes all the text so far, not just the new part.
                const std::optional<QString> whole = extractedProjectJSONDraft(output.trimmed());
                ASSERT_EQ(draft.text, whole) << "after " << end << " characters";
                EXPECT_EQ(draft.characterCount, whole ? chat_text::characterCount(*whole) : 0);
            }
            // A replaced answer starts over after reset().
            tracker.reset();
            const QString replaced = QStringLiteral("PROJECT_JSON:\n{\"b\": 2}");
            EXPECT_EQ(tracker.update(replaced).text, QStringLiteral("{\"b\": 2}"));
        }
    }
}

TEST(ProjectChatReplyParser, FenceScanMatchesTheFencePattern)
{
    // The hand-written scan must find what the pattern finds, including its edge cases.
    const QRegularExpression pattern(QStringLiteral("```(?:json)?\\s*([\\s\\S]*?)\\s*```"),
                                     QRegularExpression::CaseInsensitiveOption);
    // Five backticks are too few for two fences, so nothing matches, while "```json```" matches
    // with empty content. In "```jsonx```" the language tag takes "json" and leaves "x". With four
    // backticks on each side, the fourth opening one becomes the content. The pattern does not ask
    // for Unicode properties, so \s does not match the no-break space and it stays in the content.
    const QString texts[] = {
        QStringLiteral("```json\n{\"a\":1}\n```"),
        QStringLiteral("x ```JSON {} ``` y ```z```"),
        QStringLiteral("``` ```"),
        QStringLiteral("```json```"),
        QStringLiteral("`````"),
        QStringLiteral("````\n\n````"),
        QStringLiteral("```jsonx```"),
        QStringLiteral("no fence"),
        QStringLiteral("```\r\n a \t\n```"),
        QStringLiteral("``` unclosed"),
        QStringLiteral("```json\u00a0{}\u00a0```"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const auto match = pattern.match(text);
        // Testing hasMatch() keeps "no fence" (absent) apart from "an empty fence" (present but
        // empty). The captured text alone would compare as empty in both cases.
        const std::optional<QString> expected =
            match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
        EXPECT_EQ(fencedCodeBlockContent(text), expected);
    }
}

TEST(ProjectChatReplyParser, DiagnosticLines)
{
    EXPECT_EQ(diagnosticPreview(u"a\nb", 100), QStringLiteral("a\\nb"));
    // The newline survives while the spaces around it go, so it is escaped before the ends are
    // trimmed. Text of spaces alone becomes the <empty> mark.
    EXPECT_EQ(diagnosticPreview(u"  \n ", 100), QStringLiteral("\\n"));
    EXPECT_EQ(diagnosticPreview(u"   ", 100), QStringLiteral("<empty>"));
    const QString long5000(5000, QLatin1Char('x'));
    const QString cut = diagnosticPreview(long5000, 4000);
    // The three dots come on top of the limit: 4000 + 3 = 4003.
    EXPECT_EQ(cut.size(), 4003);
    EXPECT_TRUE(cut.endsWith(QLatin1String("...")));
    // The limit counts user-perceived characters: a flag is one of them.
    EXPECT_EQ(diagnosticPreview(u"\U0001F1E9\U0001F1EAab", 1),
              QStringLiteral("\U0001F1E9\U0001F1EA..."));

    EXPECT_EQ(responseDataDiagnosticSummary({}),
              QStringLiteral("bytes=0 bodyPreview=<empty> textPreview=<empty>"));
    // Bytes that are not valid UTF-8 give only their count and a flag, with no preview.
    EXPECT_EQ(responseDataDiagnosticSummary("\xff\xfe"), QStringLiteral("bytes=2 nonUTF8=true"));
    EXPECT_EQ(
        responseDataDiagnosticSummary(R"({"output":[1,2],"text":"h\u00e9","z":1})"),
        QStringLiteral("bytes=39 bodyPreview={\"output\":[1,2],\"text\":\"h\\u00e9\",\"z\":1} "
                       "jsonKeys=[output,text,z] outputCount=2 inlineTextChars=2"));
    // A body that is not an object has no keys to list, so an array reports its length and a
    // scalar its type.
    EXPECT_EQ(responseDataDiagnosticSummary("[1,2,3]"),
              QStringLiteral("bytes=7 bodyPreview=[1,2,3] jsonArrayCount=3"));
    EXPECT_EQ(responseDataDiagnosticSummary("true"),
              QStringLiteral("bytes=4 bodyPreview=true jsonScalar=boolean"));

    OpenAIProjectChatReply reply;
    reply.assistantMessage = QStringLiteral("Hi\nthere");
    reply.proposalSummary = QStringLiteral("Move");
    reply.proposedOperationsJSON = QStringLiteral("{}");
    // Without previews the line holds only sizes and flags, none of the conversation's text. The 8
    // counts the raw newline as one character (2 + 1 + 5), although the preview below shows it as
    // two.
    EXPECT_EQ(
        replyDiagnosticSummary(reply, false),
        QStringLiteral("assistantChars=8 summary=true operationsChars=2 projectChars=0 tokens=0"));
    // The absent project payload still reports projectChars=0 but gets no preview entry.
    EXPECT_EQ(replyDiagnosticSummary(reply, true),
              QStringLiteral("assistantChars=8 summary=true operationsChars=2 projectChars=0 "
                             "tokens=0 assistantPreview=Hi\\nthere summaryPreview=Move "
                             "operationsPreview={}"));
}

TEST(ProjectChatReplyParser, ErrorBodiesBecomeErrors)
{
    // A body that is not JSON leaves only the HTTP status to report, and its description is a
    // fixed sentence without the number.
    EXPECT_EQ(parsedError("<html>Bad gateway</html>", 502), Error::status(502));
    EXPECT_EQ(parsedError("<html>Bad gateway</html>", 502).description(),
              QStringLiteral("Nimbra returned an invalid chat response."));
    EXPECT_EQ(parsedError(R"({"error":{"message":"Rate limit reached"}})", 429),
              Error::requestFailed(QStringLiteral("Rate limit reached")));
    // When error is a plain string, the text in details is preferred over it.
    EXPECT_EQ(parsedError(R"({"error":"Bad request","details":"Quota reached"})", 400),
              Error::requestFailed(QStringLiteral("Quota reached")));
    // An object with no error at all gives the general failure message, whereas an error object
    // without a message, or a body that is not an object, falls back to the status code.
    EXPECT_EQ(parsedError("{}", 500),
              Error::requestFailed(QStringLiteral("Nimbra failed to complete the chat request.")));
    EXPECT_EQ(parsedError(R"({"error":{"code":1}})", 500), Error::status(500));
    EXPECT_EQ(parsedError("[]", 500), Error::status(500));
}

} // namespace
} // namespace frambolt
