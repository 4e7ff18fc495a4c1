/*
 * Keeps a list of task badges keyed by a text ID: the ID is built from the task and its clips, and
 * adding or removing finds badges by it. Both go through the list linearly and keep the order of
 * the other badges.
 */
#include "editor/model/captions/preview_ai_task_list.h"

#include "editor/model/canvas/editor_annotation.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

QString previewAITaskID(PreviewAITaskKind kind, const QUuid& sourceClipID,
                        const std::optional<QUuid>& ownerScreenClipID)
{
    const QString label = kind == PreviewAITaskKind::captions ? QStringLiteral("Generate captions")
                                                              : QStringLiteral("Clean audio");
    const QString owner =
        ownerScreenClipID ? uuidOrderString(*ownerScreenClipID) : QStringLiteral("none");
    return label + QLatin1Char(':') + uuidOrderString(sourceClipID) + QLatin1Char(':') + owner;
}

double estimatedPreviewAITaskDuration(double audioSeconds)
{
    // Gives 30 for 30 and 8 for 3. Infinity and NaN also give 8, because std::max alone would let
    // them through.
    return std::isfinite(audioSeconds) ? std::max(audioSeconds, 8.0) : 8.0;
}

void upsertPreviewAITask(std::vector<PreviewAITaskItem>& items, PreviewAITaskItem item)
{
    const auto it = std::ranges::find(items, item.id, &PreviewAITaskItem::id);
    if (it != items.end())
        *it = std::move(item);
    else
        items.push_back(std::move(item));
}

bool removePreviewAITask(std::vector<PreviewAITaskItem>& items, const QString& id)
{
    return std::erase_if(items, [&](const PreviewAITaskItem& item) { return item.id == id; }) > 0;
}

} // namespace frambolt
