#pragma once

// High-level layout adjustments from the assistant ("center the video in the last clip"):
// which screen clips are meant (ID, name, time range or "last sequence" wording), which axes
// to centre, and the clip looks that result. Called by the operation repair only.
//
// Thread contract: pure functions, callable from any thread.

#include "editor/model/assistant/assistant_json.h"
#include "editor/model/assistant/project_chat_operation.h"
#include "project/zel_project_file.h"

#include <expected>
#include <optional>
#include <vector>

namespace frambolt {

struct ProjectChatLayoutIntent {
    bool centerVertical = false;
    bool centerHorizontal = false;
    bool operator==(const ProjectChatLayoutIntent&) const = default;
};

struct ProjectChatTimeRange {
    double start = 0;
    double end = 0;
    bool operator==(const ProjectChatTimeRange&) const = default;
};

// One replaceClipEditorState per target clip. Errors 19 (no timeline), 21 (no target),
// 20 (no centring intent) and 15 (a target that is no clip), in that order.
std::expected<std::vector<ProjectChatOperation>, ProjectChatOperationError>
projectChatRepairedHighLevelAdjustmentOperations(const AssistantJson& adjustment,
                                                 const ZelProjectFile& baseProject);

ProjectChatLayoutIntent projectChatHighLevelAdjustmentIntent(const AssistantJson& adjustment);
std::expected<std::vector<QUuid>, ProjectChatOperationError>
projectChatTargetClipIDs(const AssistantJson& adjustment, const TimelineProject& timeline);
std::optional<ProjectChatTimeRange> projectChatTimeRange(const AssistantJson& adjustment);
bool projectChatHighLevelAdjustmentTargetsLastSequence(const AssistantJson& adjustment);
// The placement cell moved to the middle row and/or column; the centre cell is absent.
std::optional<QString>
projectChatCenteredMainMediaPositionRawValue(const std::optional<QString>& rawValue,
                                             bool centerVertical, bool centerHorizontal);

} // namespace frambolt
