#pragma once

// One slice of the export and what any frame inside it shows: values that cannot change
// inside the slice as constants (geometry, styles, the annotation picture), and
// values that move with time (layer transitions, zoom, pointer, camera transitions, scene
// transitions, background video) as the times and parameters from which each frame's state
// follows at its own composition time.
//
// Positions and sizes are stage pixels with the origin at the top left, y downwards, as the
// frame renderer draws. Times are composition seconds, which are timeline seconds.

#include "export/planning/export_picture_sources.h"
#include "export/planning/export_time.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace frambolt {

using SharedPicture = std::shared_ptr<const QImage>;

// The annotation picture of one slice, drawn by the first render thread that needs it and
// kept cut to the part it covers. The render stage may release it once the slice is done.
//
// Thread contract: thread-safe; the first picture() call draws, concurrent callers wait.
class ExportAnnotationPictureSlot {
public:
    ExportAnnotationPictureSlot(std::shared_ptr<const ExportAnnotationPictureSource> source,
                                ExportAnnotationPictureRequest request);

    // None when the annotations draw nothing.
    std::shared_ptr<const ExportAnnotationPicture> picture() const;
    // Drops the drawn picture; a later picture() draws it again.
    void release() const;
    // Bytes of the picture held now (0 before drawing and after release).
    qsizetype heldBytes() const;

    const ExportAnnotationPictureRequest& request() const { return m_request; }

private:
    std::shared_ptr<const ExportAnnotationPictureSource> m_source;
    ExportAnnotationPictureRequest m_request;
    mutable std::mutex m_mutex;
    mutable bool m_drawn = false;                                     // guarded by m_mutex
    mutable std::shared_ptr<const ExportAnnotationPicture> m_picture; // guarded by m_mutex
};

// The camera picture-in-picture visible in a slice.
struct ExportInstructionCamera {
    QUuid clipID;
    QString sourcePath;
    std::optional<int> segmentIndex; // into ExportComposition::cameraSegments
    ZelEditorState look;             // the camera clip's own look, or the screen segment's
    std::optional<QRect> rect;       // none without a layout
    std::optional<QPointF> scaleAnchorPoint;
    std::optional<QTransform> transform; // camera source pixels onto `rect` (aspect fill)
    double clipStartTime = 0;
    double clipEndTime = 0;
    double transitionInStartTime = 0;
    double transitionOutStartTime = 0;
    double animationDuration = 0;
    QString animationTimingRawValue;
    std::optional<double> transitionStartOpacity;
    std::optional<double> transitionStartX;
    std::optional<double> transitionStartY;
    std::optional<double> transitionStartBlur;
    std::optional<double> transitionStartScale;
};

struct ExportInstruction {
    ExportTimeRange timeRange; // moved onto the frame grid by normalisation only

    // The screen segment.
    int segmentIndex = 0; // into ExportComposition::mainSegments
    QUuid mainClipID;
    std::shared_ptr<const ZelEditorState> look;
    bool mainIsHidden = false;
    QSizeF mainNaturalSize;
    bool mainUsesAspectFill = false;
    std::optional<QString> mainContentPositionRawValue;
    double mainClipStartTime = 0;
    double mainClipEndTime = 0;
    double mainTransitionInStartTime = 0;
    double mainTransitionOutStartTime = 0;
    double mainAnimationDuration = 0;
    QString mainAnimationTimingRawValue;
    std::optional<double> mainTransitionStartOpacity;
    std::optional<double> mainTransitionStartX;
    std::optional<double> mainTransitionStartY;
    std::optional<double> mainTransitionStartBlur;
    std::optional<double> mainTransitionStartScale;

    // The scene transition out of this clip.
    std::optional<QString> mainSceneTransitionStyleRawValue;
    std::optional<double> mainSceneTransitionStartTime;
    std::optional<double> mainSceneTransitionDuration;

    // The media window.
    QRect windowRect;
    double windowCornerRadius = 0;
    QColor windowStrokeColor;
    double windowStrokeWidth = 0;
    double windowShadowRadius = 1;
    double windowShadowOffsetY = 2; // downwards
    double mainLayerBlurRadius = 0;
    double windowMotionBlurRadius = 0;

    // Zoom and pointer.
    std::vector<ZelZoomKeyframe> zoomKeyframes;
    double zoomReferenceStartOffset = 0;
    double zoomReferenceDuration = 0.05;
    double zoomPlaybackRate = 1;
    // The clip-local time of a frame at composition time t is this plus max(0, t − start).
    double zoomClipLocalTimeAtInstructionStart = 0;
    bool zoomCameraAutoScalesDuringZoom = true;
    QUrl cursorSourceURL; // the recording whose pointer trace the snapshot holds
    // The source time of a frame at t is this plus (t − start) × zoomPlaybackRate.
    double cursorTraceSourceTimeAtInstructionStart = 0;

    // The camera.
    bool hasCameraTrack = false;
    std::optional<ExportInstructionCamera> camera;
    double cameraCornerRadius = 1;
    QColor cameraStrokeColor;
    double cameraStrokeWidth = 0;
    double cameraShadowRadius = 1;
    double cameraShadowOffsetY = 1; // downwards

    // The background and annotations.
    std::optional<QUrl> backgroundVideoURL;
    double backgroundBlurRadius = 0;
    std::shared_ptr<const ExportAnnotationPictureSlot> annotations; // none: nothing visible
};

// Limits a built instruction's values to their ranges: durations, widths and blurs at least 0,
// the zoom reference duration at least 0.05, the playback rate 0.5…8.
void clampInstructionValues(ExportInstruction& instruction);

struct NormalizedExportInstructions {
    std::vector<ExportInstruction> instructions; // in time order
    int adjustments = 0;                         // every range changed or instruction dropped
};

// Clips the instructions to `range`, moves their edges onto the frame grid of `timescale`, closes
// gaps (the earlier slice grows) and removes overlaps (the later slice starts later), so the
// result covers `range` back to back.
NormalizedExportInstructions
normalizedExportInstructionTimeline(std::vector<ExportInstruction> instructions,
                                    const ExportTimeRange& range, int32_t timescale);

// Whether `instructions` cover `range` back to back with edges on the frame grid.
bool instructionsCoverRange(const std::vector<std::shared_ptr<const ExportInstruction>>& list,
                            const ExportTimeRange& range, int32_t timescale);

} // namespace frambolt
