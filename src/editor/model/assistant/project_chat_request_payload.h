#pragma once

// What one assistant request carries, decided without a model call: the request mode and
// prompt profile, the plain-text summary, the context JSON and the base project the answer's
// operations apply to. A question gets the conversation record; an edit gets the caption
// record when it rewrites caption blocks, else the surgical record unless it needs the whole
// project, else the whole project JSON.
//
// Thread contract: pure functions of a reading and a snapshot, callable from any thread.

#include "cloud/assistant/project_chat_types.h"
#include "editor/model/assistant/project_chat_editor_reading.h"
#include "editor/model/assistant/request_routing.h"

#include <QString>

namespace frambolt {

struct ProjectChatRequestPayload {
    ProjectChatRequestMode requestMode = ProjectChatRequestMode::conversationContext;
    ProjectChatPromptProfile promptProfile = ProjectChatPromptProfile::conversation;
    QString contextSummary;
    QString requestContextJSON;
    QString baseProjectJSON;
    bool includesPreviewImage = false; // always the expects-update flag
};

// `routingText` decides the row, `currentUserMessage` is left out of the summaries' history;
// `snapshot` is the project as it is now, publish section included.
ProjectChatRequestPayload projectChatRequestPayload(const ProjectChatEditorReading& reading,
                                                    const ZelProjectFile& snapshot,
                                                    const QString& routingText,
                                                    const QString& currentUserMessage,
                                                    bool expectsProjectUpdate);

} // namespace frambolt
