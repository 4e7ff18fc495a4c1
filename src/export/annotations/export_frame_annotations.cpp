/*
 * Supplies a frame request with its annotation picture, the picture's origin and its backdrop
 * blurs. Ordinary frames take the picture held by the plan's instruction for the current frame
 * time, while frames with annotations at rest have theirs painted on the spot from the request's
 * own look. Where nothing applies, those request fields are left untouched.
 */
#include "export/annotations/export_frame_annotations.h"

#include "render/annotation_visibility.h"
#include "render/text/frame_annotations.h"

#include <optional>
#include <utility>
#include <vector>

namespace frambolt {

ExportFrameAnnotations::ExportFrameAnnotations(
    std::shared_ptr<const ExportInstructionPlan> instructions,
    std::shared_ptr<const ExportAnnotationPictureSource> incoming)
    : m_instructions(std::move(instructions)), m_incoming(std::move(incoming))
{
}

FrameAnnotationPainter ExportFrameAnnotations::painter()
{
    // Captures this, so the object must outlive the painter it hands out. The annotation list
    // passed in is ignored, as both paths find their own.
    return [this](FrameRequest& request, const std::vector<ZelAnnotation>&,
                  const FrameProjectSnapshot& snapshot) {
        if (request.annotationsAtRest)
            paintIncoming(request, snapshot);
        else
            paintSlice(request);
    };
}

void ExportFrameAnnotations::paintSlice(FrameRequest& request)
{
    if (!m_instructions)
        return;
    // Looked up by m_frameTime, not by the request's time, so that member must be current before
    // the painter runs.
    const ExportInstruction* instruction = m_instructions->instructionAt(m_frameTime);
    if (!instruction || !instruction->annotations)
        return;
    const auto picture = instruction->annotations->picture();
    if (!picture)
        return;
    request.annotations = picture->image;
    request.annotationsOrigin = picture->origin;
    request.backdropBlurs = picture->backdropBlurs;
}

// What the preview draws there: the incoming scene's annotations visible at its own time.
void ExportFrameAnnotations::paintIncoming(FrameRequest& incoming,
                                           const FrameProjectSnapshot& snapshot)
{
    if (!m_incoming)
        return;
    // Measured once, from the first snapshot seen, and kept, so one instance serves one timeline.
    // It is written without a lock, so two threads must not paint through the same instance.
    if (!m_timelineDuration)
        m_timelineDuration = frameTimelineDuration(snapshot.timeline);
    const std::vector<ZelAnnotation>& all = incoming.look.annotations;
    std::vector<ZelAnnotation> visible;
    for (const int index : scanVisibleAnnotationIndices(incoming.time, *m_timelineDuration, all))
        visible.push_back(all[std::size_t(index)]);
    // Has to come before the call below, which moves the list away.
    if (visible.empty())
        return;
    const auto picture =
        m_incoming->picture({incoming.stageSize, mediaWindowRect(incoming), std::move(visible),
                             incoming.time, incoming.annotationsAtRest});
    if (!picture)
        return;
    incoming.annotations = picture->image;
    // The picture may cover just part of the stage, so image and origin must be set together or it
    // would land in the wrong place.
    incoming.annotationsOrigin = picture->origin;
    incoming.backdropBlurs = picture->backdropBlurs;
}

} // namespace frambolt
