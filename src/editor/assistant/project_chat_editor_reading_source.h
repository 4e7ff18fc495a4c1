#pragma once

// Reads the open editor into a ProjectChatEditorReading when an assistant request is prepared.
// Segment looks are resolved here by the editor's own rule, so the reading holds no reference
// into the editor.
//
// Thread contract: main thread only (it reads the editor's state).

#include "editor/model/assistant/project_chat_editor_reading.h"

namespace frambolt {

class EditorCommitPort;

// `snapshot` is the editor's current project snapshot (its transcript is read); the media
// library and code-mode text are the editor's as the window holds them.
ProjectChatEditorReading readProjectChatEditor(EditorCommitPort& editor,
                                               const ZelProjectFile& snapshot,
                                               std::vector<MediaGalleryItem> mediaLibrary,
                                               QString codeModeText);

} // namespace frambolt
