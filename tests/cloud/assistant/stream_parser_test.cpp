/*
 * Drives the two stream parsers and the line splitter beneath them with hand-written and recorded
 * bodies, cut into pieces at chosen places. A recorder turns the parser's callbacks into lists,
 * and a shared feed loop passes the pieces to consume and then takes the result from finish. Tests
 * can therefore check the final reply together with the log lines, texts and progress updates
 * reported on the way. Where the cuts fall may change how many reports come, but not the reply or
 * the last report.
 */
#include "cloud/assistant/generate_post_stream_parser.h"
#include "cloud/assistant/line_splitter.h"
#include "cloud/assistant/responses_stream_parser.h"

#include "assistant_test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace frambolt {
namespace {

using Error = OpenAIProjectChatServiceError;
using Phase = OpenAIProjectChatProgressPhase;

// What a parser reported, and its result.
struct Parsed {
    QStringList logs;
    QStringList texts;
    std::vector<OpenAIProjectChatStreamUpdate> updates;
    // Starts out as a failure, so a run that never stored a result can't pass for a success.
    std::expected<OpenAIProjectChatReply, Error> result =
        std::unexpected(Error::of(AIServiceError::invalidResponse));
};

// The callbacks hold a reference to the record, so it must outlive the parser they are given to
// and must not move while the parser is being fed.
ProjectChatCallbacks recorder(Parsed& parsed)
{
    ProjectChatCallbacks callbacks;
    callbacks.onDiagnosticLog = [&parsed](const QString& line) { parsed.logs << line; };
    callbacks.onAssistantTextUpdate = [&parsed](OpenAIProjectChatTransport, const QString& text) {
        parsed.texts << text;
    };
    callbacks.onStreamUpdate = [&parsed](const OpenAIProjectChatStreamUpdate& update) {
        parsed.updates.push_back(update);
    };
    return callbacks;
}

// The cuts are ascending offsets into the body, not piece lengths. For example, {3, 5} on eight
// bytes gives pieces of 3, 2 and 3 bytes. An error from consume becomes the result and ends the
// run at once, so finish is not called after a failure.
template <class Parser>
void feed(Parser& parser, Parsed& parsed, const QByteArray& body,
          const std::vector<qsizetype>& cuts)
{
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        if (auto consumed = parser.consume(QByteArrayView(body).sliced(from, cut - from));
            !consumed) {
            parsed.result = std::unexpected(consumed.error());
            return;
        }
        from = cut;
    }
    // The remainder is always fed, even when it is empty. With no cuts it is the whole body, and
    // an empty body still reaches consume once before finish.
    if (auto consumed = parser.consume(QByteArrayView(body).sliced(from)); !consumed) {
        parsed.result = std::unexpected(consumed.error());
        return;
    }
    parsed.result = parser.finish();
}

// Parses a Responses stream handed in as the given pieces (or whole).
Parsed parseStream(const QByteArray& body, const std::vector<qsizetype>& cuts = {},
                   OpenAIProjectChatTransport transport = OpenAIProjectChatTransport::directOpenAI)
{
    Parsed parsed;
    ResponsesStreamParser parser(transport, recorder(parsed));
    feed(parser, parsed, body, cuts);
    return parsed;
}

// Each event as one piece, so every event gets its own reports.
Parsed parseEventByEvent(const QByteArray& body)
{
    // The search starts at 1 so that an event line at the very start makes no cut and no empty
    // first piece. It looks for the bare text "event:", so a payload holding that text would be
    // cut there too.
    std::vector<qsizetype> cuts;
    for (qsizetype at = body.indexOf("event:", 1); at > 0; at = body.indexOf("event:", at + 1))
        cuts.push_back(at);
    return parseStream(body, cuts);
}

// The blank line ends the event as server-sent events are written. The parser, though, closes an
// event at the next event line or at the end of the body, as the report counts further down show.
QByteArray event(const char* name, const char* data)
{
    return QByteArray("event: ") + name + "\ndata: " + data + "\n\n";
}

// Going through the JSON library escapes quotes and line breaks in the text, so the payload stays
// on a single data line.
QByteArray delta(const QString& text)
{
    return event("response.output_text.delta",
                 nlohmann::json({{"delta", text.toStdString()}}).dump().c_str());
}

