#pragma once

// The warning that asks before a screen layer is deleted together with the camera layers and
// annotations on it.
//
// Thread contract: main thread only.

#include "editor/clips/layer_deletion.h"
#include "project/timeline_model.h"

#include <QMessageBox>

#include <memory>

class QWidget;

namespace frambolt {

// The dialog, not yet shown: "Delete Layer" and "Cancel", Cancel the default.
std::unique_ptr<QMessageBox> makeScreenLayerDeletionDialog(QWidget* parent,
                                                           const TimelineClip& clip,
                                                           const ScreenLayerDeletionImpact& impact);

// Runs the dialog modally; true only when "Delete Layer" ended it.
bool confirmDeletingScreenLayer(QWidget* parent, const TimelineClip& clip,
                                const ScreenLayerDeletionImpact& impact);

} // namespace frambolt
