#pragma once

// The caption and audio clean-up tasks and the word-timing JSON editor: three groups of
// EditorViewState, each written only through the writer of the controller that owns it.
//
// Thread contract: main thread only.

#include "editor/model/timeline/timeline_support_types.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// Caption generation's queue, and the AI task badges the preview shows for every AI run
// (caption generation's own and those audio clean-up reports through it).
struct CaptionTaskState {
    bool isGeneratingCaptions = false;
    std::optional<QUuid> captionGenerationTargetClipID;
    std::optional<QString> captionGenerationMessage;
    std::optional<QString> captionGenerationErrorMessage;
    std::vector<QUuid> pendingAutoCaptionSourceClipIDs;
    std::vector<QueuedCaptionGenerationRequest> pendingManualCaptionGenerationRequests;
    std::vector<PreviewAITaskItem> previewAITaskItems;
};

// Audio clean-up's queue.
struct AudioCleanupTaskState {
    bool isCleaningAudio = false;
    std::optional<QUuid> audioCleaningTargetClipID;
    std::optional<QString> audioCleaningMessage;
    std::optional<QString> audioCleaningErrorMessage;
    std::vector<QUuid> pendingAudioCleanupClipIDs;
};

// The selected annotation's word-timing JSON editor (layer timing's).
struct WordTimingDraftState {
    bool isAnnotationWordTimingJSONEditorExpanded = false;
    QString annotationWordTimingJSONDraft = QStringLiteral("[]");
    std::optional<QString> annotationWordTimingJSONErrorMessage;
};

} // namespace frambolt
