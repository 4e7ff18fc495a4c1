#pragma once

// Assembles the export composition of a timeline: every screen clip (video or picture) back to
// back on the main video track with its own sound on the main audio track, the audio-track
// clips as overlay sound, and the camera clips on the camera track. A clip that cannot be used
// is left out with a line in the application log; the export goes on. Reports progress from
// 0.03 to 0.11.
//
// Thread contract: callable from any thread; it probes files, so never on the GUI thread.

#include "export/planning/export_composition.h"
#include "export/planning/export_planning.h"

#include <expected>

namespace frambolt {

// Errors: ExportErrorCode::nothingToExport "No exportable media clips found." when no screen
// clip could be placed; a screen video that cannot be read ends the export with the media error.
std::expected<ExportComposition, FeatureError>
buildExportComposition(const ExportPlanningSnapshot& snapshot,
                       const ExportPlanningReporter& reporter = {});

} // namespace frambolt
