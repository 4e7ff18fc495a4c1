// The chat service against loopback servers speaking the backend's and the provider's
// protocols through real Qt Network: recorded bodies replayed in pieces.

#include "cloud/assistant/assistant_chat_client.h"
#include "cloud/assistant/chat_text.h"
#include "cloud/assistant/project_chat_service.h"

#include "assistant_test_support.h"
#include "cloud/cloud_test_support.h"
#include "cloud/raw_reply_server.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QThread>

namespace frambolt {
namespace {

using Error = OpenAIProjectChatServiceError;
using test::assistantFixture;
using test::AssistantLoopback;

// What one request reported, in order of arrival for each kind. The result stays empty until the
// completion has been called, which tells "no answer yet" from an error.
struct Outcome {
    QStringList logs;
    QStringList texts;
    std::vector<OpenAIProjectChatStreamUpdate> updates;
    std::optional<ProjectChatResult> result;
};

// Sets up a request that is eligible for the backend and has no provider key. One loopback server
// plays both the backend, under /functions/, and the provider, under /v1, so its request list
// shows the order in which the routes were tried.
class ProjectChatServiceTest : public ::testing::Test {
protected:
    ProjectChatServiceTest()
    {
        configuration.providerBaseURL = loopback.url("/v1");
        request.functionsBaseURL = loopback.url("/functions/");
        // The blanks around the id are deliberate: the service has to trim them, and the bodies
        // are checked for "user-1".
        request.authenticatedUserID = QStringLiteral("  user-1 \n");
        request.idToken = QStringLiteral("id-token-1");
        request.userMessage = QStringLiteral("Make it vertical");
        request.contextSummary = QStringLiteral("Project: Demo");
        request.projectJSON = QStringLiteral("{\"clips\":[]}");
    }

    // Runs one request to its end with the current configuration and request members, so a test
    // changes those between runs. A timeout is recorded as a failure, but the outcome is still
    // returned, with its result empty.
    Outcome run()
    {
        OpenAIProjectChatService service(configuration);
        Outcome outcome;
        ProjectChatCallbacks callbacks;
        callbacks.onDiagnosticLog = [&](const QString& line) { outcome.logs << line; };
        callbacks.onAssistantTextUpdate = [&](OpenAIProjectChatTransport, const QString& text) {
            outcome.texts << text;
        };
        callbacks.onStreamUpdate = [&](const OpenAIProjectChatStreamUpdate& update) {
            outcome.updates.push_back(update);
        };
        service.respond(request, callbacks,
                        [&](ProjectChatResult result) { outcome.result = std::move(result); });
        EXPECT_TRUE(test::waitUntil([&] { return outcome.result.has_value(); }));
        return outcome;
    }

    // The index counts requests over the whole test, not per run. Both at() and parse() throw on a
    // missing request or a body that is not JSON, which fails the test.
    nlohmann::json body(size_t index) const
    {
        return nlohmann::json::parse(loopback.requests().at(index).body);
    }

