/*
 * Applies an envelope's operations to a project in order, each one working on the result of those
 * before it, and looks up the look a clip starts from when a new operation is built. The project
 * is taken by value, so a failing operation yields only an error and the changes made up to then
 * are dropped.
 */
#include "editor/model/assistant/operation_application.h"

#include "core/json.h"
#include "editor/model/assistant/caption_segments.h"

namespace frambolt {

std::expected<ZelProjectFile, ProjectChatOperationError>
applyingProjectChatOperations(const ProjectChatOperationEnvelope& envelope, ZelProjectFile project)
{
    for (const ProjectChatOperation& op : envelope.operations) {
        switch (op.kind) {
        case ProjectChatOperation::Kind::replaceProjectEditorState:
            project.editorState = op.editorState;
            break;
        case ProjectChatOperation::Kind::replaceClipEditorState: {
            if (!project.timeline)
                return std::unexpected(ProjectChatOperationError{
                    3, QStringLiteral("Nimbra targeted a clip editor state, but the project has "
                                      "no timeline.")});
            // Looked up again for each operation, because an earlier one may have replaced the
            // whole project and its track and clip positions.
            const auto location = projectChatClipLocation(op.clipID, *project.timeline);
            if (!location)
                return std::unexpected(ProjectChatOperationError{
                    4, QStringLiteral("Nimbra targeted clip %1, but Frambolt could not find that "
                                      "clip in the current project.")
                           .arg(uuidString(op.clipID))});
            project.timeline->tracks[location->trackIndex].clips[location->clipIndex].editorState =
                op.editorState;
            break;
        }
        case ProjectChatOperation::Kind::replaceSourceCaptionSegments: {
            // The project is moved into the call and taken back from the result. On failure it is
            // not used again, since the error returns at once.
            auto updated = applyingProjectChatCaptionSegments(op.segments, op.ownerClipID,
                                                              op.sourceClipID, std::move(project));
            if (!updated)
                return std::unexpected(updated.error());
            project = std::move(*updated);
            break;
        }
        }
    }
    return project;
}

} // namespace frambolt

namespace frambolt {

std::expected<ZelEditorState, ProjectChatOperationError>
projectChatBaseEditorState(const QUuid& clipID, const ZelProjectFile& project)
{
    // A project without a timeline and a clip missing from the timeline both end in error 15.
    const auto location =
        project.timeline ? projectChatClipLocation(clipID, *project.timeline) : std::nullopt;
    if (!location)
        return std::unexpected(ProjectChatOperationError{
            15, QStringLiteral("Nimbra targeted clip %1, but Frambolt could not find that clip "
                               "in the current project.")
                    .arg(uuidString(clipID))});
    const TimelineClip& clip =
        project.timeline->tracks[location->trackIndex].clips[location->clipIndex];
    // A clip without a look of its own starts from the project's look. The result is a copy, so
    // changing it affects neither.
    return clip.editorState ? *clip.editorState : project.editorState;
}

} // namespace frambolt
