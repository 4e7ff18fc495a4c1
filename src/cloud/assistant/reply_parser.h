#pragma once

// Turns the model's final text into a reply by the answer format the system prompts demand
// (sections after the markers "RESPONSE:", "EDIT_SUMMARY:", "OPERATIONS_JSON:" and
// "PROJECT_JSON:"), shows partial answers and payload drafts while the text still grows,
// writes the one-line diagnostic summaries, and turns error bodies into errors.
// Pure functions; any thread. Marker searches are case-sensitive, first occurrence.

#include "cloud/assistant/project_chat_types.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace frambolt::ProjectChatReplyParser {

// The reply of a final model text; transport directOpenAI for the caller to replace. Text
// without both "RESPONSE:" and "EDIT_SUMMARY:", or whose markers stand out of the format's
// order, is a plain answer.
OpenAIProjectChatReply parseReply(const QString& text, const std::optional<QString>& responseID,
                                  std::optional<std::int64_t> totalTokensUsed);

// The user-facing part of a complete or partial output.
QString previewAssistantText(QStringView text);

// The payload draft of a complete or partial output: the project JSON draft, else the
// operations JSON draft.
std::optional<QString> extractedProjectJSONDraft(QStringView text);
// The same draft as a view into `text`.
std::optional<QStringView> extractedProjectJSONDraftView(QStringView text);

std::optional<QString> replySectionText(QStringView text, QStringView marker,
                                        std::optional<QStringView> stopMarker);
std::optional<QString> normalizedOptionalReplySectionText(const std::optional<QString>& text);
std::optional<QString> normalizedReplyPayloadText(const std::optional<QString>& text);
std::optional<QString> normalizedReplyPayloadPreview(const std::optional<QString>& text);
// The content of the first complete ```json fenced block, as captured.
std::optional<QString> fencedCodeBlockContent(QStringView text);
QString partialCodeBlockContent(QStringView text);

// One line: line breaks escaped, trimmed, cut after `limit` characters with "...";
// "<empty>" for a blank text.
QString diagnosticPreview(QStringView text, qsizetype limit);
QString replyDiagnosticSummary(const OpenAIProjectChatReply& reply, bool includePreviews);
QString responseDataDiagnosticSummary(const QByteArray& body);
QString jsonShapeDiagnosticSummary(const nlohmann::json& value);

// The error of a failed request's body: the backend's or the provider's message, else the
// status error with the HTTP status.
OpenAIProjectChatServiceError parsedError(const QByteArray& body, int statusCode);

} // namespace frambolt::ProjectChatReplyParser
