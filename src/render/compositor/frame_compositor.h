#pragma once

// Turns one frame request into the finished stage picture: background (dimmed by 20 %),
// media window (picture, recorded cursor, layer blur, rounded corners, border, zoom, 3-D tilt
// with perspective, drop shadow, intro/outro), camera picture-in-picture, backdrop blurs of
// annotations and the annotation picture. The live preview and export draw every frame here.
//
// What stays the same between frames is kept: the static background of a stage size, the
// drop shadows of the last window and camera shapes, and a still picture scaled to its place
// in a steady window, so a frame of a steady shot costs little more than copying its pictures.
//
// Thread contract: one instance per thread (the preview's on the main thread, an export's on
// its render thread); instances share only BackgroundPictures, which is thread-safe.

#include "render/backgrounds/background_pictures.h"
#include "render/frame/frame_request.h"
#include "render/compositor/layer_shadow.h"
#include "render/compositor/planar_projection.h"
#include "render/compositor/projected_image.h"

#include "core/planar_picture.h"

#include <QImage>
#include <QRegion>
#include <QTransform>

#include <memory>
#include <optional>

class QPainter;
class QPainterPath;

namespace frambolt {

struct LayerStroke;

class FrameCompositor {
public:
    explicit FrameCompositor(std::shared_ptr<BackgroundPictures> pictures);
    ~FrameCompositor();

    // The frame, ARGB32 premultiplied, of the request's stage size.
    QImage compose(const FrameRequest& request);
    // The same, drawn into `canvas` (an earlier frame of this size that nobody else holds any
    // more) instead of new memory; any other canvas is let go.
    QImage compose(const FrameRequest& request, QImage canvas);

    // The frame drawn straight into `target` (YUV 4:2:0 planes of the stage's size) when the
    // window fills the stage with `request.mainPlanes`, in the target's colours, and nothing
    // but the pointer, the camera and the annotations lies over it: the window is sampled in
    // planes, and those layers are drawn onto `overlays` (transparent, ARGB32 premultiplied, of
    // the stage's size), whose drawn part (rectangles of whole 2×2 blocks) is returned for the
    // caller to lay over the planes (and clear again). Nullopt, drawing nothing, for every
    // other frame: compose() draws it.
    std::optional<QRegion> composePlanar(const FrameRequest& request, const PlanarTarget& target,
                                         QImage& overlays);

    // The background alone (static modes come from the cache).
    QImage background(const FrameRequest& request);

    // Maps the window's own coordinates (origin at its top left) onto the stage: the zoom
    // about its anchor, the pan, the 3-D tilt as the projected quad of the zoomed window, and
    // the layer transition's scale and move.
    static QTransform windowTransform(const MediaWindowPlacement& placement);

private:
    struct ShadowKey {
        QTransform transform;
        QSizeF size;
        double cornerRadius = 0;
        double radius = 0;
        double offsetY = 0;
        double opacity = 0;
        QSize stage;

        bool operator==(const ShadowKey&) const = default;
    };
    struct CachedShadow {
        ShadowKey key;
        std::optional<ShapeShadow> shadow;
        bool shadowMade = false;              // `shadow` is the key's (none when it casts none)
        std::optional<CoverageMask> coverage; // of the shape itself, made on demand
        std::optional<CoverageMask> border;   // of its border, made on demand
        double borderWidth = 0;
        // The shadow's alpha at full size, once the same shadow is laid a second time.
        std::optional<QImage> enlarged;
        bool laid = false;
    };

    struct PlacedPicture {
        qint64 pictureKey = 0;
        QTransform toDevice;
        QRect area;
        QImage image;        // null until the same placement comes again
        bool opaque = false; // every pixel of `image` is
    };
    // The window's shape on a stage of `device` pixels and its coverage as the raster engine
    // fills it.
    struct WindowCoverage {
        QPainterPath shape;
        QSize device;
        CoverageMask coverage;
    };

