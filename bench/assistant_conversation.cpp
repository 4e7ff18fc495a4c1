// A 400 KB whole-project answer of the assistant through the editor's conversation and its
// pane: the real client against a loopback provider replaying the recorded stream, the run,
// the progress throttle and the pane drawing the growing answer. Measures the CPU time of the
// GUI thread from the prompt to the finished reply, next to parsing the same stream alone on
// one thread (bench/assistant_stream's parser benchmark), and prints the ratio.

#include "cloud/assistant/assistant_chat_client.h"
#include "cloud/assistant/assistant_test_support.h"
#include "cloud/assistant/responses_stream_parser.h"
#include "editor/assistant/assistant_conversation.h"
#include "editor/ui/assistant/assistant_pane.h"

#include "editor_bench_fixtures.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

using namespace frambolt;

namespace {

// Compared with QString lengths, so the unit is characters; the answer is pure ASCII, which makes
// its UTF-8 byte count the same. The three constants equal those in bench/assistant_stream.cpp and
// have to change together with them, or the two programs no longer parse the same stream.
constexpr qsizetype kAnswerBytes = 400 * 1024;
constexpr qsizetype kDeltaCharacters = 4;
constexpr qsizetype kPieceBytes = 16 * 1024;

QString projectAnswer()
{
    QString project = QStringLiteral("{\"clips\":[");
    // The 200 spared here make room for the text around the project. One clip adds fewer than 100
    // characters, so the loop ends soon after 409,400 and the whole answer lands close to 409,600.
    for (int i = 0; project.size() < kAnswerBytes - 200; ++i) {
        if (i > 0)
            project += QLatin1Char(',');
        project += QStringLiteral("{\"id\":\"clip-%1\",\"start\":%2,\"duration\":2.5,"
                                  "\"editorState\":{\"mediaZoomPercent\":120}}")
                       .arg(i)
                       .arg(i * 2.5);
    }
    project += QStringLiteral("]}");
    return QStringLiteral("RESPONSE:\nHere is the updated project.\n\nEDIT_SUMMARY:\nZoom every "
                          "clip to 120%.\n\nOPERATIONS_JSON:\nNONE\n\nPROJECT_JSON:\n```json\n") +
           project + QStringLiteral("\n```");
}

// Wraps the answer in server-sent events: one created event, the deltas, one completed event. The
// blank line after each is what ends an event. Some 102,400 deltas of roughly 94 bytes turn 400 KB
// of text into more than 9 MB of stream.
QByteArray streamBytes()
{
    const QString answer = projectAnswer();
    QByteArray body = "event: response.created\ndata: {\"response\":{\"id\":\"resp_bench\"}}\n\n";
    // mid() stops at the end of the text, so the last delta may be shorter. Cutting at fixed
    // offsets relies on the ASCII answer: a surrogate pair split between two deltas would not
    // survive toStdString().
    for (qsizetype at = 0; at < answer.size(); at += kDeltaCharacters) {
        body += "event: response.output_text.delta\ndata: ";
        // dump() escapes quotes and newlines, which keeps a payload on its single data line; a raw
        // newline from the answer would cut the event in two.
        body += QByteArray::fromStdString(
            nlohmann::json({{"type", "response.output_text.delta"},
                            {"delta", answer.mid(at, kDeltaCharacters).toStdString()}})
                .dump());
        body += "\n\n";
    }
    body += "event: response.completed\ndata: {\"response\":{\"id\":\"resp_bench\",\"usage\":"
            "{\"total_tokens\":120000}}}\n\n";
    return body;
}

const QByteArray& bytes()
{
    static const QByteArray b = streamBytes();
    return b;
}

// Parsing alone, on this thread, every report on.
void BM_StreamParser(benchmark::State& state)
{
    for (auto _ : state) {
        // Thread CPU time, the same clock as in the GUI benchmark, so that the two results can be
        // divided by each other.
        const double start = bench::cpuSeconds(RUSAGE_THREAD);
        qsizetype reports = 0;
        ProjectChatCallbacks callbacks;
        callbacks.onAssistantTextUpdate = [&](OpenAIProjectChatTransport, const QString& text) {
            reports += text.size() > 0;
        };
        callbacks.onStreamUpdate = [&](const OpenAIProjectChatStreamUpdate& update) {
            reports += update.rawOutputCharacterCount > 0;
        };
        callbacks.onDiagnosticLog = [&](const QString& line) { reports += line.size() > 0; };
        ResponsesStreamParser parser(OpenAIProjectChatTransport::directOpenAI, callbacks);
        // Pieces end at fixed offsets, mostly in the middle of an event, so the parser has to
        // carry the unfinished rest into the next call. The last piece is shortened because
        // sliced() must stay within the array.
        for (qsizetype at = 0; at < bytes().size(); at += kPieceBytes)
            if (!parser.consume(
                    QByteArrayView(bytes()).sliced(at, std::min(kPieceBytes, bytes().size() - at))))
                state.SkipWithError("stream failed");
        auto reply = parser.finish();
        benchmark::DoNotOptimize(reply);
        state.SetIterationTime(bench::cpuSeconds(RUSAGE_THREAD) - start);
    }
}

// The GUI thread's share of one whole run: prompt, streamed reports, final reply, pane.
void BM_ConversationGuiThread(benchmark::State& state)
{
    // Provider and client live outside the loop and serve all iterations; the client is declared
    // later and therefore destroyed first.
    test::AssistantLoopback provider;
    provider.replay("/v1/responses", 200, "text/event-stream", bytes().toStdString(), kPieceBytes);
    ProjectChatServiceConfiguration configuration;
    configuration.providerBaseURL = provider.url(QStringLiteral("/v1"));
    AssistantChatClient client(configuration, [](auto answer) { answer(QString()); });
    for (auto _ : state) {
        TimelineProject timeline = TimelineProject::empty(QStringLiteral("Bench"));
        bench::BenchEditor editor(timeline, QUrl::fromLocalFile(QStringLiteral("/tmp/bench.mov")),
                                  4);
        AssistantConversation& chat = editor.view->controllers().assistant();
        AssistantConversationHooks hooks;
        hooks.resolvedOpenAIAPIKey = [] { return std::optional(QStringLiteral("sk-bench")); };
        // Holds the client by reference, which works because the client outlives every editor made
        // in the loop.
        hooks.respond = [&](ProjectChatRequest request, ProjectChatCallbacks callbacks,
                            ProjectChatCompletion done) {
            return client.respond(std::move(request), std::move(callbacks), std::move(done));
        };
        chat.setHooks(hooks);
        AssistantPane pane(*editor.view, editor.view->controllers().assistant(),
                           editor.view->controllers().workspace());
        pane.resize(308, 700);
        pane.show();
        // Handles the events pending from building and showing the pane before the clock starts.
        QCoreApplication::processEvents();

        const double start = bench::cpuSeconds(RUSAGE_THREAD);
        chat.setDraft(QStringLiteral("What does this project hold?"));
        chat.submit();
        // Sleeps until the run ends (or a minute passes): a loop of processEvents(…, ms)
        // would spin without waiting and count its own polling as the run's work.
        QEventLoop loop;
        // With the loop as context object, this connection and the timer below end with it, so
        // neither reaches into the next iteration.
        QObject::connect(&chat, &AssistantConversation::changed, &loop, [&] {
            if (!chat.isSending())
                loop.quit();
        });
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        // A run that ended inside submit() was over before the connection existed; entering the
        // loop then would wait for the timer.
        if (chat.isSending())
            loop.exec();
        const double used = bench::cpuSeconds(RUSAGE_THREAD) - start;
        // Catches the timeout as well as a run that stopped without leaving exactly two messages
        // in this iteration's new conversation.
        if (chat.isSending() || chat.messages().size() != 2)
            state.SkipWithError("the run did not finish");
        state.SetIterationTime(used);
    }
}

BENCHMARK(BM_StreamParser)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConversationGuiThread)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(
        argc, argv, [] { bytes(); },
        [](const bench::TimesReporter& times) {
            std::printf("\nWhole-project answer of %lld characters, %lld bytes of stream; times "
                        "are CPU time of the measuring thread (the GUI thread for the run)\n",
                        static_cast<long long>(projectAnswer().size()),
                        static_cast<long long>(bytes().size()));
            // The names include the suffixes the library adds for Iterations(5) and
            // UseManualTime(), so they must follow any change to the registrations above.
            bench::printRatio(times, "BM_ConversationGuiThread/iterations:5/manual_time",
                              "BM_StreamParser/manual_time", "<= 2x");
        });
}
