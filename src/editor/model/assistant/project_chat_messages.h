#pragma once

// The assistant's messages as the editor shows them, restored from the transcript stored in
// the project. Stored messages carry no identity: every load gives each message a new ID, so
// nothing may keep a message ID beyond the loaded list.
//
// Thread contract: pure functions of their arguments.

#include "project/zel_chat_transcript.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace frambolt {

enum class ProjectChatAuthor { user, assistant };

struct ProjectChatMessageSummary {
    QString headline;
    std::vector<ZelProjectChatMessageSummaryStep> steps;
    std::int64_t elapsedSeconds = 0;
    std::int64_t approximateInputTextTokenCount = 0;
    std::int64_t approximateOutputTokenCount = 0;
    std::optional<std::int64_t> totalTokensUsed;
    bool includesPreviewFrame = false;
    std::optional<ZelProjectChatTransport> transport;
    std::int64_t rawOutputCharacterCount = 0;
    std::optional<std::int64_t> proposedProjectJSONCharacterCount;

    // The stored summary with its steps resolved and its transport name read.
    static ProjectChatMessageSummary fromStored(const ZelProjectChatMessageSummary& stored);
    bool operator==(const ProjectChatMessageSummary&) const = default;
};

struct ProjectChatMessage {
    QUuid id;
    ProjectChatAuthor author = ProjectChatAuthor::user;
    QString text;
    QDateTime timestamp;
    std::optional<ProjectChatMessageSummary> summary;
};

// One message per stored message, in stored order, each with a new random ID; none without a
// transcript.
std::vector<ProjectChatMessage>
projectChatMessages(const std::optional<ZelProjectChatTranscript>& transcript);

} // namespace frambolt
