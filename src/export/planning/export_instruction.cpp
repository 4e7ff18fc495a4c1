/*
 * Prepares the slices of an export for rendering: it limits their values, fits their time ranges
 * together and draws their annotation pictures on demand. Normalising sorts the slices and moves a
 * cursor through the range, stretching or trimming slices so that each starts where the one before
 * ended. The coverage check walks a finished list with the same kind of cursor and changes
 * nothing. The picture slot keeps its result under a mutex, so render threads can share it.
 */
#include "export/planning/export_instruction.h"

#include "render/frame/compositor_image_operations.h"

#include <algorithm>

namespace frambolt {

namespace {

// A time is on the grid when aligning it leaves it unchanged.
bool isOnGrid(const MediaTime& time, int32_t timescale)
{
    return alignedTime(time, timescale) == time;
}

} // namespace

ExportAnnotationPictureSlot::ExportAnnotationPictureSlot(
    std::shared_ptr<const ExportAnnotationPictureSource> source,
    ExportAnnotationPictureRequest request)
    : m_source(std::move(source)), m_request(std::move(request))
{
}

// The lock is held while drawing, so a second caller waits and gets the same picture. Callers
// share ownership of the result, which stays valid for them after release().
std::shared_ptr<const ExportAnnotationPicture> ExportAnnotationPictureSlot::picture() const
{
    std::lock_guard lock(m_mutex);
    if (m_drawn)
        return m_picture;
    // Set before drawing, so an empty result is remembered too and the source is not asked again
    // until release().
    m_drawn = true;
    if (!m_source)
        return nullptr;
    auto drawn = m_source->picture(m_request);
    if (!drawn || drawn->image.isNull())
        return m_picture = nullptr;
    ExportAnnotationPicture picture = std::move(*drawn);
    const QImage image = picture.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect covered = coveredRect(image);
    // With no covered pixels the picture still matters if it has backdrop blurs; it is then kept
    // with an empty image.
    if (covered.isEmpty() && picture.backdropBlurs.empty())
        return m_picture = nullptr;
    picture.image = covered.isEmpty() ? QImage() : image.copy(covered);
    // Cutting moves the image's corner, so the origin moves with it: origin (100, 50) and a
    // covered part starting at (20, 10) give (120, 60).
    picture.origin += covered.topLeft();
    m_picture = std::make_shared<const ExportAnnotationPicture>(std::move(picture));
    return m_picture;
}

void ExportAnnotationPictureSlot::release() const
{
    std::lock_guard lock(m_mutex);
    m_drawn = false;
    m_picture.reset();
}

// Counts the blur masks as well as the image, and never starts a drawing.
qsizetype ExportAnnotationPictureSlot::heldBytes() const
{
    std::lock_guard lock(m_mutex);
    if (!m_picture)
        return 0;
    qsizetype bytes = m_picture->image.sizeInBytes();
    for (const BackdropBlurLayer& layer : m_picture->backdropBlurs)
        bytes += layer.mask.sizeInBytes();
    return bytes;
}

void clampInstructionValues(ExportInstruction& i)
{
    const auto atLeastZero = [](double& value) { value = std::max(value, 0.0); };
    atLeastZero(i.mainAnimationDuration);
    // An absent duration stays absent; only a present one is limited.
    if (i.mainSceneTransitionDuration)
        atLeastZero(*i.mainSceneTransitionDuration);
    for (double* value :
         {&i.windowStrokeWidth, &i.mainLayerBlurRadius, &i.windowMotionBlurRadius,
          &i.backgroundBlurRadius, &i.cameraStrokeWidth, &i.zoomReferenceStartOffset,
          &i.zoomClipLocalTimeAtInstructionStart, &i.cursorTraceSourceTimeAtInstructionStart})
        atLeastZero(*value);
    i.zoomReferenceDuration = std::max(i.zoomReferenceDuration, 0.05);
    i.zoomPlaybackRate = clampedPlaybackRate(i.zoomPlaybackRate);
    if (i.camera)
        atLeastZero(i.camera->animationDuration);
}

// Works on its own copy of the list, so slices can be moved into the result. The adjustment count
// is per change, not per slice: one slice can add several.
NormalizedExportInstructions
normalizedExportInstructionTimeline(std::vector<ExportInstruction> instructions,
                                    const ExportTimeRange& range, int32_t timescale)
{
    NormalizedExportInstructions out;
    if (!range.duration.isValid() || range.duration <= MediaTime::zero()) {
        out.adjustments = int(instructions.size());
        return out;
    }
    // The cursor pass needs time order. Slices with equal start and end keep their incoming order.
    std::ranges::stable_sort(instructions,
                             [](const ExportInstruction& a, const ExportInstruction& b) {
                                 if (a.timeRange.start != b.timeRange.start)
                                     return a.timeRange.start < b.timeRange.start;
                                 return a.timeRange.end() < b.timeRange.end();
                             });
    const MediaTime rangeEnd = range.end();
    MediaTime cursor = range.start;
    std::vector<ExportInstruction>& result = out.instructions;
    const auto setRange = [](ExportInstruction& instruction, MediaTime start, MediaTime end) {
        instruction.timeRange = {start, end - start};
    };
    for (ExportInstruction& instruction : instructions) {
        const ExportTimeRange x = intersection(instruction.timeRange, range);
        if (x.duration <= MediaTime::zero()) {
            ++out.adjustments;
            continue;
        }
        // Start rounds down and end rounds up, so no covered time is lost: on a grid of 30, 1.01
        // to 1.99 s becomes 1 to 2 s. The limits keep rounding from leaving the range.
        MediaTime s =
            max(x.start.convertScale(timescale, MediaTimeRounding::towardZero), range.start);
        const MediaTime e = min(x.end().convertScale(timescale, MediaTimeRounding::up), rangeEnd);
        // A gap goes to the slice before it: after 0 to 1, a slice at 1.5 makes the first 0 to
        // 1.5. With no earlier slice, this one starts at the cursor instead.
        if (s > cursor) {
            if (!result.empty())
                setRange(result.back(), result.back().timeRange.start, s);
            else
                s = cursor;
            ++out.adjustments;
        }
        if (s < cursor) {
            s = cursor;
            ++out.adjustments;
        }
        // Happens when earlier slices already cover this one: with the cursor at 2.0, a slice from
        // 1.2 to 1.8 has nothing left.
        if (e <= s) {
            ++out.adjustments;
            continue;
        }
        if (s != instruction.timeRange.start || e != instruction.timeRange.end()) {
            setRange(instruction, s, e);
            ++out.adjustments;
        }
        result.push_back(std::move(instruction));
        cursor = e;
        // The range is full, and later slices in the sorted list could only overlap it.
        if (e >= rangeEnd)
            break;
    }
    // Time left at the end goes to the last slice.
    if (cursor < rangeEnd && !result.empty()) {
        setRange(result.back(), result.back().timeRange.start, rangeEnd);
        ++out.adjustments;
    }
    if (result.empty() && !instructions.empty()) {
        // Everything was dropped: the first instruction (sorted) stands for the whole range.
        ExportInstruction first = std::move(instructions.front());
        // The front element is still intact here, because slices are moved only when they enter
        // the result, and that is empty.
        first.timeRange = range;
        result.push_back(std::move(first));
        ++out.adjustments;
    }
    return out;
}

// Entries are dereferenced directly, so each must be non-null. An empty list never counts as
// covering.
bool instructionsCoverRange(const std::vector<std::shared_ptr<const ExportInstruction>>& list,
                            const ExportTimeRange& range, int32_t timescale)
{
    if (list.empty())
        return false;
    MediaTime cursor = range.start;
    for (const auto& instruction : list) {
        const ExportTimeRange& r = instruction->timeRange;
        if (r.start != cursor || r.duration <= MediaTime::zero())
            return false;
        // An edge may be off the grid only where it is an edge of the range itself, since
        // normalising keeps those as given.
        if (!isOnGrid(r.start, timescale) && r.start != range.start)
            return false;
        cursor = r.end();
        if (!isOnGrid(cursor, timescale) && cursor != range.end())
            return false;
    }
    return cursor == range.end();
}

} // namespace frambolt