    AssistantLoopback loopback;
    ProjectChatServiceConfiguration configuration;
    ProjectChatRequest request;
};

// The first function answers 404, so the service moves on to the second, which streams. Pieces of
// 7 bytes split events and lines at arbitrary places, and the content type is in mixed case to
// show that the comparison ignores case.
TEST_F(ProjectChatServiceTest, MissingFunctionThenAStreamedAnswer)
{
    loopback.missing("/functions/projectChat");
    loopback.replay("/functions/chatProject", 200, "Text/Event-Stream; charset=utf-8",
                    assistantFixture("stream_operations.sse"), 7);
    // A single blank is not empty, so it is sent unchanged; unlike the user id, this value is not
    // trimmed. Values that are really empty are left out, see BodiesLeaveOutEmptyOptionalValues.
    request.previousResponseID = QStringLiteral(" ");
    request.previewImageDataURL = QStringLiteral("data:image/jpeg;base64,AAAA");

    const Outcome outcome = run();
    ASSERT_TRUE(outcome.result->has_value()) << outcome.result->error().description().toStdString();
    const OpenAIProjectChatReply& reply = **outcome.result;
    EXPECT_EQ(reply.transport, OpenAIProjectChatTransport::framboltAI);
    EXPECT_EQ(reply.assistantMessage, "I can switch the canvas to 9:16.");
    EXPECT_EQ(reply.proposalSummary, "Switch the canvas ratio to 9:16.");
    EXPECT_TRUE(reply.proposedOperationsJSON->startsWith("{\"mode\":\"operations\""));
    EXPECT_EQ(reply.responseID, "resp_edit1");
    EXPECT_EQ(reply.totalTokensUsed, 1020);

    // One line for each endpoint tried: projectChat, then chatProject.
    EXPECT_EQ(outcome.logs.filter(QRegularExpression("^backend POST /")).size(), 2);
    EXPECT_EQ(outcome.logs.filter(" status=").size(), 2);
    EXPECT_EQ(outcome.logs.filter("404, trying next endpoint").size(), 1);
    EXPECT_TRUE(outcome.logs.contains(
        "backend /chatProject status=200 contentType=text/event-stream; charset=utf-8"));
    EXPECT_TRUE(outcome.logs.contains("backend /chatProject streaming response"));
    EXPECT_EQ(outcome.logs.filter("backend /chatProject stream complete assistantChars=32").size(),
              1);
    // The route line gives sizes and flags in place of content: "Project: Demo" has 13 characters
    // and {"clips":[]} has 12.
    EXPECT_EQ(outcome.logs.front(),
              "route profile=conversation backend=true directOpenAI=false previousResponseID=true "
              "contextChars=13 requestJSONChars=12 preview=true");
    EXPECT_FALSE(outcome.texts.isEmpty());
    EXPECT_EQ(outcome.texts.last(), "I can switch the canvas to 9:16.");
    EXPECT_EQ(outcome.updates.back().phase, OpenAIProjectChatProgressPhase::draftingResponse);
    EXPECT_EQ(outcome.updates.back().responseID, "resp_edit1");

    const auto requests = loopback.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Both attempts must carry the same token and body. The previous response id goes out under
    // two spellings, and both must be filled.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(requests[i].authorization, "Bearer id-token-1");
        const auto sent = body(i);
        EXPECT_EQ(sent["auth"], "user-1");
        EXPECT_EQ(sent["previous_response_id"], " ");
        EXPECT_EQ(sent["previousResponseID"], " ");
        EXPECT_EQ(sent["model"], "gemini-3-flash-preview");
        EXPECT_EQ(sent["reasoning"], nlohmann::json({{"effort", "low"}}));
        EXPECT_EQ(sent["store"], true);
        EXPECT_EQ(sent["previewImageDataURL"], "data:image/jpeg;base64,AAAA");
        EXPECT_EQ(sent["projectJSON"], "{\"clips\":[]}");
    }
    EXPECT_EQ(requests[0].body, requests[1].body);
}

// After an error the backend is asked again only if the message says that the model is not
// supported. Other errors end the request, even if they mention a model.
TEST_F(ProjectChatServiceTest, RetryRuleForModelErrors)
{
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::optional<Error> error; // none: chatProject is tried and answers
    };
    // The cases also cover where the message comes from: an "error" text, a "message" text, the
    // provider's own error shape, and an HTML page, which yields no message, so just the status
    // remains.
    const Case cases[] = {
        {"unsupported model", 400, assistantFixture("error_functions.json"), std::nullopt},
        {"model overloaded", 500, R"({"error":"Model overloaded"})",
         Error::requestFailed("Model overloaded")},
        {"not found without model", 500, R"({"message":"Not found"})",
         Error::requestFailed("Not found")},
        {"html page", 500, assistantFixture("error_page.html"), Error::status(500)},
        {"provider shape", 503, assistantFixture("error_provider.json"),
         Error::requestFailed("quota exceeded")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own server: httplib keeps the first handler registered for a path,
        // and the request count has to start at zero.
        AssistantLoopback server;
        configuration.providerBaseURL = server.url("/v1");
        request.functionsBaseURL = server.url("/functions/");
        server.replay("/functions/projectChat", c.status, "application/json", c.body, 5);
        // chatProject could answer in each case, so a request count of 1 shows that the service
        // chose not to ask it.
        server.replay("/functions/chatProject", 200, "application/json",
                      assistantFixture("envelope_structured.json"));
        const auto requests = [&] { return server.requests(); };

        OpenAIProjectChatService service(configuration);
        QStringList logs;
        std::optional<ProjectChatResult> result;
        service.respond(request, {.onDiagnosticLog = [&](const QString& l) { logs << l; }},
                        [&](ProjectChatResult r) { result = std::move(r); });
        ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
        if (c.error) {
            ASSERT_FALSE(result->has_value());
            EXPECT_EQ(result->error(), *c.error);
            EXPECT_EQ(requests().size(), 1u);
        } else {
            ASSERT_TRUE(result->has_value()) << logs.join('\n').toStdString();
            EXPECT_TRUE(
                logs.contains("backend /projectChat retrying after recoverable model error"));
            ASSERT_EQ(requests().size(), 2u);
            // The retry goes to the other endpoint with an unchanged body, model included.
            EXPECT_EQ(requests()[0].body, requests()[1].body);
            EXPECT_EQ((*result)->assistantMessage, "Moved the title up.");
            EXPECT_EQ((*result)->proposalSummary, "Move the title");
            EXPECT_EQ((*result)->proposedProjectJSON, std::nullopt);
            EXPECT_EQ((*result)->totalTokensUsed, 321);
            EXPECT_EQ((*result)->transport, OpenAIProjectChatTransport::framboltAI);
        }
    }
    // The status code is kept in the error for comparison but does not appear in the text for the
    // user.
    EXPECT_EQ(Error::status(500).description(), "Nimbra returned an invalid chat response.");
}

// Runs the same request twice, without and with a provider key. The provider's handler is ready
// from the start, so the first run shows that it is not asked without a key.
TEST_F(ProjectChatServiceTest, AllFunctionsMissingFallsBackToTheOwnKey)
{
    for (const char* name :
         {"/functions/projectChat", "/functions/chatProject", "/functions/generatePost"})
        loopback.missing(name);
    loopback.replay("/v1/responses", 200, "text/event-stream",
                    assistantFixture("stream_conversation.sse"), 3);

    const Outcome unavailable = run();
    ASSERT_FALSE(unavailable.result->has_value());
    EXPECT_EQ(unavailable.result->error(), Error::of(AIServiceError::backendUnavailable));
    EXPECT_EQ(unavailable.result->error().description(),
              "Nimbra is unavailable right now. Enter an OpenAI API key to keep using chat.");
    EXPECT_TRUE(unavailable.logs.contains("backend /generatePost unavailable"));
    // One request for each of the three functions and none to the provider.
    EXPECT_EQ(loopback.requestCount(), 3u);

    // The line break and blanks around the key have to be trimmed, since they would not be valid
    // in the authorization header checked below.
    request.apiKey = QStringLiteral("  sk-test-secret\n");
    request.previousResponseID = QStringLiteral("resp_prev");
    const Outcome direct = run();
    ASSERT_TRUE(direct.result->has_value()) << direct.result->error().description().toStdString();
    EXPECT_EQ((*direct.result)->transport, OpenAIProjectChatTransport::directOpenAI);
    // The body arrives in pieces of 3 bytes, which cut through characters such as the 4-byte
    // emoji. The text comes out right only if bytes are joined before they are decoded.
    EXPECT_EQ((*direct.result)->assistantMessage,
              QStringLiteral("Grüße! The intro fades in over 0.5 s — café ☕ 👍🏽."));
    const auto requests = loopback.requests();
    // 3 from the first run, then 3 functions and 1 provider call from the second. Index 5 is
    // therefore the second generatePost request and index 6 the provider's.
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests[6].path, "/v1/responses");
    EXPECT_EQ(requests[6].authorization, "Bearer sk-test-secret");
    const auto sent = body(6);
    EXPECT_EQ(sent["model"], "gpt-5.4");
    EXPECT_EQ(sent["stream"], true);
    EXPECT_EQ(sent["previous_response_id"], "resp_prev");
    // The second spelling is for the backend; the provider gets just its own field name.
    EXPECT_FALSE(sent.contains("previousResponseID"));
    // There is no preview image in this request, so the content holds the text part alone.
    EXPECT_EQ(sent["input"][0]["content"].size(), 1u);
    EXPECT_EQ(sent["input"][0]["content"][0]["text"],
              "Current Frambolt context:\nProject: Demo\n\nCurrent Frambolt JSON context:\n"
              "```json\n{\"clips\":[]}\n```\n\nUser request:\nMake it vertical");
    // The generatePost body of the compatibility attempt.
    const auto compatibility = body(5);
    EXPECT_EQ(compatibility["type"], "block");
    EXPECT_EQ(compatibility["maxTokens"], 16384);
    EXPECT_EQ(compatibility["captions"], "");
    EXPECT_EQ(requests[5].authorization, "Bearer id-token-1");
    // Looks for the start of the key, so a log line with a shortened key fails too.
    for (const QString& line : direct.logs)
        EXPECT_FALSE(line.contains("sk-test")) << line.toStdString();
}