// The stream opens with a space that shows up nowhere in the reports: the texts are "Hel" and
// "Hello", and the count is 5 although the deltas hold 6 characters.
TEST(ResponsesStreamParser, AccumulatesDeltasAndReportsTheAnswer)
{
    const Parsed parsed =
        parseEventByEvent(delta(QStringLiteral(" Hel")) + delta(QStringLiteral("lo")));
    ASSERT_TRUE(parsed.result) << parsed.result.error().description().toStdString();
    EXPECT_EQ(parsed.result->assistantMessage, "Hello");
    EXPECT_EQ(parsed.texts, QStringList({"Hel", "Hello"}));
    ASSERT_EQ(parsed.updates.size(), 2u);
    EXPECT_EQ(parsed.updates.back().phase, Phase::draftingResponse);
    EXPECT_EQ(parsed.updates.back().rawOutputCharacterCount, 5);
    EXPECT_EQ(parsed.logs.back(), "stream directOpenAI final accumulated assistantChars=5 "
                                  "summary=false operationsChars=0 projectChars=0 tokens=0 "
                                  "assistantPreview=Hello");
}

TEST(ResponsesStreamParser, EventKindsAndTheirEdgeCases)
{
    // A done text replaces the deltas; an empty one leaves them.
    EXPECT_EQ(parseStream(delta("Fin") + delta("al!") +
                          event("response.output_text.done", R"({"text":" Final "})"))
                  .result->assistantMessage,
              "Final");
    EXPECT_EQ(parseStream(delta("Fin") + delta("al!") +
                          event("response.output_text.done", R"({"text":""})"))
                  .result->assistantMessage,
              "Final!");

    // Data before any event line is an event without a name.
    const Parsed unnamed =
        parseStream("data: {\"output_text\":\"Early\"}\n\n" + event("response.in_progress", "{}"));
    // The nameless event is logged as "unknown", and its output_text is still taken as the answer.
    EXPECT_EQ(unnamed.result->assistantMessage, "Early");
    EXPECT_TRUE(unnamed.logs.contains("stream directOpenAI event=unknown envelope outputChars=5"));

    // Two data lines of one event are joined with a line feed before decoding.
    EXPECT_EQ(
        parseStream("event: response.output_text.delta\ndata: {\"delta\":\ndata: \"split\"}\n")
            .result->assistantMessage,
        "split");

    // An event line after an event line only renames; [DONE] counts as no event.
    const Parsed done =
        parseStream("event: a\nevent: response.output_text.delta\ndata: {\"delta\":\"x\"}\n"
                    "\nevent: end\ndata: [DONE]\n");
    // The name "a" is dropped without being counted, which leaves events=1. The closing event is
    // logged by its data, [DONE], and not by its name "end".
    EXPECT_EQ(done.result->assistantMessage, "x");
    EXPECT_TRUE(done.logs.contains("stream directOpenAI event=[DONE] events=1 outputChars=1"));

    // An error envelope in any event fails before its delta is applied.
    const Parsed quota = parseStream(
        delta("ok ") + event("response.output_text.delta",
                             R"({"delta":"more","error":{"message":" quota exceeded "}})"));
    // The text received earlier doesn't rescue the reply: the result is the error alone, with its
    // message trimmed.
    ASSERT_FALSE(quota.result);
    EXPECT_EQ(quota.result.error(), Error::requestFailed("quota exceeded"));

    // An "error" event fails with the envelope's text, even an empty one.
    EXPECT_EQ(parseStream(event("error", R"({"message":"Bad things"})")).result.error(),
              Error::requestFailed("Bad things"));
    EXPECT_EQ(parseStream(event("error", R"({"code":3})")).result.error(),
              Error::requestFailed(""));

    // A completed event without output keeps the deltas but supplies ID and tokens.
    const Parsed completed = parseStream(
        delta("RESPONSE: Hi\nEDIT_SUMMARY: NONE") +
        event(
            "response.completed",
            R"({"type":"response.completed","response":{"id":"resp_9","usage":{"input_tokens":3,"output_tokens":4}}})"));
    // The accumulated text is split at its labels, so only the part after RESPONSE: becomes the
    // message. The tokens are the sum 3 + 4 = 7 from the usage nested in the response object.
    EXPECT_EQ(completed.result->assistantMessage, "Hi");
    EXPECT_EQ(completed.result->responseID, "resp_9");
    EXPECT_EQ(completed.result->totalTokensUsed, 7);

    // Two in_progress events give one first-event line and two reports.
    const Parsed progress =
        parseEventByEvent(event("response.in_progress", R"({"response":{"id":"r"}})") +
                          event("response.in_progress", "{}") + delta("x"));
    EXPECT_EQ(progress.logs.filter("event=response.in_progress").size(), 1);
    EXPECT_EQ(progress.logs.front(),
              "stream directOpenAI event=response.in_progress responseID=true tokens=0");
    // The three updates are one for each in_progress event and one for the delta. The first
    // already carries the response ID, taken from the nested response object.
    EXPECT_EQ(progress.updates.size(), 3u);
    EXPECT_EQ(progress.updates.front().phase, Phase::preparingContext);
    EXPECT_EQ(progress.updates.front().responseID, "r");
}

