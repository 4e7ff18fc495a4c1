#pragma once

// The caption and audio clean-up tasks. A group of EditorViewState; written only
// through the commands of the controller that owns it.
//
// Thread contract: main thread only.

#include "editor/model/timeline/timeline_support_types.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// Caption generation and audio clean-up queues and the word-timing JSON editor.
struct CaptionTaskState {
    bool isGeneratingCaptions = false;
    std::optional<QUuid> captionGenerationTargetClipID;
    std::optional<QString> captionGenerationMessage;
    std::optional<QString> captionGenerationErrorMessage;
    std::vector<QUuid> pendingAutoCaptionSourceClipIDs;
    std::vector<QueuedCaptionGenerationRequest> pendingManualCaptionGenerationRequests;
    bool isCleaningAudio = false;
    std::optional<QUuid> audioCleaningTargetClipID;
    std::optional<QString> audioCleaningMessage;
    std::optional<QString> audioCleaningErrorMessage;
    std::vector<QUuid> pendingAudioCleanupClipIDs;
    std::vector<PreviewAITaskItem> previewAITaskItems;
    bool isAnnotationWordTimingJSONEditorExpanded = false;
    QString annotationWordTimingJSONDraft = QStringLiteral("[]");
    std::optional<QString> annotationWordTimingJSONErrorMessage;
};

} // namespace frambolt