// generatePost is the last backend endpoint tried. It answers in plain text and not as an event
// stream, but the reply still counts as coming from the backend, and its log lines are marked
// "compatibility".
TEST_F(ProjectChatServiceTest, CompatibilityFunctionAnswers)
{
    loopback.missing("/functions/projectChat");
    loopback.missing("/functions/chatProject");
    loopback.replay("/functions/generatePost", 200, "text/plain",
                    assistantFixture("generate_post.txt"), 4);
    const Outcome outcome = run();
    ASSERT_TRUE(outcome.result->has_value());
    EXPECT_EQ((*outcome.result)->assistantMessage, "Done, nothing to change.");
    EXPECT_EQ((*outcome.result)->totalTokensUsed, 15);
    EXPECT_EQ((*outcome.result)->transport, OpenAIProjectChatTransport::framboltAI);
    EXPECT_TRUE(outcome.logs.contains("backend /generatePost compatibility status=200"));
    EXPECT_TRUE(outcome.logs.contains("backend /generatePost compatibility success"));
}

// A 200 answer that is not an event stream is read whole and then interpreted, from the structured
// form down to the raw text.
TEST_F(ProjectChatServiceTest, BufferedAnswers)
{
    struct Case {
        const char* name;
        std::string body;
        std::optional<QString> message; // none: invalid response
        const char* logLine;
    };
    // The plain text case has its markers on one line, and the message must still end before
    // EDIT_SUMMARY. An empty object parses but holds no text, so the raw "{}" becomes the message,
    // while a body without any bytes is an error.
    const Case cases[] = {
        {"output items", assistantFixture("envelope_output.json"), "Hello from the backend.",
         "backend /projectChat parsed reply"},
        {"plain text", "RESPONSE: Done. EDIT_SUMMARY: none", "Done.",
         "backend /projectChat raw-text fallback"},
        {"empty object", "{}", "{}", "backend /projectChat empty envelope text, raw fallback"},
        {"empty body", "", std::nullopt, "backend /projectChat decode failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssistantLoopback server;
        request.functionsBaseURL = server.url("/functions/");
        server.replay("/functions/projectChat", 200, "application/json", c.body, 16);
        OpenAIProjectChatService service(configuration);
        QStringList logs;
        // Counts text and progress reports together. A buffered answer has no intermediate states,
        // so the caller gets log lines and the result alone.
        int reports = 0;
        std::optional<ProjectChatResult> result;
        service.respond(request,
                        {.onAssistantTextUpdate = [&](auto, const QString&) { ++reports; },
                         .onStreamUpdate = [&](const auto&) { ++reports; },
                         .onDiagnosticLog = [&](const QString& l) { logs << l; }},
                        [&](ProjectChatResult r) { result = std::move(r); });
        ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(logs.filter(c.logLine).size(), 1) << logs.join('\n').toStdString();
        EXPECT_EQ(reports, 0);
        if (c.message) {
            ASSERT_TRUE(result->has_value());
            EXPECT_EQ((*result)->assistantMessage, *c.message);
        } else {
            EXPECT_EQ(result->error(), Error::of(AIServiceError::invalidResponse));
        }
    }
}

// Changes the same request step by step, so each part starts from what the one before left behind.
// In particular, the key set in the second part is still there in the third.
TEST_F(ProjectChatServiceTest, RouteChoiceWithoutBackend)
{
    // No functions URL (a demo project without one) and no key: nothing is sent.
    request.functionsBaseURL.reset();
    const Outcome noKey = run();
    EXPECT_EQ(noKey.result->error(), Error::of(AIServiceError::missingAPIKey));
    EXPECT_TRUE(noKey.logs.front().contains("backend=false directOpenAI=false"));

    // A user ID of blanks makes the backend ineligible; with a key the provider answers.
    request.functionsBaseURL = loopback.url("/functions/");
    request.authenticatedUserID = QStringLiteral("   ");
    request.apiKey = QStringLiteral("sk-1");
    loopback.replay("/v1/responses", 401, "application/json",
                    assistantFixture("error_provider.json"));
    // A message in the provider's body takes precedence over the status, so the 401 shows up as
    // "quota exceeded".
    const Outcome quota = run();
    EXPECT_EQ(quota.result->error(), Error::requestFailed("quota exceeded"));
    EXPECT_TRUE(quota.logs.contains("direct OpenAI status=401"));

    // Signed in but no ID token to show: the backend is not asked without one.
    request.authenticatedUserID = QStringLiteral("user-1");
    request.idToken.reset();
    // The key "sk-1" is still set, yet the request does not fall back to the provider: a signed-in
    // user without a token gets the sign-in error. The count of 1 below is the provider call from
    // the part before.
    EXPECT_EQ(run().result->error(), Error::of(AIServiceError::authenticationRequired));
    EXPECT_EQ(loopback.requestCount(), 1u);
}

// On the provider's route, a failure without a readable message becomes the general invalid
// response error, and so does a successful answer of the wrong type.
TEST_F(ProjectChatServiceTest, DirectRouteErrors)
{
    request.functionsBaseURL.reset();
    request.apiKey = QStringLiteral("sk-1");
    loopback.server.Post("/v1/responses", [&](const httplib::Request& r, httplib::Response& res) {
        loopback.record(r);
        // The request is recorded first, so the count is 1 for the first run. One handler can
        // therefore give each of the three runs a different answer.
        const int n = int(loopback.requestCount());
        if (n == 1) {
            res.status = 500;
            res.set_content("upstream exploded", "text/plain");
        } else if (n == 2) {
            res.status = 404;
            res.set_content("{}", "application/json");
        } else {
            res.set_content("{\"output_text\":\"not a stream\"}", "application/json");
        }
    });
    EXPECT_EQ(run().result->error(), Error::of(AIServiceError::invalidResponse));
    EXPECT_EQ(run().result->error(), Error::of(AIServiceError::invalidResponse));
    EXPECT_EQ(run().result->error(), Error::of(AIServiceError::invalidResponse));
    // One request per run: none of these failures is retried.
    EXPECT_EQ(loopback.requestCount(), 3u);
}

// Once an answer has begun, a failure ends the request. Starting again on another route would
// produce a second answer after the user has already seen part of the first.
TEST_F(ProjectChatServiceTest, StreamFailuresEndTheRequest)
{
    // An error event after some text.
    loopback.replay("/functions/projectChat", 200, "text/event-stream",
                    assistantFixture("stream_error.sse"), 9);
    const Outcome failed = run();
    EXPECT_EQ(failed.result->error(), Error::requestFailed("Model overloaded, try again"));
    // chatProject was not asked, although the same kind of request moves on to it after a 404.
    EXPECT_EQ(loopback.requestCount(), 1u);

    // A connection dropped in the middle of the body: the transfer error, no other route.
    AssistantLoopback dropping;
    request.functionsBaseURL = dropping.url("/functions/");
    // With a key the provider's route would be open as well, so the transfer error below also
    // shows that the service did not change over to it.
    request.apiKey = QStringLiteral("sk-1");
    dropping.server.Post("/functions/projectChat", [&](const httplib::Request& r,
                                                       httplib::Response& res) {
        dropping.record(r);
        // Promises a longer body and closes the connection after the first event.
        const std::string first = "event: response.output_text.delta\ndata: {\"delta\":\"Hi\"}\n\n";
        // The declared length is 1000 bytes more than what is sent. Returning false on the next
        // call makes httplib give up and close, so the client sees a body shorter than promised.
        res.set_content_provider(first.size() + 1000, "text/event-stream",
                                 [first](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset > 0)
                                         return false;
                                     return sink.write(first.data(), first.size());
                                 });
    });
    const Outcome dropped = run();
    ASSERT_FALSE(dropped.result->has_value());
    EXPECT_EQ(dropped.result->error().kind, Error::Kind::transfer);
    EXPECT_EQ(dropping.requestCount(), 1u);

    // A body past the limit is an invalid response.
    AssistantLoopback big;
    request.functionsBaseURL = big.url("/functions/");
    // 5000 bytes against a limit of 1000. The limit decides the error here, not the reply's status
    // of 500.
    configuration.maximumBodyBytes = 1000;
    big.replay("/functions/projectChat", 500, "text/plain", std::string(5000, 'x'), 512);
    EXPECT_EQ(run().result->error(), Error::of(AIServiceError::invalidResponse));
}

