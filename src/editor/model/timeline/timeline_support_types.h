#pragma once

// Small value types the editor view and its subsystems share: selection targets on the
// timeline and the preview, smart guides, timeline rows and ruler ticks, trim targets and
// handles, queued caption requests, AI task badges, the annotation serialisation cache and
// the geometry of the trim-to-playhead icon.
//
// Thread contract: value types; the serialisation cache is main thread only.

#include "project/zel_annotation.h"
#include "project/zel_project_file.h"

#include <QColor>
#include <QDateTime>
#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QPainter;

namespace frambolt {

// The shortest decimal text that reads back to the same double; whole numbers keep ".0".
QString shortestDecimalText(double value);

namespace selection {
struct Screen {
    QUuid clipID;
    bool operator==(const Screen&) const = default;
};
struct Annotation {
    QUuid screenClipID;
    QUuid annotationID;
    bool operator==(const Annotation&) const = default;
};
struct Camera {
    QUuid clipID;
    bool operator==(const Camera&) const = default;
};
struct Audio {
    QUuid clipID;
    bool operator==(const Audio&) const = default;
};
} // namespace selection

// Equality compares the case, then every associated value.
using EditorTimelineSelectionTarget =
    std::variant<selection::Screen, selection::Annotation, selection::Camera, selection::Audio>;
using PreviewLayerSelectionTarget = std::variant<selection::Screen, selection::Camera>;

namespace trim_target {
struct Annotation {
    QUuid annotationID;
    bool operator==(const Annotation&) const = default;
};
} // namespace trim_target
using TimelineTrimTarget =
    std::variant<trim_target::Annotation, selection::Camera, selection::Audio>;

namespace ai_task {
struct Running {
    QDateTime startedAt;
    bool operator==(const Running&) const = default;
};
struct Queued {
    bool operator==(const Queued&) const = default;
};
} // namespace ai_task
using PreviewAITaskState = std::variant<ai_task::Running, ai_task::Queued>;

enum class PreviewSmartGuideOrientation { vertical, horizontal };
enum class PreviewAITaskKind { cleanAudio, captions };
enum class TrimHandle { start, end };
enum class TimelineTrimIconDirection { left, right };

QString rawValue(PreviewSmartGuideOrientation orientation);
std::optional<PreviewSmartGuideOrientation>
previewSmartGuideOrientationFromRawValue(QStringView text);

struct PreviewSmartGuide {
    PreviewSmartGuideOrientation orientation = PreviewSmartGuideOrientation::vertical;
    double position = 0; // stage points

    // "vertical-1235" for a vertical guide at 123.5: tenths of a point, halves away from 0.
    QString id() const;
    bool operator==(const PreviewSmartGuide&) const = default;
};

// What a timeline lane records into itself: the microphone alone or the camera.
enum class TimelineQuickRecordingKind { audio, camera };

struct EditorTimelineClipItem {
    QString id;
    QString title;
    double startTime = 0; // seconds
    double duration = 0;
    bool isHidden = false;
    bool isAudioCleaned = false;
    std::optional<QUuid> sourceClipID;
    std::optional<EditorMediaType> mediaType;
    std::optional<EditorTimelineSelectionTarget> selectionTarget;

    bool operator==(const EditorTimelineClipItem&) const = default;
};

struct EditorTimelineTrackRow {
    QString id;
    QString title;
    QColor tint;
    std::vector<EditorTimelineClipItem> clips;
    bool isHidden = false;
    QString emptyStateText;
    bool hasContent = false;

    bool operator==(const EditorTimelineTrackRow&) const = default;
};

struct QueuedCaptionGenerationRequest {
    QUuid sourceClipID;
    QUuid ownerScreenClipID;

    bool operator==(const QueuedCaptionGenerationRequest&) const = default;
};

struct PreviewAITaskItem {
    QString id;
    PreviewAITaskKind kind = PreviewAITaskKind::captions;
    QUuid clipID;
    std::optional<QUuid> ownerScreenClipID;
    QString clipName;
    double estimatedDuration = 0; // seconds
    PreviewAITaskState state = ai_task::Queued{};

    bool operator==(const PreviewAITaskItem&) const = default;
};

struct TimelineOwnedAnnotation {
    QUuid ownerScreenClipID;
    ZelAnnotation annotation;

    QUuid id() const { return annotation.id; }
    bool operator==(const TimelineOwnedAnnotation&) const = default;
};

struct TimelineRulerTick {
    double time = 0; // seconds
    double x = 0;    // points
    std::optional<QString> label;

    // "major_2.5" for a labelled tick at 2.5 s (an empty label counts), else "minor_…".
    QString id() const;
    bool operator==(const TimelineRulerTick&) const = default;
};

struct TimelineTrimHandleID {
    QString clipID;
    TrimHandle handle = TrimHandle::start;

    bool operator==(const TimelineTrimHandleID&) const = default;
};

// The stored form of the working annotations, reused while their revision is unchanged.
class EditorAnnotationSerializationCache {
public:
    // The cached list when built for `revision`, else a fresh one from `serialize`.
    const std::vector<ZelAnnotation>&
    annotations(int revision, const std::function<std::vector<ZelAnnotation>()>& serialize);
    // Called with every change of the annotations.
    void clear();

    std::optional<int> cachedRevision() const { return m_cachedRevision; }

private:
    std::optional<int> m_cachedRevision;
    std::vector<ZelAnnotation> m_cachedAnnotations;
};

// The drawn parts of the 15 × 15 trim-to-playhead button icon at a size.
struct TimelineTrimToPlayheadIconGeometry {
    QLineF removedLine; // thin line over the part that is removed
    QPolygonF chevron;  // open polyline pointing at the playhead
    QRectF keptBar;     // corner radius 1.4
    QRectF playheadBar; // corner radius 0.75
};
TimelineTrimToPlayheadIconGeometry
timelineTrimToPlayheadIconGeometry(TimelineTrimIconDirection direction, const QSizeF& size);
// White strokes and fills at 0.32, 0.74, 0.86 and 0.96 × tintOpacity.
void paintTimelineTrimToPlayheadIcon(QPainter& painter, TimelineTrimIconDirection direction,
                                     double tintOpacity, const QSizeF& size);

} // namespace frambolt
