#pragma once

// The assistant conversation of a project, stored under "projectChat" in the project
// document: messages oldest first, the service's last response ID and an edit proposal
// that the user has neither applied nor dismissed.

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace frambolt {

enum class ZelProjectChatRole { user, assistant };

QString rawValue(ZelProjectChatRole role); // "user", "assistant"
std::optional<ZelProjectChatRole> zelProjectChatRoleFromRawValue(const QString& raw);

struct ZelProjectChatMessageSummaryStep {
    QString title;
    bool isSecondary = false;

    bool operator==(const ZelProjectChatMessageSummaryStep&) const = default;
};

// How an assistant request reached the model.
enum class ZelProjectChatTransport { framboltAI, directOpenAI };

inline constexpr const char* kTransportFramboltAI = "framboltai";
inline constexpr const char* kTransportDirectOpenAI = "directopenai";

struct ZelProjectChatMessageSummary {
    QString headline;
    std::vector<QString> stepTitles;
    std::optional<std::vector<ZelProjectChatMessageSummaryStep>> steps;
    std::int64_t elapsedSeconds = 0;
    std::int64_t approximateInputTextTokenCount = 0;
    std::int64_t approximateOutputTokenCount = 0;
    std::optional<std::int64_t> totalTokensUsed;
    bool includesPreviewFrame = false;
    std::optional<QString> transportRawValue;
    std::int64_t rawOutputCharacterCount = 0;
    std::optional<std::int64_t> proposedProjectJSONCharacterCount;

    bool operator==(const ZelProjectChatMessageSummary&) const = default;
};

// The stored transport text, trimmed and compared without regard to case; nullopt when it
// is absent or names no known transport. The record itself keeps the text as stored.
std::optional<ZelProjectChatTransport> recognisedTransport(const ZelProjectChatMessageSummary& s);

// The summary's steps: `steps` when present and not empty, otherwise one non-secondary step
// per entry of `stepTitles`.
std::vector<ZelProjectChatMessageSummaryStep> resolvedSteps(const ZelProjectChatMessageSummary& s);

struct ZelProjectChatMessage {
    ZelProjectChatRole role = ZelProjectChatRole::user;
    QString text;
    QDateTime timestamp;
    std::optional<ZelProjectChatMessageSummary> summary;

    bool operator==(const ZelProjectChatMessage&) const = default;
};

struct ZelProjectChatPendingProposal {
    QString summary;
    QString projectJSON; // a complete project document as JSON text, not decoded here
    std::optional<QString> validationMessage;

    bool operator==(const ZelProjectChatPendingProposal&) const = default;
};

struct ZelProjectChatTranscript {
    std::vector<ZelProjectChatMessage> messages;
    std::optional<QString> lastResponseID;
    std::optional<ZelProjectChatPendingProposal> pendingProposal;

    bool operator==(const ZelProjectChatTranscript&) const = default;
};

// The response ID trimmed of white space; nullopt when absent or blank.
std::optional<QString> effectiveLastResponseID(const ZelProjectChatTranscript& transcript);

// Whether the transcript is worth storing: it has messages, a pending proposal or a
// non-blank response ID. A project document leaves "projectChat" out otherwise.
bool hasStorableContent(const ZelProjectChatTranscript& transcript);

void readJson(const JsonObjectReader& in, ZelProjectChatMessageSummaryStep& out);
void writeJson(JsonObjectWriter& out, const ZelProjectChatMessageSummaryStep& in);
void readJson(const JsonObjectReader& in, ZelProjectChatMessageSummary& out);
void writeJson(JsonObjectWriter& out, const ZelProjectChatMessageSummary& in);
void readJson(const JsonObjectReader& in, ZelProjectChatMessage& out);
void writeJson(JsonObjectWriter& out, const ZelProjectChatMessage& in);
void readJson(const JsonObjectReader& in, ZelProjectChatPendingProposal& out);
void writeJson(JsonObjectWriter& out, const ZelProjectChatPendingProposal& in);
void readJson(const JsonObjectReader& in, ZelProjectChatTranscript& out);
void writeJson(JsonObjectWriter& out, const ZelProjectChatTranscript& in);

} // namespace frambolt