// A chunked body has no length to compare with, so a cut can look like a normal end. The completed
// event, or else a declared length, has to prove that the answer is whole, and the text received
// before a cut is still reported.
TEST_F(ProjectChatServiceTest, AChunkedStreamCutBeforeItsLastEventFailsWithTheTextKept)
{
    // An answer of 20 deltas, one chunk each, then the completed event in a chunk of its own.
    QByteArray deltas;
    QByteArray chunks;
    // Frames data as one HTTP chunk: the size in hexadecimal, a line break, the data, a line
    // break. A delta event here has 69 bytes, so its chunk starts with "45".
    const auto chunk = [](const QByteArray& data) {
        return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    };
    for (int i = 0; i < 20; ++i) {
        // Each delta carries 15 equal letters, so the full text has 20 * 15 = 300 characters, the
        // number checked for complete answers.
        const QByteArray delta = "event: response.output_text.delta\ndata: {\"delta\":\"" +
                                 QByteArray(15, char('a' + i)) + "\"}\n\n";
        deltas += delta;
        chunks += chunk(delta);
    }
    const QByteArray completed =
        "event: response.completed\ndata: {\"response\":{\"id\":\"resp_cut\"}}\n\n";
    const QByteArray chunkedHead = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                                   "Transfer-Encoding: chunked\r\n\r\n";
    // The same events with a Content-Length in place of chunks, so the client can tell for itself
    // that nothing is missing.
    const auto sized = [](const QByteArray& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    struct Case {
        const char* name;
        QByteArray reply;
        bool complete;
        int rounds; // a cut that Qt may take for a whole body runs many times
    };
    // The second case keeps 30 bytes of the last chunk: 4 for its size line and 26 of the 64 data
    // bytes, which is the event's name line without its data. The third ends the body correctly
    // but lacks the completed event, and that must fail just like a cut.
    const Case cases[] = {
        {"cut between chunks", chunkedHead + chunks, false, 50},
        {"cut inside a chunk", chunkedHead + chunks + chunk(completed).left(30), false, 50},
        {"whole chunked body without the last event", chunkedHead + chunks + "0\r\n\r\n", false, 4},
        {"whole chunked body", chunkedHead + chunks + chunk(completed) + "0\r\n\r\n", true, 4},
        // A length proves the end: the deltas alone are an answer.
        {"whole sized body without the last event", sized(deltas), true, 4},
    };
    // Needed for the rounds without a functions URL, which go to the provider. Both routes lead to
    // the same server, so they get the same bytes.
    request.apiKey = QStringLiteral("sk-1");
    // Qt takes some cuts for whole bodies only when the data and the close arrive together,
    // others only when they arrive apart: rounds alternate between both, and between the
    // backend's route and the provider's.
    for (const Case& c : cases) {
        test::RawReplyServer now(c.reply, 0);
        test::RawReplyServer late(c.reply, 10);
        for (int round = 0; round < c.rounds; ++round) {
            // The lowest bit of the round picks the server and the next one the route. Rounds 0 to
            // 3 are now/backend, late/backend, now/provider and late/provider, so 4 rounds cover
            // each pair once.
            const test::RawReplyServer& server = round % 2 ? late : now;
            configuration.providerBaseURL = server.url(QStringLiteral("/v1"));
            if ((round / 2) % 2)
                request.functionsBaseURL.reset();
            else
                request.functionsBaseURL = server.url(QStringLiteral("/functions/"));
            const Outcome outcome = run();
            ASSERT_TRUE(outcome.result) << c.name;
            // Holds for the failing cases too: the text that arrived before the cut has been
            // reported to the caller.
            ASSERT_FALSE(outcome.texts.isEmpty()) << c.name;
            if (c.complete) {
                ASSERT_TRUE(outcome.result->has_value())
                    << c.name << ": " << outcome.result->error().description().toStdString();
                EXPECT_EQ(chat_text::characterCount((*outcome.result)->assistantMessage), 300)
                    << c.name;
                continue;
            }
            ASSERT_FALSE(outcome.result->has_value()) << c.name << " round " << round;
            EXPECT_EQ(outcome.result->error().kind, Error::Kind::transfer) << c.name;
            // The error is the same whether Qt reported the closed connection itself or took the
            // body for a whole one, so callers have a single case to handle.
            EXPECT_EQ(outcome.result->error().code, QNetworkReply::RemoteHostClosedError) << c.name;
        }
    }
}

// Checks the rule behind RetryRuleForModelErrors directly. The message must mention a model and
// also say that it is unsupported or gone: "Model overloaded" has just the first part and "Not
// found" just the second.
TEST_F(ProjectChatServiceTest, ShouldRetryRule)
{
    const auto retry = [](const char* message) {
        return OpenAIProjectChatService::shouldRetryFramboltBackend(Error::requestFailed(message));
    };
    EXPECT_TRUE(retry("Unsupported model foo"));
    // Upper case and surrounding blanks make no difference.
    EXPECT_TRUE(retry("  The requested MODEL is gone "));
    EXPECT_TRUE(retry("model xyz does not exist"));
    EXPECT_FALSE(retry("Model overloaded"));
    EXPECT_FALSE(retry("Not found"));
    // An error without a message gives nothing to judge by, so it is not retried, not even for
    // status 404.
    EXPECT_FALSE(OpenAIProjectChatService::shouldRetryFramboltBackend(Error::status(404)));
    EXPECT_FALSE(OpenAIProjectChatService::shouldRetryFramboltBackend(
        Error::of(AIServiceError::invalidResponse)));
}

TEST_F(ProjectChatServiceTest, ConfigurationFromTheEnvironment)
{
    // The environment is passed in as a value, so the cases do not depend on the variables of the
    // process that runs the tests.
    const auto load = [](CloudEnvironment env) {
        return ProjectChatServiceConfiguration::load(CloudInfoDictionary::object(), env);
    };
    EXPECT_EQ(load({}).providerBaseURL, QUrl("https://api.openai.com/v1"));
    EXPECT_EQ(projectChatResponsesURL(load({}).providerBaseURL),
              QUrl("https://api.openai.com/v1/responses"));
    // Plain http is accepted here because the address is the machine itself.
    EXPECT_EQ(load({{"OPENAI_BASE_URL", "http://127.0.0.1:9/v1"}}).providerBaseURL,
              QUrl("http://127.0.0.1:9/v1"));
    EXPECT_EQ(load({{"OPENAI_BASE_URL", "https://proxy.example/v1/"}}).providerBaseURL,
              QUrl("https://proxy.example/v1/"));
    // The configured URL keeps its trailing slash; joining the path must not turn it into a double
    // one.
    EXPECT_EQ(projectChatResponsesURL(QUrl("https://proxy.example/v1/")),
              QUrl("https://proxy.example/v1/responses"));
    // The key is never sent in the clear to another machine.
    EXPECT_EQ(load({{"OPENAI_BASE_URL", "http://proxy.example/v1"}}).providerBaseURL,
              QUrl("https://api.openai.com/v1"));
    // Blanks around a model name are trimmed. The two variables set different routes: the first
    // the provider's model, the second the backend's.
    const auto models = load({{"FRAMBOLT_ASSISTANT_OPENAI_MODEL", " gpt-x "},
                              {"FRAMBOLT_ASSISTANT_BACKEND_MODEL", "gem-y"}});
    EXPECT_EQ(models.directModel, "gpt-x");
    EXPECT_EQ(models.backendModel, "gem-y");
}

// Here the optional values are set but empty. They must be treated like values that were not set,
// so the receiver does not get an empty id or image address.
TEST_F(ProjectChatServiceTest, BodiesLeaveOutEmptyOptionalValues)
{
    request.previousResponseID = QString();
    request.previewImageDataURL = QString();
    const auto backend = projectChatBackendBody(request, "user-1", "m", "i");
    EXPECT_FALSE(backend.contains("previous_response_id"));
    EXPECT_FALSE(backend.contains("previousResponseID"));
    EXPECT_FALSE(backend.contains("previewImageDataURL"));
    const auto direct = projectChatDirectBody(request, "m", "i");
    EXPECT_FALSE(direct.contains("previous_response_id"));
    EXPECT_EQ(direct["input"][0]["content"].size(), 1u);

    request.previewImageDataURL = QStringLiteral("data:image/jpeg;base64,QQ==");
    // The image is added as a second content item, after the text.
    const auto withImage = projectChatDirectBody(request, "m", "i");
    EXPECT_EQ(
        withImage["input"][0]["content"][1],
        nlohmann::json({{"type", "input_image"}, {"image_url", "data:image/jpeg;base64,QQ=="}}));
    EXPECT_EQ(transportFromStoredText(" FramboltAI\n"), OpenAIProjectChatTransport::framboltAI);
    EXPECT_EQ(transportFromStoredText("directopenai"), OpenAIProjectChatTransport::directOpenAI);
    // Stored text that matches no known transport gives no value rather than a default, so the
    // caller has to decide what to do with it.
    EXPECT_EQ(transportFromStoredText("openai"), std::nullopt);
}

// The client front: the service on its own thread, reports delivered on this one.
class AssistantChatClientTest : public ProjectChatServiceTest {};

// Each callback compares its thread with the one that started the request. The plain variables
// they write to need no lock as long as that holds.
TEST_F(AssistantChatClientTest, RunsOffThisThreadAndDeliversInOrder)
{
    loopback.replay("/functions/projectChat", 200, "text/event-stream",
                    assistantFixture("stream_conversation.sse"), 5);
    int tokenRequests = 0;
    // The client asks for a token through a callback and continues when the answer is called, so
    // the token may also arrive later.
    AssistantChatClient client(configuration, [&](auto answer) {
        ++tokenRequests;
        answer(QStringLiteral("fresh-token"));
    });
    // Without a token of its own, the request can succeed only with the one from the callback,
    // which the server then sees in the header.
    request.idToken.reset();
    QThread* const mine = QThread::currentThread();
    QStringList order;
    std::optional<ProjectChatResult> result;
    bool allOnMyThread = true;
    const auto call = client.respond(request,
                                     {.onAssistantTextUpdate =
                                          [&](auto, const QString&) {
                                              allOnMyThread &= QThread::currentThread() == mine;
                                              order << "text";
                                          },
                                      .onStreamUpdate =
                                          [&](const auto&) {
                                              allOnMyThread &= QThread::currentThread() == mine;
                                              order << "progress";
                                          },
                                      .onDiagnosticLog =
                                          [&](const QString&) {
                                              allOnMyThread &= QThread::currentThread() == mine;
                                              order << "log";
                                          }},
                                     [&](ProjectChatResult r) {
                                         allOnMyThread &= QThread::currentThread() == mine;
                                         result = std::move(r);
                                     });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE(allOnMyThread);
    // One request asks for one token.
    EXPECT_EQ(tokenRequests, 1);
    EXPECT_EQ(loopback.requests().at(0).authorization, "Bearer fresh-token");
    EXPECT_TRUE(order.contains("text"));
    EXPECT_TRUE(order.contains("progress"));
    EXPECT_FALSE(call.isRunning());
    // Nothing arrives after the completion.
    QCoreApplication::processEvents();
    const auto seen = order.size();
    // A condition that stays false makes this run the event loop for 100 ms, enough for a late
    // report to be delivered and counted.
    test::waitUntil([] { return false; }, 100);
    EXPECT_EQ(order.size(), seen);
}

// The server sends one event and then falls silent, so the request can end only through the
// cancel. It checks that the call stops, that the connection is closed, and that the caller hears
// nothing more.
TEST_F(AssistantChatClientTest, CancelOnAStalledServerEndsQuickly)
{
    // Both flags are set on the server's thread and read on this one, hence atomic. The handler
    // refers to them, so the test has to see the connection closed before it leaves.
    std::atomic<bool> connectionClosed{false};
    std::atomic<bool> headSent{false};
    loopback.server.Post(
        "/functions/projectChat", [&](const httplib::Request& r, httplib::Response& res) {
            loopback.record(r);
            res.set_chunked_content_provider(
                "text/event-stream", [&](size_t offset, httplib::DataSink& sink) {
                    // The first call sends the event. The second stays in the loop below until the
                    // client disconnects or the fixture shuts down; without the check of stopping,
                    // the server's destructor could wait for this thread forever.
                    if (offset == 0) {
                        const std::string first =
                            "event: response.output_text.delta\ndata: {\"delta\":\"Hi\"}\n\n";
                        headSent = true;
                        return sink.write(first.data(), first.size());
                    }
                    // Stalls: sends nothing until the client goes away.
                    while (sink.is_writable() && !loopback.stopping)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    connectionClosed = true;
                    return false;
                });
        });
    // No token callback is given, so the request's own id token is used.
    AssistantChatClient client(configuration, {});
    // Each report adds the value of cancelled, which is 0 before the cancel and 1 after it, so
    // only late reports are counted.
    int callbacksAfterCancel = 0;
    bool cancelled = false;
    std::optional<ProjectChatResult> result;
    auto call = client.respond(
        request,
        {.onAssistantTextUpdate = [&](auto, const QString&) { callbacksAfterCancel += cancelled; },
         .onStreamUpdate = [&](const auto&) { callbacksAfterCancel += cancelled; },
         .onDiagnosticLog = [&](const QString&) { callbacksAfterCancel += cancelled; }},
        [&](ProjectChatResult r) { result = std::move(r); });
    ASSERT_TRUE(test::waitUntil([&] { return headSent.load(); }));
    // headSent is set before the write, so the event still needs a moment to travel. These 100 ms
    // let the client get into the middle of the stream.
    test::waitUntil([] { return false; }, 100);

    QElapsedTimer timer;
    timer.start();
    call.cancel();
    // Set after cancel has returned, so the count covers what arrives from then on.
    cancelled = true;
    ASSERT_TRUE(test::waitUntil([&] { return !call.isRunning(); }, 1000));
    // The server sees the connection go (its stalled writer polls the socket).
    ASSERT_TRUE(test::waitUntil([&] { return connectionClosed.load(); }, 2000));
    // Covers both waits above together: however long each one allows, the call and the connection
    // must be gone within 1100 ms of the cancel.
    EXPECT_LT(timer.elapsed(), 1000 + 100);
    test::waitUntil([] { return false; }, 200);
    EXPECT_EQ(callbacksAfterCancel, 0);
    // A cancelled request does not report an error either; the completion is simply not called.
    EXPECT_FALSE(result.has_value());
}

// Two failures that are decided before anything goes out, each reported through the completion
// like any other result.
TEST_F(AssistantChatClientTest, NoTokenMeansSignInAndNoKeyMeansNothingSent)
{
    // The request still holds the fixture's id token, but once a token callback is given its
    // answer decides. Its error text is not passed on; the caller gets the general sign-in error.
    AssistantChatClient client(
        configuration, [](auto answer) { answer(std::unexpected(QStringLiteral("signed out"))); });
    std::optional<ProjectChatResult> result;
    // The returned call object is dropped at once, and the request still runs to its completion.
    client.respond(request, {}, [&](ProjectChatResult r) { result = std::move(r); });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->error(), Error::of(AIServiceError::authenticationRequired));

    result.reset();
    // Without a functions URL the backend is out of the question, so the result is the missing key
    // and not the missing sign-in.
    request.functionsBaseURL.reset();
    client.respond(request, {}, [&](ProjectChatResult r) { result = std::move(r); });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->error(), Error::of(AIServiceError::missingAPIKey));
    EXPECT_EQ(loopback.requestCount(), 0u);
}

