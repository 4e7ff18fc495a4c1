#pragma once

// The bookkeeping of the task badges over the preview: a badge's identity, its expected run
// time, and adding, updating in place and removing badges of the list.
//
// Thread contract: pure functions of their arguments.

#include "editor/model/timeline/timeline_support_types.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// "Generate captions" or "Clean audio", the clip's UUID and the owner's UUID (or "none"),
// joined with ":" — one caption badge per clip and owner, one clean-up badge per clip.
QString previewAITaskID(PreviewAITaskKind kind, const QUuid& sourceClipID,
                        const std::optional<QUuid>& ownerScreenClipID);

// The expected run time: the seconds of audio sent, at least 8 s.
double estimatedPreviewAITaskDuration(double audioSeconds);

// Replaces the first badge with the item's ID where it stands, else appends it.
void upsertPreviewAITask(std::vector<PreviewAITaskItem>& items, PreviewAITaskItem item);
// Removes every badge with that ID; true when one went.
bool removePreviewAITask(std::vector<PreviewAITaskItem>& items, const QString& id);

} // namespace frambolt
