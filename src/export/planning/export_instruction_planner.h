#pragma once

// Turns one range of the export composition into compositor instructions: each screen
// segment is cut into slices wherever its annotations or visible camera clip change, one
// instruction is built per slice from the snapshot's looks, and the slices are moved onto the
// frame grid so they cover the range back to back. Planning draws nothing: the frames are
// drawn by the frame renderer, and a slice's annotation picture by the first render thread
// that needs it.
//
// Thread contract: callable from any thread (planning runs on a worker); the returned
// instructions are never changed again and may be read by several render threads at once.

#include "export/planning/export_composition.h"
#include "export/planning/export_instruction.h"
#include "export/planning/export_planning.h"

#include <expected>
#include <memory>

namespace frambolt {

class BackgroundPictures;

struct ExportInstructionPlanRequest {
    ExportTimeRange range;    // composition time
    double progressStart = 0; // the share of the export's progress that planning may use
    double progressEnd = 0;
    QString phase;
    QString detail;
    std::optional<int> currentSegment;
    std::optional<int> totalSegments;
};

struct ExportPictureServices {
    std::shared_ptr<BackgroundPictures> backgroundPictures; // wallpapers and uploaded pictures
    std::shared_ptr<const ExportAnnotationPictureSource> annotations;
};

struct ExportInstructionPlan {
    ExportTimeRange range;
    std::vector<std::shared_ptr<const ExportInstruction>> instructions; // in time order
    int estimatedSlices = 0;
    int adjustments = 0;

    // The instruction of the slice holding `time` (none outside the range).
    const ExportInstruction* instructionAt(const MediaTime& time) const;
    // Bytes of the annotation pictures the slices hold now.
    qsizetype heldPictureBytes() const;
};

// Errors: ExportErrorCode::nothingToExport "No valid export instructions available." when no
// segment lies in the range.
std::expected<ExportInstructionPlan, FeatureError>
planExportInstructions(const ExportPlanningSnapshot& snapshot, const ExportComposition& composition,
                       const ExportInstructionPlanRequest& request,
                       const ExportPictureServices& pictures,
                       const ExportPlanningReporter& reporter = {});

} // namespace frambolt
