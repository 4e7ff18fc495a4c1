/*
 * Picks the context sent with one assistant request and fills a payload from the editor reading
 * and the project snapshot. A question returns early with the conversation record. An edit first
 * stores the base project, then tries the caption record, then the focused record, and ends at the
 * whole project when neither applies or can be encoded.
 */
#include "editor/model/assistant/project_chat_request_payload.h"

#include "editor/model/assistant/project_chat_context_records.h"
#include "editor/model/assistant/project_chat_context_summary.h"
#include "project/zel_project_service.h"

namespace frambolt {

ProjectChatRequestPayload projectChatRequestPayload(const ProjectChatEditorReading& reading,
                                                    const ZelProjectFile& snapshot,
                                                    const QString& routingText,
                                                    const QString& currentUserMessage,
                                                    bool expectsProjectUpdate)
{
    ProjectChatRequestPayload payload;
    payload.includesPreviewImage = expectsProjectUpdate;
    if (!expectsProjectUpdate) {
        payload.requestMode = ProjectChatRequestMode::conversationContext;
        payload.promptProfile = ProjectChatPromptProfile::conversation;
        payload.requestContextJSON =
            projectChatEncodedJSON(toJson(projectChatConversationContext(reading)))
                .value_or(QStringLiteral("{}"));
        payload.contextSummary = projectChatFocusedContextSummary(reading, currentUserMessage);
        payload.baseProjectJSON =
            projectChatFallbackBaseProjectJSON(reading.codeModeText, snapshot);
        return payload;
    }

    // Filled before the choice of mode because all edit modes carry it, and the full-project mode
    // reuses it as its context.
    const auto encoded = ZelProjectService().encodedData(snapshot);
    payload.baseProjectJSON =
        encoded ? QString::fromUtf8(*encoded)
                : projectChatFallbackBaseProjectJSON(reading.codeModeText, snapshot);

    // Fills the shared payload and returns a copy. It runs only once a record exists and has been
    // encoded, so a failed attempt leaves the payload ready for the next choice.
    const auto focused = [&](ProjectChatPromptProfile profile, const QString& json) {
        payload.requestMode = ProjectChatRequestMode::focusedOperations;
        payload.promptProfile = profile;
        payload.requestContextJSON = json;
        payload.contextSummary = projectChatFocusedContextSummary(reading, currentUserMessage);
        return payload;
    };
    // Tested first because the lists can overlap. "Translate captions in all clips" tries the
    // caption record; without one, "all clips" rules out the focused record and the whole project
    // is sent.
    if (projectChatLikelyTargetsCaptionSegments(routingText)) {
        if (const auto record = projectChatCaptionEditContext(reading, snapshot)) {
            if (const auto json = projectChatEncodedJSON(toJson(*record)))
                return focused(ProjectChatPromptProfile::captionSegments, *json);
        }
    }
    if (!projectChatLikelyNeedsFullProjectRewrite(routingText)) {
        if (const auto record = projectChatFocusedEditContext(reading, routingText, snapshot)) {
            if (const auto json = projectChatEncodedJSON(toJson(*record)))
                return focused(ProjectChatPromptProfile::focusedOperations, *json);
        }
    }
    payload.requestMode = ProjectChatRequestMode::fullProjectJSON;
    payload.promptProfile = ProjectChatPromptProfile::fullProject;
    payload.requestContextJSON = payload.baseProjectJSON;
    payload.contextSummary = projectChatContextSummary(reading, currentUserMessage);
    return payload;
}

} // namespace frambolt