TEST(ResponsesStreamParser, EmptyOrUselessBodiesAreInvalid)
{
    const Parsed empty = parseStream({});
    EXPECT_EQ(empty.result.error(), Error::of(AIServiceError::invalidResponse));
    // An empty body still writes a log line, so a failure without any events leaves a trace.
    EXPECT_EQ(empty.logs,
              QStringList({"stream directOpenAI invalid: no output events=0 deltas=0"}));

    // A reply with the content type of JSON but no event lines.
    const Parsed json = parseStream(R"({"reply":"hi"})");
    EXPECT_EQ(json.result.error(), Error::of(AIServiceError::invalidResponse));

    // Undecodable data and an empty delta both count as events but not as deltas, hence events=2
    // deltas=0. Neither raises an error by itself; the failure comes from having no output at the
    // end.
    const Parsed useless = parseStream(event("response.output_text.delta", "not json") +
                                       event("response.output_text.delta", R"({"delta":""})"));
    EXPECT_EQ(useless.logs.back(), "stream directOpenAI invalid: no output events=2 deltas=0");
}

TEST(ResponsesStreamParser, DeltaLogLinesEvery512Characters)
{
    QByteArray body;
    for (int i = 0; i < 14; ++i)
        body += delta(QString(100, QLatin1Char('a' + i % 26)));
    const Parsed parsed = parseStream(body);
    // The first delta is logged, then the next one that brings at least 512 more characters than
    // the last logged count. From 100 the mark is 612, first passed at 700 with delta 7; from 700
    // it is 1212, first passed at 1300 with delta 13. The fourteenth delta, at 1400, adds too
    // little.
    EXPECT_EQ(parsed.logs.filter(" delta count=").join('|'),
              "stream directOpenAI delta count=1 outputChars=100|"
              "stream directOpenAI delta count=7 outputChars=700|"
              "stream directOpenAI delta count=13 outputChars=1300");
    // One piece: one text report and one progress report for the thirteen deltas it closes,
    // and one more of each when the end of the body closes the last.
    EXPECT_EQ(parsed.texts.size(), 2);
    EXPECT_EQ(parsed.updates.size(), 2u);
}

TEST(ResponsesStreamParser, ProgressPhasesFollowTheOutput)
{
    // Each call gets a fresh draft tracker, so no case sees the draft state of another. The phase
    // passed in is what comes back when the output gives no reason to move on.
    const auto phaseOf = [](const char* output) {
        ProjectDraftTracker draft;
        return projectChatProgressUpdate(OpenAIProjectChatTransport::framboltAI,
                                         QString::fromUtf8(output), Phase::preparingContext,
                                         std::nullopt, draft);
    };
    EXPECT_EQ(phaseOf("").phase, Phase::preparingContext);
    EXPECT_EQ(phaseOf("RESPONSE:\nDone.").phase, Phase::draftingResponse);
    // Text without a RESPONSE: label doesn't count as drafting, so the phase stays as it was.
    EXPECT_EQ(phaseOf("Thinking about it").phase, Phase::preparingContext);
    // The opening fence and its language tag are left out of the preview, so the count covers just
    // the six characters {"a":1 that have arrived so far.
    const auto drafting = phaseOf("RESPONSE: A\nEDIT_SUMMARY: B\nPROJECT_JSON:\n```json\n{\"a\":1");
    EXPECT_EQ(drafting.phase, Phase::generatingProjectJSON);
    EXPECT_EQ(drafting.proposedProjectJSONPreview, "{\"a\":1");
    EXPECT_EQ(drafting.proposedProjectJSONCharacterCount, 6);
    // A lone opening brace isn't enough to enter the project phase, although the PROJECT_JSON
    // label and the fence are already there.
    EXPECT_EQ(phaseOf("RESPONSE: A\nEDIT_SUMMARY: B\nPROJECT_JSON:\n```json\n{").phase,
              Phase::draftingResponse);
}

