#pragma once

// Turning a plain "change the caption to …" into a caption edit the user reviews, without
// asking the model: the caption meant is found from the selection or the playhead, and the
// captions its segment shows for that source are rewritten as one caption-segment operation
// with only the target's text changed, its timing and styling kept.
//
// Thread contract: pure functions of an editor reading, callable from any thread.

#include "editor/model/assistant/project_chat_editor_reading.h"
#include "editor/model/assistant/project_chat_operation.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// The caption a direct replacement rewrites: the segment whose look holds it, the clip whose
// speech it transcribes, and the caption as the editor shows it now.
struct DirectCaptionReplacementTarget {
    QUuid ownerClipID;
    QUuid sourceClipID;
    ZelAnnotation annotation;
};

// The owner is the segment on show, else the selected segment, else the segment at the
// playhead. The selected caption wins; otherwise the one caption of the live look at the
// playhead, else the only caption there is. None when the choice is not clear.
std::optional<DirectCaptionReplacementTarget>
directCaptionReplacementTarget(const ProjectChatEditorReading& reading);

// Word timings for `text` replacing `caption` over `duration` seconds: the old timings kept
// word for word when the counts match, else spread evenly. None when the caption had no
// timings and no word-by-word highlight, or the text has no words.
std::optional<std::vector<CaptionWordTiming>>
directCaptionReplacementWordTimings(const QString& text, const ZelAnnotation& caption,
                                    double duration);

// The caption-segment operation that sets the target's text: every caption the owner shows
// for the source, in caption order, the target with the new text. None when there is no
// target, its source is not on the timeline, or it is not among the owner's captions.
std::optional<ProjectChatOperation>
directCaptionReplacementOperation(const ProjectChatEditorReading& reading,
                                  const QString& replacementText);

// The operation as the operations text a proposal is built from and rebuilt on at Confirm.
QString directCaptionReplacementOperationsText(const ProjectChatOperation& operation);

// "Update the selected caption to "…" while preserving timing and style."
QString directCaptionReplacementSummary(const QString& replacementText);
// "The selected caption text will be updated to "…" while preserving timing and style."
QString directCaptionReplacementReply(const QString& replacementText);

} // namespace frambolt
