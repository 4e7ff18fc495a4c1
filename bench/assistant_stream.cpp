// Reading a streamed whole-project answer of the assistant: about 400 KB of answer text sent
// as 4-character deltas (some 100,000 events), handed to the stream parser in 16 KiB pieces
// with every report on (answer text, progress, log lines), next to a bare split of the same
// bytes into lines. Prints the parser's time as a ratio of the bare split.

#include "cloud/assistant/responses_stream_parser.h"

#include "bench_support.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

using namespace frambolt;

namespace {

// Same values as in bench/assistant_conversation.cpp, which builds an identical stream; keep the
// two sets equal.
constexpr qsizetype kAnswerBytes = 400 * 1024;
constexpr qsizetype kDeltaCharacters = 4;
constexpr qsizetype kPieceBytes = 16 * 1024;

QString projectAnswer()
{
    QString project = QStringLiteral("{\"clips\":[");
    // Each pass appends one clip of fewer than 100 characters, giving well over 4,000 clips before
    // the length reaches 409,400.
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

QByteArray streamBytes()
{
    const QString answer = projectAnswer();
    QByteArray body = "event: response.created\ndata: {\"response\":{\"id\":\"resp_bench\"}}\n\n";
    // Rounds up: a remainder of one to three characters still gets its own, shorter delta.
    for (qsizetype at = 0; at < answer.size(); at += kDeltaCharacters) {
        body += "event: response.output_text.delta\ndata: ";
        // The JSON library escapes the answer's quotes and newlines, so the payload is longer than
        // the four characters it carries but stays on one line.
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

// The first call builds the stream and later calls return the same array, so pointers and views
// into it stay valid for the whole program.
const QByteArray& bytes()
{
    static const QByteArray b = streamBytes();
    return b;
}

// The baseline finds each newline and converts the text before it to a QString, with no JSON and
// no events. A delta event holds three newlines (event, data, blank line), so some 102,400 deltas
// give about 307,000 lines.
void BM_BareLineSplit(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype lines = 0;
        for (qsizetype at = 0; at < bytes().size(); at += kPieceBytes) {
            const char* piece = bytes().constData() + at;
            const qsizetype size = std::min(kPieceBytes, bytes().size() - at);
            const char* end = piece + size;
            for (const char* p = piece; p < end;) {
                const void* found = std::memchr(p, '\n', size_t(end - p));
                // Nothing is carried over between pieces: the start of a line cut by the boundary
                // is left out, and its rest counts as a line in the next piece. The count
                // therefore still equals the number of newlines in the stream.
                if (!found)
                    break;
                const char* lineEnd = static_cast<const char*>(found);
                QString line = QString::fromUtf8(p, lineEnd - p);
                // Keeps the compiler from dropping the conversion, whose result is not used
                // otherwise.
                benchmark::DoNotOptimize(line);
                ++lines;
                // Steps over the newline; if it was the piece's last byte, p equals end and the
                // loop stops.
                p = lineEnd + 1;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

void BM_StreamParser(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype reports = 0;
        ProjectChatCallbacks callbacks;
        // The three callbacks only count non-empty reports, so the measured time is the parser's
        // work of producing them, not that of a receiver.
        callbacks.onAssistantTextUpdate = [&](OpenAIProjectChatTransport, const QString& text) {
            reports += text.size() > 0;
        };
        callbacks.onStreamUpdate = [&](const OpenAIProjectChatStreamUpdate& update) {
            reports += update.rawOutputCharacterCount > 0;
        };
        callbacks.onDiagnosticLog = [&](const QString& line) { reports += line.size() > 0; };
        ResponsesStreamParser parser(OpenAIProjectChatTransport::directOpenAI, callbacks);
        for (qsizetype at = 0; at < bytes().size(); at += kPieceBytes) {
            if (!parser.consume(
                    QByteArrayView(bytes()).sliced(at, std::min(kPieceBytes, bytes().size() - at))))
                state.SkipWithError("stream failed");
        }
        // finish() comes after the last piece and yields the reply. Testing for the project JSON
        // makes sure that the timed work included finding the project in the answer; the reply
        // itself is tested first because it may be empty.
        auto reply = parser.finish();
        if (!reply || !reply->proposedProjectJSON)
            state.SkipWithError("no project in the reply");
        benchmark::DoNotOptimize(reply);
        benchmark::DoNotOptimize(reports);
    }
    // The throughput refers to the raw stream with its event framing, as in the baseline, not to
    // the 400 KB of answer text.
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

BENCHMARK(BM_BareLineSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamParser)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Builds the stream in the setup function; otherwise the first call of bytes() would fall
    // inside a timed loop.
    return bench::runBenchmarks(
        argc, argv, [] { bytes(); },
        [](const bench::TimesReporter& times) {
            std::printf("\nWhole-project answer of %lld characters in %lld-character deltas, "
                        "%lld bytes of stream in %lld-byte pieces\n",
                        static_cast<long long>(projectAnswer().size()),
                        static_cast<long long>(kDeltaCharacters),
                        static_cast<long long>(bytes().size()),
                        static_cast<long long>(kPieceBytes));
            bench::printRatio(times, "BM_StreamParser", "BM_BareLineSplit", "<= 6x");
        });
}
