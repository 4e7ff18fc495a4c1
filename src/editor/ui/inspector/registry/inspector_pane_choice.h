#pragma once

// Which pane the inspector shows for the editor's selection, and the caption button title of
// a standalone audio clip's pane. A selection whose ID matches nothing counts as none, and the
// next branch is tried.
//
// Thread contract: pure functions over the editor's state; main thread only.

#include "editor/model/editor_view_state.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace frambolt {

// In the order they are tried; the general pane is the fallback.
enum class InspectorBranch { annotation, cameraClip, audioClip, screenClip, general };

struct InspectorPaneChoice {
    InspectorBranch branch = InspectorBranch::general;
    // The annotation or clip the pane is for; none for the general pane.
    std::optional<QUuid> itemID;

    bool operator==(const InspectorPaneChoice&) const = default;
};

// The first of: the selected live annotation, the selected clip of the first camera track,
// the selected standalone audio clip, the selected screen clip (of the first screen track,
// longer than 0.01 s), else the general pane.
InspectorPaneChoice inspectorPaneChoice(const EditorViewState& state);

// The caption button of an audio clip's pane: "Generating Captions" while this clip is
// transcribed, "Queued Captions" while it waits in the queue, "Queue Generate Captions" while
// another clip is transcribed, else "Generate Captions" or, with captions, "Regenerate
// Captions".
QString standaloneAudioCaptionButtonTitle(const CaptionTaskState& tasks, const QUuid& clipID,
                                          bool hasCaptions);

} // namespace frambolt
