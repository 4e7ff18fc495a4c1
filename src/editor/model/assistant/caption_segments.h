#pragma once

// Applying a caption-segment operation: the captions that one owner screen segment shows for
// one source clip are rebuilt from the segments, reusing the IDs, styling and placement of
// the captions they replace. Works on stored annotations, so an annotation the editor could
// not read passes through unchanged.
//
// Thread contract: pure functions, callable from any thread.

#include "editor/model/assistant/assistant_json.h"
#include "editor/model/assistant/project_chat_operation.h"
#include "project/timeline_model.h"
#include "project/zel_project_file.h"

#include <expected>
#include <optional>
#include <vector>

namespace frambolt {

struct ProjectChatClipLocation {
    std::size_t trackIndex = 0;
    std::size_t clipIndex = 0;
    bool operator==(const ProjectChatClipLocation&) const = default;
};

// The first clip with the ID, tracks and clips in stored order.
std::optional<ProjectChatClipLocation> projectChatClipLocation(const QUuid& clipID,
                                                               const TimelineProject& timeline);

// Caption order: start ascending (absent as 0), starts within 0.0001 s by the ID's text form;
// stable.
void sortInCaptionOrder(std::vector<ZelAnnotation>& annotations);

// Errors 5 (no timeline), 6 (owner not found) and 7 (source not found), checked in that order.
std::expected<ZelProjectFile, ProjectChatOperationError>
applyingProjectChatCaptionSegments(const std::vector<ProjectChatCaptionSegment>& segments,
                                   const QUuid& ownerClipID, const QUuid& sourceClipID,
                                   ZelProjectFile project);

// The new captions of the source: starts clamped into [clip start, clip end − 0.05], durations
// at least 0.05 and ending at the clip's end at the latest (shorter ones skipped); IDs from
// the segment, else from the existing caption at the same position, else new; styling copied
// from the existing caption at the same position (the last one for surplus segments), or
// from the owner state's caption style when there is none.
std::vector<ZelAnnotation> projectChatRebuiltCaptionAnnotations(
    const std::vector<ProjectChatCaptionSegment>& segments, const TimelineClip& sourceClip,
    const ZelEditorState& ownerState, const std::vector<ZelAnnotation>& existingCaptions);

} // namespace frambolt
