#pragma once

// The lenient second reading of an operations reply, used when the strict format fails:
// type aliases, an operation nested under its type name, a bare array of operations, a
// partial editor state merged onto the target's current look, and high-level layout
// adjustments expanded into clip looks. The base project is only read.
//
// Thread contract: pure functions, callable from any thread.

#include "editor/model/assistant/assistant_json.h"
#include "editor/model/assistant/project_chat_operation.h"
#include "project/zel_project_file.h"

#include <expected>
#include <optional>

namespace frambolt {

// Tries every payload candidate; the first that yields operations without an error wins.
// Otherwise the last error (codes 2, 12–21 or a decoder's), or `strictError` when there was
// no candidate or only arrays of non-objects.
std::expected<ProjectChatOperationEnvelope, ProjectChatOperationError>
repairedProjectChatOperations(const QString& replyText, const ZelProjectFile& baseProject,
                              const ProjectChatOperationError& strictError);

// "replace_clip_editor_state", "replace_project_editor_state",
// "replace_source_caption_segments" or "layout", from a name trimmed, with "-" read as "_",
// lower-cased; none for any other name.
std::optional<QString> projectChatCanonicalOperationType(const QString& name);

// The operation object with a usable "type" where one can be found.
AssistantJson projectChatNormalizedOperationDictionary(const AssistantJson& operation);

// A partial look merged onto a full one (annotations by "id", a changed
// "textAnnotationContent" carried into the visible text layers that showed the old text).
std::expected<ZelEditorState, ProjectChatOperationError>
projectChatMergedEditorState(const ZelEditorState& base, const AssistantJson& partial);

} // namespace frambolt
