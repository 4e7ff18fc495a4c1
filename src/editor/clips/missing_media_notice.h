#pragma once

// The editor's one word, when a project opens, about the media its timeline refers to that
// was not found: the files the opener could not find (the session's `missingMediaPaths`) are
// named, file and path, in the editor's alert. The preview names a missing file where its
// picture would be, and an export refuses with the same sentence (project/missing_media.h).
//
// Thread contract: main thread only.

namespace frambolt {

class EditorCommitPort;

// Called once, when the editor is first shown.
void announceMissingMediaOnOpen(EditorCommitPort& editor);

} // namespace frambolt
