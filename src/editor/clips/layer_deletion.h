#pragma once

// Deleting layers: a screen clip with the camera clips on it (never the last one; confirmed
// first when it carries camera clips or annotations and the caller asks), a camera or audio
// clip with the linked audio that belongs to it, an annotation wherever it is stored. Each
// deletion is one undo step and saved at once; a refused or cancelled one changes nothing.
//
// Thread contract: main thread only.

#include "editor/editing_context/timeline_editing_context.h"
#include "project/timeline_model.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <vector>

namespace frambolt {

struct ScreenLayerDeletionImpact {
    int cameraClipCount = 0; // camera clips whose segment is the deleted clip
    int annotationCount = 0; // annotations (captions included) of its look
    bool operator==(const ScreenLayerDeletionImpact&) const = default;
};

// What deleting reports to the user; each unset hook does nothing, and an unset confirmation
// keeps the layer.
struct LayerDeletionHooks {
    std::function<bool(const TimelineClip& clip, const ScreenLayerDeletionImpact& impact)>
        confirmDeletingScreenLayer;
    std::function<void(const QString& message, double seconds)> showToast;
    std::function<void(const QString& line)> appendLog;
};

inline const QString kLastLayerToast = QStringLiteral("At least one layer is required");
inline const QString kLastLayerLogLine =
    QStringLiteral("Editor: Delete blocked: attempted to remove last screen layer");
inline constexpr double kLayerToastSeconds = 1.6;

ScreenLayerDeletionImpact screenLayerDeletionImpact(const TimelineEditingContext& context,
                                                    const TimelineClip& clip);
// "1 camera layer and 3 annotations"; "its dependent layers" when nothing depends on it.
QString screenLayerDeletionDependencySummary(const ScreenLayerDeletionImpact& impact);
// The confirmation's texts: 'Delete "take.mov"?' and the sentence naming the dependents.
QString screenLayerDeletionMessageText(const TimelineClip& clip);
QString screenLayerDeletionInformativeText(const ScreenLayerDeletionImpact& impact);

// True when the clip was deleted.
bool removeScreenClip(TimelineEditingContext& context, const QUuid& clipID, bool confirmDependents,
                      const LayerDeletionHooks& hooks);

// Drops the camera clips whose segment (among `previousScreenClips`) was the deleted clip,
// with their linked audio; no undo entry, no save.
void pruneDependentCameraClipsForDeletedScreenLayer(
    TimelineEditingContext& context, const QUuid& screenClipID,
    const std::vector<TimelineClip>& previousScreenClips);

// Deletes a camera or audio clip; deleting a linked audio clip gives its owner its own sound
// back. False when there is no such clip.
bool removeTimelineClip(TimelineEditingContext& context, TimelineTrackKind kind,
                        const QUuid& clipID);

// Deletes an annotation from whichever segment holds it. False when there is none.
bool removeAnnotationTimelineLayer(TimelineEditingContext& context, const QUuid& annotationID);

} // namespace frambolt
