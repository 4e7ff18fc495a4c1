#pragma once

// One frame to compose: a screen segment's stored look, its clip on the timeline, the
// decoded pictures of its sources, and the time. The live preview and export both fill one
// of these and hand it to FrameCompositor, so a frame draws the same in both.
//
// Stage coordinates are pixels with the origin at the top left, y downwards. Lengths stored
// in a look are for a stage whose short side is 1080 and are scaled to `stageSize`.

#include "core/planar_picture.h"
#include "project/zel_editor_state.h"
#include "render/effects/motion_blur.h"
#include "render/cursor/mouse_cursor_render_service.h"
#include "render/frame/stage_geometry.h"
#include "render/transitions/transition_models.h"
#include "render/zoom_keyframes.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QSizeF>

#include <optional>
#include <vector>

namespace frambolt {

// The preview and export differ only in a few rules of the background (the live preview
// never blurs gradients or a background video, and shows placeholders for missing pictures)
// and in the placeholder drawn for a main source that is not decoded yet.
enum class FrameRenderTarget { preview, exportVideo };

// A clip on the timeline: times in seconds.
struct FrameClipTiming {
    double startTime = 0;
    double duration = 0;
    std::optional<double> zoomReferenceStartOffset;
    std::optional<double> zoomReferenceDuration;
    double zoomPlaybackRate = 1;
    bool isHidden = false;
    // A scene transition into or out of the clip takes the place of its layer intro/outro.
    bool suppressIntro = false;
    bool suppressOutro = false;

    bool operator==(const FrameClipTiming&) const = default;
};

// The recorded pointer as the cursor service rendered it for this frame.
struct FrameCursor {
    RenderedMouseCursor cursor;
    QPointF normalizedPoint; // in the capture area, 0…1 from the top left
    // Positions over the last 0.1 s (oldest first, the current one last) in the same unit
    // space; they blur the cursor along its movement.
    std::vector<MotionBlurPointSample> recentNormalizedPoints;
};

struct FrameCamera {
    FrameClipTiming clip;
    ZelEditorState look; // the camera clip's own look, or the screen segment's
    QImage frame;        // decoded camera picture; nothing is drawn without one
    // Every pixel of `frame` is (a video's are; a picture's only without alpha): the camera
    // then hides its own shadow wherever it covers a pixel wholly.
    bool frameIsOpaque = false;
};

// Blurs what lies under an annotation with a background material: `mask` is stage-sized,
// opaque where the frame is blurred.
struct BackdropBlurLayer {
    double blurRadius = 0;
    QImage mask;
};

struct FrameRequest {
    QSize stageSize;
    FrameRenderTarget target = FrameRenderTarget::exportVideo;
    // Timeline seconds of the frame: layer transitions and motion blur of the window.
    double time = 0;
    // Where the segment's own layers are (zoom, cursor, camera); the frame time unless a
    // scene transition runs the segment ahead.
    std::optional<double> sceneTime;
    // Preview preferences; export leaves both on.
    bool motionEffects = true;
    bool backgroundBlur = true;

    ZelEditorState look;
    std::optional<FrameClipTiming> clip; // none: the project's media without animation

    QImage mainFrame; // decoded main picture, as displayed; null: not ready
    // The same picture in the decoder's planes, when the source hands them out: mainFrame is
    // then null until a drawing in pixels asks for it (FrameRenderer makes it).
    std::optional<PlanarPicture> mainPlanes;
    std::optional<QSizeF> sourceSize; // natural size of the main source (default: frame size)
    bool mainFrameIsOpaque = true;    // decoded video is; pictures with alpha are not
    bool mainSourceIsVideo = true;    // chooses the preview's placeholder text
    // The main source's file is not on disk: the preview's placeholder names it (local path).
    QString missingMainSourcePath;

    std::optional<FrameCamera> camera;
    // The export's camera layout follows the preview's when the preview stage is known.
    std::optional<QSizeF> previewStageSize;

    QImage backgroundVideoFrame; // the looping background video at this time, when shown
    std::optional<FrameCursor> cursor;
    std::vector<BackdropBlurLayer> backdropBlurs;
    // The annotations' picture, drawn on top with its top left at annotationsOrigin (stage
    // pixels); a stage-sized picture lies at (0, 0).
    QImage annotations;
    QPoint annotationsOrigin;
    // The incoming scene of a scene transition draws its annotations without their own
    // intro or outro.
    bool annotationsAtRest = false;

    double resolvedSceneTime() const { return sceneTime.value_or(time); }
};

// The resolved drawing values of the main media window for a request, all in stage pixels.
struct MediaWindowPlacement {
    QRectF windowRect; // unzoomed
    QRectF drawRect;   // where the picture lies, relative to the window's top left
    double cornerRadius = 0;
    double shadowRadius = 1;
    double shadowOffsetY = 2; // downwards
    double layerBlurRadius = 0;
    ResolvedMediaZoomState zoom;
    QSizeF pan; // zoom offset
    TransitionVisualState transition;
    MotionBlurDescriptor motion; // zoom centre in window coordinates

    bool operator==(const MediaWindowPlacement&) const = default;
};

MediaWindowPlacement mediaWindowPlacement(const FrameRequest& request);

// The request's media window on the stage, unzoomed and at rest, in stage pixels: where the
// compositor lays the window out and what annotations are placed over. The source size is
// `sourceSize`, else the main picture's, else 16:9.
QRectF mediaWindowRect(const FrameRequest& request);

// The zoom of the segment at the request's scene time (identity without a clip).
ResolvedMediaZoomState frameZoomState(const FrameRequest& request);

// How a window rect moves on the stage for a zoom: scaled about the anchor and panned.
QRectF zoomedWindowRect(const QRectF& windowRect, const ResolvedMediaZoomState& zoom,
                        const QSizeF& pan);

// Motion blur of the media window: its zoomed and transitioned frames from 0.05 s before to
// 0.05 s after `time` within the clip, with the zoom centre. Empty unless the look enables
// layer motion blur.
MotionBlurDescriptor mainWindowMotionBlurDescriptor(const QRectF& windowRect,
                                                    const QSizeF& stageSize,
                                                    const FrameClipTiming& clip,
                                                    const ZelEditorState& look, double time);

// Motion blur of the cursor from its recent positions mapped into `drawRect`.
MotionBlurDescriptor cursorMotionBlurDescriptor(const FrameCursor& cursor, const QRectF& drawRect,
                                                const QSizeF& stageSize,
                                                const ZelEditorState& look);

} // namespace frambolt
