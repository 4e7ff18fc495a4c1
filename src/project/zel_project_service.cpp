/*
 * Turns stored bytes into a project record and back, and reports failure as an error value.
 * Decoding parses first and migrates captions last, so the migration sees a complete record. The
 * document form of the migration walks the timeline and hands each editor state it finds to the
 * state form, which does the actual edit.
 */
#include "project/zel_project_service.h"

#include <cmath>

namespace frambolt {

namespace {

// Caption positions as fractions of the canvas height: the old bottom defaults and the
// current one. The tolerance is strict: a distance of exactly 1e-6 does not match.
constexpr double kCaptionCenterX = 0.5;
constexpr double kOldCaptionYs[] = {0.8892592592592593, 0.9077777777777778, 0.9262962962962963};
// Lies about 0.046 from the nearest old default, far outside the tolerance, so a moved caption is
// not matched again. A new value here must keep that distance.
constexpr double kCurrentCaptionY = 0.9725925925925926;
constexpr double kCaptionTolerance = 0.000001;

bool isAtOldCaptionDefault(const ZelPoint& anchor)
{
    // Written as a negated "less than" so that a NaN x counts as no match.
    if (!(std::fabs(anchor.x - kCaptionCenterX) < kCaptionTolerance))
        return false;
    // For example, y = 0.9262967 is 0.0000004 from the third default and matches, while 0.93
    // matches none, so a caption placed by hand there stays put.
    for (double y : kOldCaptionYs) {
        if (std::fabs(anchor.y - y) < kCaptionTolerance)
            return true;
    }
    return false;
}

} // namespace

QString description(ZelProjectServiceError error)
{
    switch (error) {
    case ZelProjectServiceError::failedToEncode:
        return QStringLiteral("Failed to encode project data.");
    case ZelProjectServiceError::invalidFile: return QStringLiteral("Invalid .zel file.");
    }
    return {};
}

std::expected<ZelProjectFile, ZelProjectServiceError>
ZelProjectService::decodeProject(const QByteArray& data) const
{
    auto project = decodeJsonRecord<ZelProjectFile>(data);
    if (!project)
        return std::unexpected(ZelProjectServiceError::invalidFile);
    return migratedCaptionDefaults(std::move(*project));
}

std::expected<QByteArray, ZelProjectServiceError>
ZelProjectService::encodedData(const ZelProjectFile& project, JsonValueCache* cache) const
{
    auto bytes = encodeJsonRecord(project, cache);
    if (!bytes)
        return std::unexpected(ZelProjectServiceError::failedToEncode);
    return std::move(*bytes);
}

ZelEditorState ZelProjectService::migratedCaptionDefaults(ZelEditorState state)
{
    for (ZelAnnotation& annotation : state.annotations) {
        if (annotation.roleRawValue != QStringLiteral("caption"))
            continue;
        ZelAnnotationGeometry::Text* text = annotation.geometry.asText();
        // Non-text geometry gives null and is skipped. Just y is replaced; an x within the
        // tolerance, such as 0.5000004, keeps its stored value.
        if (text && isAtOldCaptionDefault(text->point))
            text->point.y = kCurrentCaptionY;
    }
    return state;
}

ZelProjectFile ZelProjectService::migratedCaptionDefaults(ZelProjectFile project)
{
    project.editorState = migratedCaptionDefaults(std::move(project.editorState));
    if (project.timeline) {
        for (TimelineTrack& track : project.timeline->tracks) {
            for (TimelineClip& clip : track.clips) {
                // Tested before the dereference; a clip without a state of its own stays without
                // one.
                if (clip.editorState)
                    clip.editorState = migratedCaptionDefaults(std::move(*clip.editorState));
            }
        }
    }
    return project;
}

} // namespace frambolt
