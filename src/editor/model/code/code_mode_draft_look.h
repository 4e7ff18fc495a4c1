#pragma once

// How the project-JSON window's document reaches the editor's look. The document holds the
// look of the segment under the playhead twice: as the project's look ("editorState" at the
// top) and in that segment's clip; applying a document takes the clip's copy (the project's
// is only the fallback of segments without one). An edit made only in the project's copy (a
// single Replace meets it first: its key sorts before "timeline") would be dropped without a
// word, so it is carried to the clip; when the clip's copy was edited as well, the clip wins.
//
// Pure.

#include "project/zel_project_file.h"

#include <QUuid>

#include <optional>

namespace frambolt {

// `draft` with its project look carried onto the screen clip `segmentID` when only the
// project's copy differs from `current` (the editor's document as it stands).
ZelProjectFile draftWithProjectLookOnItsSegment(ZelProjectFile draft, const ZelProjectFile& current,
                                                const std::optional<QUuid>& segmentID);

// Whether two documents hold the same project, whenever they were taken.
bool sameProjectContent(ZelProjectFile a, const ZelProjectFile& b);

} // namespace frambolt
