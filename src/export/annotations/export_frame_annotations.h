#pragma once

// The annotations of exported video frames, handed to each render worker's FrameRenderer as
// its painter: a frame takes the picture of the slice holding its time (drawn once per slice,
// cut to the part it covers and laid on the frame where that part lies); the incoming scene of
// a scene transition is drawn at its own time, at rest, by the source that draws the slices.
//
// Thread contract: one instance per render thread, used on that thread only; the instruction
// plan and the picture source are shared by all of them.

#include "export/planning/export_instruction_planner.h"
#include "export/planning/export_picture_sources.h"
#include "render/compositor/frame_renderer.h"

#include <QImage>

#include <memory>
#include <optional>

namespace frambolt {

class ExportFrameAnnotations {
public:
    // `instructions`: none draws no annotations; `incoming`: none leaves incoming scenes
    // without theirs.
    ExportFrameAnnotations(std::shared_ptr<const ExportInstructionPlan> instructions,
                           std::shared_ptr<const ExportAnnotationPictureSource> incoming);

    // The composition time of the frame drawn next, on the export's frame grid: the slice is
    // looked up by it exactly.
    void setFrameTime(const MediaTime& time) { m_frameTime = time; }

    // The painter for this thread's FrameRenderer; it draws through this object, which must
    // outlive the renderer.
    FrameAnnotationPainter painter();

private:
    void paintSlice(FrameRequest& request);
    void paintIncoming(FrameRequest& incoming, const FrameProjectSnapshot& snapshot);

    std::shared_ptr<const ExportInstructionPlan> m_instructions;
    std::shared_ptr<const ExportAnnotationPictureSource> m_incoming;
    MediaTime m_frameTime;
    std::optional<double> m_timelineDuration; // of the snapshot, once an incoming scene shows
};

} // namespace frambolt