    // The slot made the key's; its shadow is made unless `make` is false and it has none yet.
    const std::optional<ShapeShadow>& cachedShadow(CachedShadow& slot, const ShadowKey& key,
                                                   bool make = true);
    const CoverageMask& cachedCoverage(CachedShadow& slot);
    // The slot's shadow enlarged to full size from the second time it is laid on; null before
    // (a shadow that moves every frame is enlarged row by row where it is laid).
    const QImage* cachedEnlargedShadow(CachedShadow& slot);
    const CoverageMask& cachedBorder(CachedShadow& slot, const LayerStroke& stroke);
    // The picture as the window draws it onto the stage through `toDevice` (a scale and a
    // move), over the whole pixel rectangle `area`, once the same picture has come in the same
    // place a second time; null before (a moving or changing picture is drawn directly).
    PlacedPicture* placedPicture(const QImage& picture, const QTransform& toDevice,
                                 const QRect& area);
    // Lays the window's shadow onto `device`, which holds the frame's background (with the
    // kept shadow when m_frameHasShadow): once the same background and shadow come a second
    // time, the two are kept together and later frames start from them.
    void layWindowShadow(QImage& device, const ShapeShadow& shadow, const CoverageMask* hiddenBy,
                         bool shadowed);
    // drawProjectedImage, with a still picture in a steady window projected once and its
    // samples laid on later frames.
    bool drawProjected(QImage& device, const QImage& picture, const QTransform& toDevice,
                       const CoverageMask& coverage);
    // Puts the frame's bare background back where it started from the kept shadow.
    void restoreFrameBackground(QPainter& painter);
    // The coverage of `shape` (stage pixels) on a stage of `device`, kept while they stay.
    const CoverageMask& windowCoverage(const QPainterPath& shape, QSize device);
    // Fills `shape` (in the painter's coordinates) with `picture` mapped by `pictureToWindow`;
    // `opaque`: every pixel of the picture is.
    void fillWindow(QPainter& painter, const QPainterPath& shape, const QImage& picture,
                    const QTransform& pictureToWindow, bool prepared, bool opaque);
    // The frame of a window that covers the whole stage, drawn into `canvas` when it is free.
    QImage composeOverWindow(const FrameRequest& request, const MediaWindowPlacement& placement,
                             QImage canvas);
    // The window, camera, backdrop blurs and annotations drawn onto `frame`; the window's
    // shadow only with `windowShadow`.
    QImage drawLayers(const FrameRequest& request, const MediaWindowPlacement& placement,
                      QImage frame, bool windowShadow);
    void drawMediaWindow(QPainter& painter, const FrameRequest& request,
                         const MediaWindowPlacement& placement, bool withShadow);
    // Returns the part of the stage it drew on (empty when it drew nothing).
    QRect drawCamera(QPainter& painter, const FrameRequest& request, double cameraAutoScale);

    std::shared_ptr<BackgroundPictures> m_pictures;
    std::unique_ptr<FrameRequest> m_backgroundFor; // the request m_background was drawn for
    QImage m_background;
    CachedShadow m_windowShadow;
    CachedShadow m_cameraShadow;
    PlacedPicture m_placedPicture;
    WindowCoverage m_windowCoverage;
    // A still picture in a steady tilted window: its samples through the window's coverage.
    struct ProjectedPicture {
        qint64 pictureKey = 0;
        qint64 coverageKey = 0;
        QTransform toDevice;
        QRect area;
        QImage samples; // null until the same picture comes in the same place again
    };
    ProjectedPicture m_projectedPicture;
    struct ShadowedBackground {
        qint64 backgroundKey = 0;
        ShadowKey shadow;
        bool hidden = false;
        QImage image; // null until the same background and shadow come again
    };
    ShadowedBackground m_shadowedBackground;
    // The rows' sample steps of the last window drawn straight into the planes.
    PlanarProjectionSteps m_planarSteps;
    QImage m_frameBackground;      // the background of the frame being drawn
    bool m_frameHasShadow = false; // it starts from m_shadowedBackground
};

// The size at which the main picture of `request` is laid onto the stage as it is, without
// scaling it (a playing video decoded straight to it is scaled once, by its decoder): its
// shown extent rounded up to whole pixels and a pixel more. Nothing while the window is
// zoomed, scaled by its transition or tilted, or its picture is worked on first (layer blur,
// motion copy): the picture is then scaled as it is drawn.
std::optional<QSize> unscaledMainPictureSize(const FrameRequest& request);

} // namespace frambolt