TEST(ResponsesStreamParser, AnyCuttingOfARecordedStreamGivesTheSameReply)
{
    // Random cuts land inside CR LF pairs, inside multi-byte characters and inside lines.
    std::mt19937 random(20261216);
    for (const char* name : {"stream_conversation.sse", "stream_operations.sse"}) {
        const QByteArray body = QByteArray::fromStdString(test::assistantFixture(name));
        const Parsed whole = parseStream(body);
        ASSERT_TRUE(whole.result) << name;
        for (int round = 0; round < 2000; ++round) {
            std::vector<qsizetype> cuts;
            // Every third round feeds single bytes, which splits at every possible place. The
            // others use pieces of 1 to 97 bytes.
            const int maximumPiece = round % 3 == 0 ? 1 : 1 + int(random() % 97);
            // Each step is at least 1 and the loop stops before the end of the body, so the
            // offsets rise strictly and no piece is empty, as the feed loop's slicing needs.
            for (qsizetype at = 1 + qsizetype(random() % maximumPiece); at < body.size();
                 at += 1 + qsizetype(random() % maximumPiece))
                cuts.push_back(at);
            const Parsed pieces = parseStream(body, cuts);
            ASSERT_TRUE(pieces.result) << name << " round " << round;
            ASSERT_EQ(*pieces.result, *whole.result) << name << " round " << round;
            // Only the last reports are compared, because the number of reports depends on how the
            // body was cut.
            ASSERT_EQ(pieces.texts.last(), whole.texts.last());
            ASSERT_EQ(pieces.updates.back(), whole.updates.back());
        }
    }
    const Parsed conversation =
        parseStream(QByteArray::fromStdString(test::assistantFixture("stream_conversation.sse")));
    EXPECT_EQ(conversation.result->assistantMessage,
              QStringLiteral("Grüße! The intro fades in over 0.5 s — café ☕ 👍🏽."));
    EXPECT_EQ(conversation.result->responseID, "resp_conv1");
    EXPECT_EQ(conversation.result->totalTokensUsed, 1248);
}

TEST(ChatLineSplitter, LineEndsAcrossPiecesAndTheLineLimit)
{
    // Holds a CR LF pair, a lone CR, a lone LF, an empty line and a two-byte character. A cut at
    // offset 2 parts the CR from its LF, and the LF must then not produce an extra empty line.
    const QByteArray body = "a\r\nb\rc\n\nd\xc3\xa9\r";
    // The bounds include 0 and the full size, so an empty first piece and an empty second piece
    // are covered as well.
    for (qsizetype cut = 0; cut <= body.size(); ++cut) {
        ChatLineSplitter splitter;
        QStringList lines;
        const auto collect = [&lines](QByteArrayView line) {
            lines << QString::fromUtf8(line);
            return true;
        };
        splitter.feed(QByteArrayView(body).first(cut), collect);
        splitter.feed(QByteArrayView(body).sliced(cut), collect);
        splitter.finish(collect);
        EXPECT_EQ(lines, QStringList({"a", "b", "c", "", QStringLiteral("dé")})) << cut;
    }
    // Eight bytes fit a limit of 8, so the line end isn't counted. The next line reaches 5 + 4 = 9
    // bytes over two pieces and is refused before any line end arrives, which keeps an endless
    // line from being buffered without bound.
    ChatLineSplitter small(8);
    const auto ignore = [](QByteArrayView) { return true; };
    EXPECT_EQ(small.feed("12345678\n", ignore), ChatLineSplitter::Status::ok);
    EXPECT_EQ(small.feed("12345", ignore), ChatLineSplitter::Status::ok);
    EXPECT_EQ(small.feed("6789", ignore), ChatLineSplitter::Status::lineTooLong);

    Parsed parsed;
    // The last argument is the line limit. The data line holds a hundred characters of text alone,
    // so it passes 64, and the parser turns the splitter's status into an invalid response.
    ResponsesStreamParser limited(OpenAIProjectChatTransport::framboltAI, recorder(parsed), 64);
    EXPECT_EQ(limited.consume(delta(QString(100, QLatin1Char('x')))).error(),
              Error::of(AIServiceError::invalidResponse));

    // A 10 MiB line with the default limits: the read ends as soon as the limit is passed.
    const Parsed huge = parseStream("event: response.output_text.delta\ndata: {\"delta\":\"" +
                                        QByteArray(10 * 1024 * 1024, 'y') + "\"}\n",
                                    {1024 * 1024, 9 * 1024 * 1024});
    EXPECT_EQ(huge.result.error(), Error::of(AIServiceError::invalidResponse));
    EXPECT_TRUE(huge.texts.isEmpty());

    // Malformed UTF-8 reads as U+FFFD; a NUL inside a JSON string stays.
    const Parsed malformed =
        parseStream("event: response.output_text.delta\ndata: {\"delta\":\"a\xff\"}\n"
                    "event: response.output_text.delta\ndata: {\"delta\":\"\\u0000b\"}\n");
    // The NUL is added as a QChar because a C string literal would end at it.
    EXPECT_EQ(malformed.result->assistantMessage, QStringLiteral("a\ufffd") + QChar(0) + "b");
}

