#pragma once

// The inspector's word-timing JSON editor: its draft follows the selected text annotation.
//
// Thread contract: main thread only (the draft is editor view state).

#include "editor/model/canvas/editor_annotation.h"
#include "editor/model/captions/caption_task_state.h"

namespace frambolt {

// Fills the draft with the pretty-printed word timings `selected` resolves to ("[]" without a
// selected text annotation) and clears the error. Unless `force`, a collapsed editor keeps its
// draft and only loses its error. True when the draft or the error changed.
bool refreshSelectedAnnotationWordTimingJSONDraft(WordTimingDraftState& tasks,
                                                  const EditorAnnotation* selected, bool force);

} // namespace frambolt