// Text and progress reports replace each other while they wait for delivery, because each carries
// the whole state so far. Log lines are separate facts, so they are queued one by one.
TEST_F(AssistantChatClientTest, ABusyCallerGetsTheNewestProgressNotABacklog)
{
    // Pieces of 3 bytes give the worker many small steps, so a backlog would build up if each were
    // delivered.
    loopback.replay("/functions/projectChat", 200, "text/event-stream",
                    assistantFixture("stream_operations.sse"), 3);
    AssistantChatClient client(configuration, {});
    int texts = 0;
    std::vector<OpenAIProjectChatStreamUpdate> updates;
    QStringList order;
    QStringList logs;
    std::optional<ProjectChatResult> result;
    const auto call =
        client.respond(request,
                       {.onAssistantTextUpdate = [&](auto, const QString&) { ++texts; },
                        .onStreamUpdate =
                            [&](const OpenAIProjectChatStreamUpdate& update) {
                                updates.push_back(update);
                                order << "progress";
                            },
                        .onDiagnosticLog =
                            [&](const QString& line) {
                                order << "log";
                                logs << line;
                            }},
                       [&](ProjectChatResult r) {
                           result = std::move(r);
                           order << "done";
                       });
    // This thread stays busy until the worker has read the whole answer.
    while (call.isRunning())
        std::this_thread::yield();
    // The loop above yields without running the event loop, so no report has been delivered yet.
    // Everything that is waiting arrives during this wait.
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    // Exactly one report of each kind is left for the whole answer, and it is the newest: it holds
    // the full text and the response id.
    EXPECT_EQ(texts, 1);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.front().responseID, "resp_edit1");
    EXPECT_EQ(updates.front().previewText, "I can switch the canvas to 9:16.");
    // Every log line arrives, in order, and the completion last.
    EXPECT_EQ(order.last(), "done");
    // The first and the last line of the request are both there, so waiting did not cost any log
    // lines at either end.
    EXPECT_TRUE(logs.front().startsWith("route "));
    EXPECT_TRUE(logs.last().startsWith("backend /projectChat stream complete "));
}

} // namespace
} // namespace frambolt