TEST(GeneratePostStreamParser, LinesContentFullContentUsageAndErrors)
{
    const auto run = [](const QByteArray& body, const std::vector<qsizetype>& cuts = {}) {
        Parsed parsed;
        GeneratePostStreamParser parser(QStringLiteral("generatePost"), recorder(parsed));
        feed(parser, parsed, body, cuts);
        return parsed;
    };
    // The first line and its blank line take 25 bytes, so the cut at 26 falls after the "d" of the
    // second "data:". The first piece reports "Hel", and the second line is put together from both
    // pieces.
    const Parsed hello = run("data: {\"content\":\"Hel\"}\n\ndata: {\"content\":\"lo\"}\n", {26});
    EXPECT_EQ(hello.result->assistantMessage, "Hello");
    EXPECT_EQ(hello.texts, QStringList({"Hel", "Hello"}));
    EXPECT_EQ(hello.result->transport, OpenAIProjectChatTransport::framboltAI);

    // A fullContent replaces what has been gathered so far, where content is appended to it.
    EXPECT_EQ(run("data: {\"content\":\"Hello\"}\ndata: {\"fullContent\":\"Hello there\"}\n")
                  .result->assistantMessage,
              "Hello there");
    // A blank fullContent is passed over and doesn't wipe the text. The content on the same line
    // still counts, giving "A" + "B".
    EXPECT_EQ(run("data: {\"content\":\"A\"}\ndata: {\"fullContent\":\"  \",\"content\":\"B\"}\n")
                  .result->assistantMessage,
              "AB");

    const Parsed recorded =
        run(QByteArray::fromStdString(test::assistantFixture("generate_post.txt")));
    EXPECT_EQ(recorded.result->assistantMessage, "Done, nothing to change.");
    EXPECT_EQ(recorded.result->proposalSummary, std::nullopt);
    EXPECT_EQ(recorded.result->totalTokensUsed, 15);
    EXPECT_EQ(recorded.result->responseID, std::nullopt);

    // A data line must start in the first column, so the indented one is ignored like the event
    // line. Neither [DONE] nor a true done flag ends the reading, since the "!" that follows is
    // still appended.
    const Parsed ignored =
        run("event: x\n data: {\"content\":\"no\"}\ndata: [DONE]\n"
            "data: {\"content\":\"yes\",\"done\":true}\ndata: {\"content\":\"!\"}\n");
    EXPECT_EQ(ignored.result->assistantMessage, "yes!");
    // "[DONE]" counts as the first data line, so the first decoded line writes no log line.
    EXPECT_TRUE(ignored.logs.filter("compatibility stream lines=").isEmpty());

    // An error line fails the request even after text has arrived. Its details are blank, so the
    // error text is used.
    EXPECT_EQ(run("data: {\"content\":\"x\"}\ndata: {\"error\":\"failed\",\"details\":\" \"}\n")
                  .result.error(),
              Error::requestFailed("failed"));
    const Parsed none = run("event: x\n\n");
    EXPECT_EQ(none.result.error(), Error::of(AIServiceError::invalidResponse));
    EXPECT_EQ(none.logs.back(),
              "backend /generatePost compatibility invalid: no streamed output lines=0");

    QByteArray lines;
    for (int i = 0; i < 13; ++i)
        lines +=
            "data: " +
            QByteArray::fromStdString(nlohmann::json({{"content", std::string(100, 'z')}}).dump()) +
            "\n";
    // Thirteen lines of 100 characters give three log lines, which fits the spacing of the other
    // parser: at 100, 700 and 1300 characters.
    EXPECT_EQ(run(lines).logs.filter("compatibility stream lines=").size(), 3);
}

} // namespace
} // namespace frambolt
