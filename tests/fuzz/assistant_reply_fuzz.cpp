// The assistant's final texts and JSON bodies: the answer-format parser, the previews of a
// growing answer, the fenced-block scan (checked against the pattern it stands for), the
// envelope readers and the error-body reader. The first byte picks what the rest is fed to.

#include "fuzz_check.h"

#include "cloud/assistant/delta_event_reader.h"
#include "cloud/assistant/project_draft_tracker.h"
#include "cloud/assistant/reply_parser.h"
#include "cloud/assistant/response_envelopes.h"
#include "cloud/http_client.h"

#include <QRegularExpression>

namespace {

using namespace frambolt;
namespace parser = ProjectChatReplyParser;

void checkText(const QString& text)
{
    const auto reply = parser::parseReply(text, std::nullopt, std::nullopt);
    fuzz::check(reply.assistantMessage.isEmpty() == text.trimmed().isEmpty(),
                "a reply has a message exactly when the text is not blank");
    for (const auto* field : {&reply.proposalSummary, &reply.proposedOperationsJSON}) {
        if (*field)
            fuzz::check(text.contains(**field), "a section comes from the text");
    }
    parser::previewAssistantText(text);
    if (const auto draft = parser::extractedProjectJSONDraft(text))
        fuzz::check(!draft->isEmpty(), "a draft is not empty");
    fuzz::check(!parser::diagnosticPreview(text, 40).contains(QLatin1Char('\n')),
                "a preview is one line");

    // The stream's reading of the text as it grows, its searches resumed from one piece to the
    // next, equals a whole reading after every piece (short texts: the check is quadratic).
    if (text.size() <= 4096) {
        ProjectDraftTracker tracker;
        const qsizetype step = 1 + text.size() % 7;
        for (qsizetype end = 0;; end = std::min(end + step, text.size())) {
            const QStringView output = QStringView(text).left(end);
            fuzz::check(tracker.update(output).text ==
                            parser::extractedProjectJSONDraft(output.trimmed()),
                        "the tracked draft is the whole reading's");
            fuzz::check(tracker.preview(output) == parser::previewAssistantText(output),
                        "the tracked preview is the whole reading's");
            if (end == text.size())
                break;
        }
    }

    static const QRegularExpression pattern(QStringLiteral("```(?:json)?\\s*([\\s\\S]*?)\\s*```"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(text);
    const std::optional<QString> expected =
        match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
    fuzz::check(parser::fencedCodeBlockContent(text) == expected,
                "the fence scan finds what the pattern finds");
}

// The delta event reader without a tree agrees with the envelopes' tree readers.
void checkDeltaReader(const QByteArray& body, const std::optional<nlohmann::json>& value)
{
    const DeltaEventData fast = readDeltaEventData(body);
    if (!value) {
        // Only a body nested right at the depth limit may read as JSON here and not there.
        return;
    }
    fuzz::check(fast.isJson, "the delta reader reads what the tree reader reads");
    const auto delta = OpenAIProjectChatStreamDeltaEnvelope::decode(*value);
    fuzz::check(fast.deltaDecodes == delta.has_value(), "the delta envelope decodes alike");
    if (delta)
        fuzz::check(fast.delta == delta->delta, "the delta text is the same");
    const auto error = OpenAIProjectChatStreamErrorEnvelope::decode(*value);
    const std::optional<QString> message = error ? error->message : std::nullopt;
    fuzz::check(fast.errorMessage == message, "the error message is the same");
}

void checkBody(const QByteArray& body)
{
    parser::responseDataDiagnosticSummary(body);
    const auto error = parser::parsedError(body, 500);
    fuzz::check(!error.description().isEmpty(), "an error says why");
    const auto value = parseJsonLimited(body.constData(), body.size());
    checkDeltaReader(body, value);
    if (!value)
        return;
    if (const auto envelope = OpenAIProjectChatResponseEnvelope::decode(*value)) {
        envelope->resolvedOutputText();
        envelope->resolvedResponseID();
        if (const auto tokens = envelope->resolvedTotalTokens())
            fuzz::check(*tokens > 0, "a token total is positive");
        if (const auto reply = envelope->structuredReply())
            fuzz::check(!reply->assistantMessage.isEmpty(), "a structured reply has a message");
    }
    decodeStreamResponseEnvelope(*value);
    if (const auto line = OpenAIProjectChatGeneratePostStreamEnvelope::decode(*value)) {
        if (const auto message = line->resolvedErrorMessage())
            fuzz::check(!message->isEmpty(), "an error message is not empty");
    }
    OpenAIProjectChatStreamErrorEnvelope::decode(*value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = fuzz::bytesOf(data + 1, size - 1);
    if (data[0] & 1)
        checkBody(rest);
    else
        checkText(QString::fromUtf8(rest));
    return 0;
}
