#pragma once

// Applying decoded edit operations to a copy of a project, in list order, each to the result
// of the ones before. A failure discards the whole result.
//
// Thread contract: pure function, callable from any thread.

#include "editor/model/assistant/assistant_json.h"
#include "editor/model/assistant/project_chat_operation.h"
#include "project/zel_project_file.h"

#include <expected>

namespace frambolt {

// Errors 3 (clip state on a project without a timeline), 4 (no clip with the ID) and the
// caption errors 5–7. Only the first clip with the ID, in track order, changes.
std::expected<ZelProjectFile, ProjectChatOperationError>
applyingProjectChatOperations(const ProjectChatOperationEnvelope& envelope, ZelProjectFile project);

} // namespace frambolt

namespace frambolt {

// The look an operation on a clip starts from: the clip's own state, else the project's.
// Error 15 when the project has no timeline or no clip with the ID.
std::expected<ZelEditorState, ProjectChatOperationError>
projectChatBaseEditorState(const QUuid& clipID, const ZelProjectFile& project);

} // namespace frambolt
