// The assistant's streamed answers: Responses-API event streams and the compatibility
// function's "data:" lines. The first byte picks the parser, the line limit and how the body
// is cut into pieces; the rest is the body. The check is what the client relies on: the same
// bytes give the same reply or error and the same last reports however the network cuts
// them, a reply comes after the same last progress record, and a reply always has a message.

#include "fuzz_check.h"

#include "cloud/assistant/generate_post_stream_parser.h"
#include "cloud/assistant/responses_stream_parser.h"

#include <optional>

namespace {

using namespace frambolt;
using Result = std::expected<OpenAIProjectChatReply, OpenAIProjectChatServiceError>;

struct Run {
    Result result = std::unexpected(OpenAIProjectChatServiceError{});
    std::optional<OpenAIProjectChatStreamUpdate> lastUpdate;
    int logLines = 0;
};

template <class Parser>
Run parse(Parser& parser, Run& run, QByteArrayView body, uint32_t seed)
{
    // A small generator so the cuts are the same on every replay: pieces of 1 to 16 bytes,
    // or the whole body when the seed is 0.
    qsizetype at = 0;
    while (at < body.size()) {
        qsizetype size = body.size() - at;
        if (seed != 0) {
            seed = seed * 1103515245u + 12345u;
            size = std::min<qsizetype>(size, 1 + (seed >> 16) % 16);
        }
        if (auto consumed = parser.consume(body.sliced(at, size)); !consumed) {
            run.result = std::unexpected(consumed.error());
            return run;
        }
        at += size;
    }
    run.result = parser.finish();
    return run;
}

Run parseBody(bool compatibility, qsizetype lineLimit, QByteArrayView body, uint32_t seed)
{
    Run run;
    ProjectChatCallbacks callbacks;
    callbacks.onAssistantTextUpdate = [](OpenAIProjectChatTransport, const QString& text) {
        fuzz::check(!text.isEmpty(), "an answer text report is never empty");
    };
    callbacks.onStreamUpdate = [&run](const OpenAIProjectChatStreamUpdate& update) {
        fuzz::check(update.proposedProjectJSONPreview.has_value() ==
                        update.proposedProjectJSONCharacterCount.has_value(),
                    "a draft comes with its count");
        fuzz::check(update.rawOutputCharacterCount >= 0, "counts are not negative");
        run.lastUpdate = update;
    };
    callbacks.onDiagnosticLog = [&run](const QString& line) {
        fuzz::check(!line.contains(QLatin1Char('\n')), "a log line is one line");
        ++run.logLines;
    };
    if (compatibility) {
        GeneratePostStreamParser parser(QStringLiteral("generatePost"), callbacks, lineLimit);
        return parse(parser, run, body, seed);
    }
    ResponsesStreamParser parser(OpenAIProjectChatTransport::directOpenAI, callbacks, lineLimit);
    return parse(parser, run, body, seed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool compatibility = data[0] & 1;
    const qsizetype lineLimit = (data[0] & 2) ? 256 : 8 * 1024 * 1024;
    const uint32_t seed = (uint32_t(data[0]) >> 2) | 1u;
    const QByteArray body = fuzz::bytesOf(data + 1, size - 1);

    const Run whole = parseBody(compatibility, lineLimit, body, 0);
    const Run pieces = parseBody(compatibility, lineLimit, body, seed);
    fuzz::check(whole.result == pieces.result, "the cuts do not change the outcome");
    if (whole.result) {
        // A failure may come after more or fewer reports, as the pieces fall; a reply comes
        // after the same last progress record, which carries the answer text as well. (The
        // last answer-text report itself may differ: a text that turns blank is not sent.)
        fuzz::check(whole.lastUpdate == pieces.lastUpdate,
                    "the cuts do not change the last progress");
        fuzz::check(!whole.result->assistantMessage.trimmed().isEmpty(), "a reply has a message");
        fuzz::check(whole.result->transport == (compatibility
                                                    ? OpenAIProjectChatTransport::framboltAI
                                                    : OpenAIProjectChatTransport::directOpenAI),
                    "a reply names its route");
    }
    return 0;
}
