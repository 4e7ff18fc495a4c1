#include "render/backgrounds/frame_background.h"
#include "render/compositor/frame_compositor.h"
#include "render/compositor/layer_shadow.h"
#include "render/frame/media_window_geometry.h"
#include "render/compositor/rounded_rect_coverage.h"
#include "render/zoom_projection.h"

#include "support/image_compare.h"
#include "support/render_test_helpers.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace frambolt;

namespace {

QString fixture(const QString& relative)
{
    return QDir(qEnvironmentVariable("FRAMBOLT_FIXTURES")).filePath(relative);
}

// A made-up recording: a desktop with windows, panels and bars, no text (fonts differ
// between machines).
QImage screenRecording(QSize size = {1920, 1080})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.scale(size.width() / 1920.0, size.height() / 1080.0);
    p.fillRect(QRect(0, 0, 1920, 1080), QColor(236, 239, 244));
    p.fillRect(QRect(0, 0, 1920, 56), QColor(46, 52, 64));
    p.fillRect(QRect(0, 56, 320, 1024), QColor(216, 222, 233));
    for (int i = 0; i < 9; ++i)
        p.fillRect(QRect(32, 100 + i * 70, 220 - (i % 3) * 40, 24), QColor(129, 161, 193));
    p.fillRect(QRect(380, 110, 1480, 420), QColor(255, 255, 255));
    p.fillRect(QRect(380, 110, 1480, 48), QColor(94, 129, 172));
    for (int i = 0; i < 6; ++i)
        p.fillRect(QRect(420, 190 + i * 52, 1300 - i * 140, 20), QColor(76, 86, 106));
    p.fillRect(QRect(380, 580, 700, 440), QColor(191, 97, 106));
    p.fillRect(QRect(1140, 580, 720, 440), QColor(163, 190, 140));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(235, 203, 139));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(1500, 800), 160, 160);
    return image;
}

QImage cameraPicture()
{
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 480);
    g.setColorAt(0, QColor(70, 110, 150));
    g.setColorAt(1, QColor(30, 45, 70));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(222, 184, 150));
    p.drawEllipse(QPointF(320, 210), 110, 135);
    p.setBrush(QColor(60, 60, 90));
    p.drawEllipse(QPointF(320, 560), 230, 200);
    return image;
}

QImage flat(QColor color, QSize size = {64, 36})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

ZelEditorState baseLook()
{
    ZelEditorState look;
    look.canvasRatioRawValue = "16:9";
    look.backgroundModeRawValue = "Wallpaper";
    look.selectedWallpaperPresetID = "system";
    look.selectedGradientPresetID = "tealDusk";
    look.backgroundColor = RGBAColorData::fromQColor(Qt::white);
    look.paddingAmount = 80;
    look.cornerRadius = 20;
    look.shadowStrength = 30;
    look.activeToolRawValue = "select";
    return look;
}

ZelZoomKeyframe keyframe(double percent, QPointF anchor, double rotationX, double perspective)
{
    ZelZoomKeyframe k;
    k.id = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    k.time = 0;
    k.zoomPercent = percent;
    k.anchorX = anchor.x();
    k.anchorY = anchor.y();
    k.animationDuration = 0;
    k.animationTimingRawValue = "linear";
    k.rotationXDegrees = rotationX;
    k.perspectiveAmount = perspective;
    return k;
}

FrameRequest request(QSize stage, ZelEditorState look)
{
    FrameRequest r;
    r.stageSize = stage;
    r.look = std::move(look);
    r.clip = FrameClipTiming{0, 10};
    r.time = 1;
    r.mainFrame = screenRecording();
    return r;
}

bool matches(const QImage& image, const QString& golden)
{
    QString why;
    const bool ok = test::matchesGolden(image, fixture("render/" + golden), 6, 38, &why);
    if (!ok)
        ADD_FAILURE() << golden.toStdString() << ": " << why.toStdString();
    return ok;
}

QImage sheet(const std::vector<QImage>& tiles, int columns)
{
    const QSize tile = tiles.front().size();
    const int rows = int(tiles.size() + columns - 1) / columns;
    QImage out(tile.width() * columns, tile.height() * rows, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter p(&out);
    for (size_t i = 0; i < tiles.size(); ++i)
        p.drawImage(int(i % columns) * tile.width(), int(i / columns) * tile.height(), tiles[i]);
    return out;
}

QRect boundsOf(const QImage& image, QRgb color)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

TEST(FrameCompositor, MediaWindowWithTiltGolden)
{
    ZelEditorState look = baseLook();
    look.paddingAmount = 300;
    look.cornerRadius = 40;
    look.mediaStrokeWidth = 2;
    look.mediaStrokeOpacity = 1;
    look.shadowStrength = 40;
    look.mediaZoomKeyframes = {keyframe(200, {0, 0}, 20, 0.5)};
    FrameCompositor compositor(test::shippedPictures());
    const QImage frame = compositor.compose(request({1920, 1080}, look));
    ASSERT_EQ(frame.size(), QSize(1920, 1080));
    matches(frame, "compositor_media_window_tilt.png");
}

TEST(FrameCompositor, TiltFollowsTheProjectedQuad)
{
    ZelEditorState look = baseLook();
    look.mediaZoomKeyframes = {keyframe(200, {0, 0}, 20, 0.5)};
    const FrameRequest r = request({1920, 1080}, look);
    const MediaWindowPlacement p = mediaWindowPlacement(r);
    EXPECT_DOUBLE_EQ(p.zoom.scale, 2);
    const QTransform t = FrameCompositor::windowTransform(p);
    // The quad, worked out with y upwards, gives the stage corners.
    const QRectF z = zoomedWindowRect(p.windowRect, p.zoom, p.pan);
    const auto quad = zoomPresentationProjectedQuad(
        QRectF(z.left(), -z.bottom(), z.width(), z.height()),
        QPointF(p.windowRect.center().x(), -p.windowRect.center().y()), p.windowRect.size(), 20, 0,
        0, 0.5);
    ASSERT_TRUE(quad);
    const QSizeF w = p.windowRect.size();
    const auto near = [](QPointF a, QPointF b) { return QLineF(a, b).length() < 0.01; };
    EXPECT_TRUE(near(t.map(QPointF(0, 0)), {quad->topLeft.x(), -quad->topLeft.y()}));
    EXPECT_TRUE(near(t.map(QPointF(w.width(), w.height())),
                     {quad->bottomRight.x(), -quad->bottomRight.y()}));
    // Tilting back about X narrows one horizontal edge: perspective at work.
    const double top = t.map(QPointF(w.width(), 0)).x() - t.map(QPointF(0, 0)).x();
    const double bottom =
        t.map(QPointF(w.width(), w.height())).x() - t.map(QPointF(0, w.height())).x();
    EXPECT_GT(std::abs(top - bottom), 10);

    // Without rotation, zoom 2 about (0, 0) keeps the window's top-left corner in place.
    look.mediaZoomKeyframes = {keyframe(200, {0, 0}, 0, 0.5)};
    const MediaWindowPlacement flatZoom = mediaWindowPlacement(request({1920, 1080}, look));
    const QTransform f = FrameCompositor::windowTransform(flatZoom);
    EXPECT_TRUE(near(f.map(QPointF(0, 0)), flatZoom.windowRect.topLeft()));
    EXPECT_TRUE(near(f.map(QPointF(w.width(), 0)),
                     flatZoom.windowRect.topLeft() + QPointF(2 * flatZoom.windowRect.width(), 0)));
}

TEST(FrameCompositor, BackgroundModesGolden)
{
    QTemporaryDir dir;
    const QString upload = dir.filePath("upload.png");
    ASSERT_TRUE(cameraPicture().save(upload));
    struct Mode {
        const char* mode;
        const char* wallpaper;
        const char* style;
    } modes[] = {
        {"Wallpaper", "system", "linear"},    {"Wallpaper", "wallpaper41", "linear"},
        {"Wallpaper", "azureMist", "linear"}, {"Gradient", "system", "linear"},
        {"Gradient", "system", "radial"},     {"Gradient", "system", "angular"},
        {"Color", "system", "linear"},        {"Image", "system", "linear"},
        {"Video", "system", "linear"},
    };
    FrameCompositor compositor(test::shippedPictures());
    std::vector<QImage> tiles;
    for (const Mode& m : modes) {
        ZelEditorState look = baseLook();
        look.backgroundModeRawValue = m.mode;
        look.selectedWallpaperPresetID = m.wallpaper;
        look.selectedGradientPresetID = "sunsetInk";
        look.selectedGradientStyleRawValue = m.style;
        look.backgroundColor = RGBAColorData::fromQColor(QColor(40, 120, 90));
        look.uploadedBackgroundURL = QUrl::fromLocalFile(upload);
        look.backgroundBlur = 8;
        FrameRequest r = request({480, 270}, look);
        r.clip->isHidden = true; // the background alone
        r.backgroundVideoFrame = screenRecording({640, 360});
        tiles.push_back(compositor.compose(r));
    }
    matches(sheet(tiles, 3), "compositor_backgrounds.png");
}

TEST(FrameCompositor, BackgroundRules)
{
    FrameCompositor compositor(test::shippedPictures());
    ZelEditorState look = baseLook();
    FrameRequest r = request({320, 180}, look);
    r.clip->isHidden = true;

    // A mode that is none of the five draws the wallpaper of the look's preset.
    r.look.selectedWallpaperPresetID = "wallpaper33";
    const QImage wallpaper = compositor.compose(r);
    r.look.backgroundModeRawValue = "Plaid";
    EXPECT_EQ(compositor.compose(r), wallpaper);
    // A preset that does not exist falls back to the default gradient, not to a picture.
    r.look.selectedWallpaperPresetID = "nonesuch";
    const QImage fallback = compositor.compose(r);
    EXPECT_NE(fallback, wallpaper);
    EXPECT_LT(test::compareImages(fallback, wallpaper).psnr, 30);

    // Every mode ends under 20 % black: white stays 204 (0.8 × 255).
    QTemporaryDir dir;
    const QString white = dir.filePath("white.png");
    ASSERT_TRUE(flat(Qt::white).save(white));
    for (const char* mode : {"Color", "Image", "Video"}) {
        for (const auto target : {FrameRenderTarget::preview, FrameRenderTarget::exportVideo}) {
            FrameRequest w = r;
            w.target = target;
            w.look.backgroundModeRawValue = mode;
            w.look.uploadedBackgroundURL = QUrl::fromLocalFile(white);
            w.backgroundVideoFrame = flat(Qt::white);
            const QImage frame = compositor.compose(w);
            EXPECT_EQ(qRed(frame.pixel(160, 90)), 204) << mode;
            EXPECT_EQ(qAlpha(frame.pixel(160, 90)), 255) << mode;
        }
    }

    // Blur radius per stage size and where it applies.
    struct Case {
        QSize stage;
        FrameRenderTarget target;
        bool preference;
        double picture;
        double video;
    } cases[] = {
        {{1920, 1080}, FrameRenderTarget::exportVideo, true, 10, 10},
        {{3840, 2160}, FrameRenderTarget::exportVideo, true, 20, 20},
        {{7680, 4320}, FrameRenderTarget::exportVideo, true, 30, 30},
        {{100, 100}, FrameRenderTarget::exportVideo, true, 2, 2},
        {{1920, 1080}, FrameRenderTarget::preview, true, 10, 0},       // live video never blurred
        {{1920, 1080}, FrameRenderTarget::preview, false, 0, 0},       // preference off
        {{1920, 1080}, FrameRenderTarget::exportVideo, false, 10, 10}, // export ignores it
    };
    for (const Case& c : cases) {
        FrameRequest b = r;
        b.stageSize = c.stage;
        b.target = c.target;
        b.backgroundBlur = c.preference;
        b.look.backgroundBlur = 10;
        EXPECT_DOUBLE_EQ(backgroundPictureBlurRadius(b), c.picture) << c.stage.width();
        EXPECT_DOUBLE_EQ(backgroundVideoBlurRadius(b), c.video) << c.stage.width();
    }
    FrameRequest small = r;
    small.look.backgroundBlur = 0.4;
    EXPECT_EQ(backgroundVideoBlurRadius(small), 0); // 0.5 or less leaves the video sharp
}

TEST(FrameCompositor, WallpapersComeOnlyFromTheGivenFolders)
{
    const auto shipped = test::shippedPictures();
    ASSERT_TRUE(shipped->defaultWallpaperPath());
    for (const auto& preset : wallpaperPresets())
        if (preset.imageResourceName) {
            EXPECT_FALSE(shipped->wallpaperImage(preset).isNull()) << preset.id.toStdString();
        }

    // Pictures in the current directory are never picked up.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("wallpapers");
    ASSERT_TRUE(flat(Qt::red).save(QDir(dir.path()).filePath("wallpapers/EditorWallpaper.jpg")));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    BackgroundPictures none(QStringList{});
    EXPECT_FALSE(none.defaultWallpaperPath());
    EXPECT_TRUE(none.defaultWallpaperImage().isNull());
    BackgroundPictures relative(QStringList{QStringLiteral("resources")});
    EXPECT_FALSE(relative.bundledWallpaperPath("../wallpapers/EditorWallpaper"));
    QDir::setCurrent(previous);
    EXPECT_EQ(wallpaperPresets().size(), 18u);
    EXPECT_EQ(gradientPreset(u"nonesuch").id, "tealDusk");
}

// A compositor made without a picture library draws a wallpaper look as one with an empty
// library does, instead of reading through the missing library.
TEST(FrameCompositor, WithoutAPictureLibraryWallpapersDrawAsMissing)
{
    FrameRequest r = request({320, 180}, baseLook());
    r.clip->isHidden = true;
    r.look.selectedWallpaperPresetID = "wallpaper33";
    FrameCompositor emptyLibrary(std::make_shared<BackgroundPictures>(QStringList{}));
    FrameCompositor noLibrary(nullptr);
    EXPECT_EQ(noLibrary.compose(r), emptyLibrary.compose(r));
}

TEST(FrameCompositor, CameraShapesGolden)
{
    FrameCompositor compositor(test::shippedPictures());
    std::vector<QImage> tiles;
    struct Shape {
        const char* shape;
        double width;
        double height;
        const char* position;
    } shapes[] = {{"square", 0.2, 0.355, "bottomRight"},
                  {"circle", 0.2, 0.355, "bottomLeft"},
                  {"portrait", 0.16, 0.45, "topRight"},
                  {"landscape", 0.3, 0.3, "bottomCenter"}};
    for (const Shape& s : shapes) {
        ZelEditorState look = baseLook();
        FrameRequest r = request({640, 360}, look);
        r.mainFrame = screenRecording({960, 540});
        ZelEditorState camera = look;
        camera.cameraPiPShapeRawValue = s.shape;
        camera.cameraPiPWidthNormalized = s.width;
        camera.cameraPiPHeightNormalized = s.height;
        camera.cameraPiPPositionRawValue = s.position;
        camera.cameraPiPStrokeWidth = 2;
        camera.cameraPiPStrokeOpacity = 0.8;
        camera.cameraPiPShadowStrength = 40;
        r.camera = FrameCamera{FrameClipTiming{0, 10}, camera, cameraPicture()};
        tiles.push_back(compositor.compose(r));
        // An opaque camera leaves out its shadow where it covers it: the same picture.
        r.camera->frameIsOpaque = true;
        EXPECT_EQ(compositor.compose(r), tiles.back()) << s.shape;
        // Laid again from the shadow kept at full size: the same picture.
        r.camera->frameIsOpaque = false;
        EXPECT_EQ(compositor.compose(r), tiles.back()) << s.shape;
    }
    matches(sheet(tiles, 2), "compositor_camera_shapes.png");
}

TEST(FrameCompositor, CameraShrinksTowardsItsCornerWhileZoomed)
{
    FrameCompositor compositor(test::shippedPictures());
    ZelEditorState look = baseLook();
    look.cameraPiPPositionRawValue = "bottomRight";
    look.cameraPiPStrokeWidth = 0;
    look.cameraPiPShadowStrength = 0;
    FrameRequest r = request({1920, 1080}, look);
    r.clip->isHidden = true;
    r.camera = FrameCamera{FrameClipTiming{0, 10}, look, flat(QColor(255, 0, 255))};
    const QRgb magenta = qRgb(255, 0, 255);
    const QRect full = boundsOf(compositor.compose(r), magenta);
    const auto layout = cameraPiPLayoutForExport(QSizeF(1920, 1080), look, std::nullopt);
    ASSERT_TRUE(layout);
    EXPECT_NEAR(full.width(), layout->rect.width(), 2);

    r.look.mediaZoomKeyframes = {keyframe(150, {0.5, 0.5}, 0, 0.5)};
    r.look.cameraAutoScalesDuringZoom = true;
    const QRect shrunk = boundsOf(compositor.compose(r), magenta);
    EXPECT_NEAR(shrunk.width(), 0.7 * full.width(), 2);
    EXPECT_NEAR(shrunk.right(), full.right(), 1);
    EXPECT_NEAR(shrunk.bottom(), full.bottom(), 1);

    // A hidden camera clip, or one without a decoded picture, draws nothing.
    r.camera->clip.isHidden = true;
    EXPECT_TRUE(boundsOf(compositor.compose(r), magenta).isEmpty());
    r.camera->clip.isHidden = false;
    r.camera->frame = QImage();
    EXPECT_TRUE(boundsOf(compositor.compose(r), magenta).isEmpty());
}

TEST(FrameCompositor, WindowVisibilityAndPlaceholders)
{
    FrameCompositor compositor(test::shippedPictures());
    FrameRequest r = request({640, 360}, baseLook());
    r.clip->isHidden = true;
    const QImage background = compositor.compose(r);
    r.clip->isHidden = false;
    EXPECT_NE(compositor.compose(r), background);

    // Before the layer's intro (no fade configured) the window is fully hidden.
    r.look.layerTransitionInStartNormalized = 0.5;
    r.look.layerAnimationDuration = 0;
    r.time = 2;
    EXPECT_EQ(compositor.compose(r), background);
    r.time = 6;
    EXPECT_NE(compositor.compose(r), background);

    // No decoded picture yet: export keeps the window empty (its shadow and border remain),
    // the preview says what it waits for.
    r.mainFrame = QImage();
    r.target = FrameRenderTarget::exportVideo;
    const QImage empty = compositor.compose(r);
    r.target = FrameRenderTarget::preview;
    const QImage label = compositor.compose(r);
    EXPECT_NE(empty, label);
}

TEST(FrameCompositor, CursorHotspotLandsOnThePointer)
{
    FrameCompositor compositor(test::shippedPictures());
    ZelEditorState look = baseLook();
    FrameRequest r = request({1920, 1080}, look);
    r.mainFrame = flat(Qt::white, {1920, 1080});
    FrameCursor cursor;
    cursor.cursor.image = flat(QColor(0, 255, 0), {12, 12});
    cursor.cursor.size = QSizeF(12, 12);
    cursor.cursor.hotspotTopLeft = QPointF(0, 0);
    cursor.normalizedPoint = QPointF(0.5, 0.5);
    r.cursor = cursor;
    const MediaWindowPlacement p = mediaWindowPlacement(r);
    const QRect green = boundsOf(compositor.compose(r), qRgb(0, 255, 0));
    const QPointF expected = p.windowRect.topLeft() + p.drawRect.center();
    EXPECT_NEAR(green.left(), expected.x(), 1);
    EXPECT_NEAR(green.top(), expected.y(), 1);
}

// Under a tilt with perspective the cursor takes the window's projective drawing: it lies as
// the raster engine draws it through the window's transform, whole and where the window's
// rounded corner cuts it.
TEST(FrameCompositor, ACursorOnATiltedWindowLiesAsTheRasterEngineDrawsIt)
{
    FrameCompositor compositor(test::shippedPictures());
    ZelEditorState look = baseLook();
    look.cornerRadius = 40;
    look.mediaZoomKeyframes = {keyframe(100, {0.5, 0.5}, 18, 0.5)};
    FrameRequest r = request({960, 540}, look);
    r.mainFrame = flat(Qt::white, {960, 540});
    // A colour ramp, half of it translucent, so that a sample taken from the wrong place or
    // laid without its alpha shows.
    QImage arrow(24, 24, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < arrow.height(); ++y)
        for (int x = 0; x < arrow.width(); ++x)
            arrow.setPixelColor(x, y, QColor(10 * x, 200 - 8 * y, 90, x < 12 ? 255 : 140));
    const MediaWindowPlacement p = mediaWindowPlacement(r);
    const QTransform toStage = FrameCompositor::windowTransform(p);
    const QRectF window(QPointF(0, 0), p.windowRect.size());
    QPainterPath shape;
    shape.addRoundedRect(window, p.cornerRadius, p.cornerRadius);
    // The middle, and a point just inside the window's top left corner, which cuts the cursor.
    const QRectF& d = p.drawRect;
    const QPointF corner((2 - d.left()) / d.width(), (3 - d.top()) / d.height());
    for (const QPointF point : {QPointF(0.5, 0.5), corner}) {
        SCOPED_TRACE(testing::Message() << "pointer at " << point.x() << ", " << point.y());
        FrameCursor cursor;
        cursor.cursor.image = arrow;
        cursor.cursor.size = QSizeF(36, 36);
        cursor.cursor.hotspotTopLeft = QPointF(0, 0);
        cursor.normalizedPoint = point;
        r.cursor = cursor;
        const QImage drawn = compositor.compose(r);
        r.cursor.reset();
        const QImage without = compositor.compose(r);
        QImage expected = without;
        const QRectF rect(d.left() + point.x() * d.width(), d.top() + point.y() * d.height(), 36,
                          36);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setTransform(toStage);
            painter.setClipPath(shape);
            painter.drawImage(rect, arrow);
        }
        const QRect around = toStage.mapRect(rect).toAlignedRect().adjusted(-3, -3, 3, 3);
        ASSERT_NE(drawn.copy(around), without.copy(around)); // the cursor is there
        QString why;
        EXPECT_TRUE(test::imagesMatch(drawn.copy(around), expected.copy(around), 4, 40, &why))
            << why.toStdString();
    }
}

TEST(FrameCompositor, BackdropBlurOnlyUnderItsMask)
{
    FrameCompositor compositor(test::shippedPictures());
    FrameRequest r = request({320, 180}, baseLook());
    const QImage plain = compositor.compose(r);
    QImage mask(320, 180, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter(&mask).fillRect(QRect(0, 0, 160, 180), Qt::white);
    r.backdropBlurs = {{8, mask}, {0.05, mask}};
    const QImage blurred = compositor.compose(r);
    EXPECT_EQ(blurred.copy(170, 0, 150, 180), plain.copy(170, 0, 150, 180));
    EXPECT_NE(blurred.copy(0, 0, 150, 180), plain.copy(0, 0, 150, 180));
}

// A picture cut to the part it covers, laid at its origin, gives the frame its stage-sized
// placement gives.
TEST(FrameCompositor, AnnotationsLieAtTheirOrigin)
{
    FrameCompositor compositor(test::shippedPictures());
    FrameRequest r = request({320, 180}, baseLook());
    QImage stage(320, 180, QImage::Format_ARGB32_Premultiplied);
    stage.fill(Qt::transparent);
    {
        QPainter painter(&stage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(20, 200, 90, 180));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(201.5, 120.25, 70, 40));
    }
    r.annotations = stage;
    const QImage expected = compositor.compose(r);
    const QRect part(198, 117, 80, 48);
    r.annotations = stage.copy(part);
    r.annotationsOrigin = part.topLeft();
    EXPECT_EQ(compositor.compose(r), expected);
    r.annotationsOrigin = {};
    EXPECT_NE(compositor.compose(r), expected);
}

TEST(LayerShadow, ShapeShadowMatchesTheLayerShadow)
{
    EXPECT_FALSE(shadowImage(flat(Qt::white), 0.5, 2, QRect(0, 0, 64, 36)));
    QImage layer(400, 300, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(80, 60, 240, 160), 24, 24);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, Qt::red);
    }
    // A radius of 0.8 blurs like 1.
    EXPECT_EQ(*shadowImage(layer, 0.8, 3, layer.rect()), *shadowImage(layer, 1, 3, layer.rect()));
    for (const double radius : {4.0, 27.8}) {
        const QImage exact = *shadowImage(layer, radius, 8, layer.rect());
        const auto fast = shapeShadow(shape, radius, 8, 0.66, layer.rect());
        ASSERT_TRUE(fast);
        QImage placed(layer.size(), QImage::Format_ARGB32_Premultiplied);
        placed.fill(Qt::transparent);
        QPainter(&placed).drawImage(fast->topLeft, fast->image());
        const auto diff = test::compareImages(placed, exact);
        EXPECT_LE(diff.maxChannelDifference, 6) << radius;
    }
}

TEST(FrameCompositor, DrawsIntoAGivenCanvasOnlyWhenNobodyElseHoldsIt)
{
    FrameCompositor compositor(test::shippedPictures());
    const FrameRequest first = request({640, 360}, baseLook());
    ZelEditorState moved = baseLook();
    moved.paddingAmount = 20;
    const FrameRequest second = request({640, 360}, moved);
    const QImage expected = FrameCompositor(test::shippedPictures()).compose(second);

    // A canvas nobody else holds is drawn into: the frame is the plain frame, in its memory.
    QImage canvas = compositor.compose(first);
    const uchar* memory = canvas.constBits();
    QImage reused = compositor.compose(second, std::move(canvas));
    EXPECT_EQ(reused.constBits(), memory);
    EXPECT_EQ(reused, expected);

    // A canvas still held elsewhere keeps its pixels; so does one of another size.
    const QImage held = compositor.compose(first);
    const QImage heldCopy = held.copy();
    EXPECT_EQ(compositor.compose(second, held), expected);
    EXPECT_EQ(held, heldCopy);
    EXPECT_EQ(compositor.compose(second, QImage(320, 180, QImage::Format_ARGB32_Premultiplied)),
              expected);
}

// An opaque flat window hides the part of its shadow it covers: the frame is the one drawn
// with the whole shadow laid first, unzoomed and zoomed alike.
TEST(FrameCompositor, AnOpaqueFlatWindowLooksAsIfItsWholeShadowLayUnderIt)
{
    for (const double zoom : {100.0, 160.0}) {
        SCOPED_TRACE(zoom);
        ZelEditorState look = baseLook();
        look.shadowStrength = 80;
        look.mediaZoomKeyframes = {keyframe(zoom, {0.3, 0.4}, 0, 0)};
        FrameRequest hiding = request({640, 360}, look);
        FrameRequest layingAll = hiding;
        layingAll.mainFrameIsOpaque = false; // the same opaque pixels, the shadow laid in full
        const QImage expected = FrameCompositor(test::shippedPictures()).compose(layingAll);
        QString why;
        EXPECT_TRUE(test::imagesMatch(FrameCompositor(test::shippedPictures()).compose(hiding),
                                      expected, 1, 1000, &why))
            << why.toStdString();
    }
}

// A window zoomed to cover the whole stage is drawn without the background and shadow it
// hides, into a canvas whose old pixels are left as they were: the frame is the one drawn over
// the background all the same, flat and tilted, on a first and on later frames.
TEST(FrameCompositor, AWindowCoveringTheStageLooksDrawnOverItsBackground)
{
    const struct {
        const char* name;
        double zoom;
        double tilt;
        double perspective;
    } cases[] = {{"flat", 180, 0, 0}, {"tilted", 200, 12, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZelEditorState look = baseLook();
        look.shadowStrength = 80;
        look.mediaStrokeWidth = 2;
        look.mediaZoomKeyframes = {keyframe(c.zoom, {0.4, 0.5}, c.tilt, c.perspective)};
        const FrameRequest covering = request({640, 360}, look);
        const MediaWindowPlacement placement = mediaWindowPlacement(covering);
        ASSERT_TRUE(roundedRectCovers(FrameCompositor::windowTransform(placement),
                                      placement.windowRect.size(), placement.cornerRadius,
                                      QRect(0, 0, 640, 360)));
        FrameRequest overBackground = covering;
        overBackground.mainFrameIsOpaque = false; // the same opaque pixels, drawn over it all
        const QImage expected = FrameCompositor(test::shippedPictures()).compose(overBackground);

        FrameCompositor compositor(test::shippedPictures());
        for (int frame = 0; frame < 3; ++frame) {
            QImage canvas(640, 360, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(QColor(255, 0, 255));
            const uchar* memory = canvas.constBits();
            const QImage drawn = compositor.compose(covering, std::move(canvas));
            EXPECT_EQ(drawn.constBits(), memory);
            EXPECT_TRUE(drawn == expected) << frame;
        }
        // Its border lies beyond the stage: the frame is the one without it.
        const CoverageMask ring = roundedRectCoverage(
            FrameCompositor::windowTransform(placement), placement.windowRect.size(),
            placement.cornerRadius, QRect(0, 0, 640, 360), *covering.look.mediaStrokeWidth);
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 640; ++x)
                ASSERT_EQ(test::coverageAt(ring, {x, y}), 0) << x << "," << y;
        FrameRequest borderless = covering;
        borderless.look.mediaStrokeWidth = 0;
        EXPECT_TRUE(FrameCompositor(test::shippedPictures()).compose(borderless) == expected);
        // The same compositor draws an uncovered stage afresh afterwards.
        FrameRequest unzoomed = covering;
        unzoomed.look.mediaZoomKeyframes.clear();
        EXPECT_TRUE(compositor.compose(unzoomed) ==
                    FrameCompositor(test::shippedPictures()).compose(unzoomed));
    }
}

// A still picture in a steady window is scaled (or projected, tilted) once and laid again on
// later frames, and the background with the window's shadow is kept as one: every frame looks
// as if drawn afresh, and neither another picture in the same place, the window moved, its
// corners rounded otherwise nor the window hidden is mistaken for what was kept.
TEST(FrameCompositor, AStillPictureLaidAgainLooksDrawnAfresh)
{
    QImage translucent = screenRecording({800, 450});
    {
        QPainter p(&translucent);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(translucent.rect(), QColor(0, 0, 0, 150));
    }
    const struct {
        const char* name;
        double zoom;
        double tilt;
        QImage picture;
        bool opaque;
    } cases[] = {
        {"opaque", 100, 0, screenRecording(), true},
        {"opaque zoomed", 160, 0, screenRecording(), true},
        {"translucent", 100, 0, translucent, false},
        {"opaque tilted", 100, 14, screenRecording(), true},
        {"opaque tilted filling the stage", 200, 12, screenRecording(), true},
        {"translucent tilted", 120, -14, translucent, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZelEditorState look = baseLook();
        look.mediaZoomKeyframes = {keyframe(c.zoom, {0.3, 0.4}, c.tilt, c.tilt != 0 ? 0.5 : 0)};
        FrameRequest still = request({640, 360}, look);
        still.mainFrame = c.picture;
        still.mainFrameIsOpaque = c.opaque;
        FrameRequest other = still;
        other.mainFrame = flat(QColor(200, 40, 40), c.picture.size());
        FrameRequest moved = still;
        moved.look.paddingAmount = 40;
        FrameRequest hidden = still;
        hidden.clip->isHidden = true;
        FrameRequest rounder = still; // the same place, another shape
        rounder.look.cornerRadius = still.look.cornerRadius + 30;
        const QImage expected = FrameCompositor(test::shippedPictures()).compose(still);
        const QImage expectedRounder = FrameCompositor(test::shippedPictures()).compose(rounder);
        const QImage expectedOther = FrameCompositor(test::shippedPictures()).compose(other);
        const QImage expectedMoved = FrameCompositor(test::shippedPictures()).compose(moved);
        const QImage expectedHidden = FrameCompositor(test::shippedPictures()).compose(hidden);

        FrameCompositor compositor(test::shippedPictures());
        for (int frame = 0; frame < 3; ++frame) {
            QString why;
            EXPECT_TRUE(test::imagesMatch(compositor.compose(still), expected, 1, 1000, &why))
                << frame << ": " << why.toStdString();
        }
        QString why;
        EXPECT_TRUE(test::imagesMatch(compositor.compose(rounder), expectedRounder, 1, 1000, &why))
            << why.toStdString();
        EXPECT_TRUE(test::imagesMatch(compositor.compose(other), expectedOther, 1, 1000, &why))
            << why.toStdString();
        EXPECT_TRUE(test::imagesMatch(compositor.compose(moved), expectedMoved, 1, 1000, &why))
            << why.toStdString();
        for (int frame = 0; frame < 2; ++frame)
            compositor.compose(moved); // kept again
        EXPECT_TRUE(test::imagesMatch(compositor.compose(hidden), expectedHidden, 1, 1000, &why))
            << why.toStdString();
    }
}

namespace {

// The same smooth picture at any size: scaled or drawn at its size, it looks the same. Its
// edges are of one colour, for a scaled picture's edge pixels take in some of its opposite
// edge.
QImage gradientPicture(QSize size, int alpha = 255)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QRadialGradient g(QPointF(size.width() / 2.0, size.height() / 2.0), size.height() * 0.45);
    g.setColorAt(0, QColor(220, 170, 60, alpha));
    g.setColorAt(1, QColor(40, 90, 160, alpha));
    p.fillRect(image.rect(), g);
    return image;
}

// A picture whose neighbouring pixels differ: only laid as it is do its pixels reach the frame
// unchanged.
QImage checkerPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(250, 20, 20) : qRgb(20, 20, 250));
    return image;
}

} // namespace

// A picture decoded at the size its window shows it at is laid as it is, pixel for pixel, and
// the frame looks as the full picture scaled into the window does: the same rounded corners,
// shadow and border, and no pixel of the window's edge left uncovered wherever the window's
// edges fall between pixels. Zoomed, blurred or tilted windows have no such size.
TEST(FrameCompositor, APictureAtItsShownSizeIsLaidAsItIs)
{
    const struct {
        const char* name;
        QSize stage;
        double padding;
        std::optional<double> containerWidth; // below 1: the picture is cropped to the window
        int alpha;
    } cases[] = {
        {"steady", {640, 360}, 80, std::nullopt, 255},
        {"edges between pixels", {637, 357}, 71.3, std::nullopt, 255},
        {"cropped", {640, 360}, 60, 0.7, 255},
        {"translucent", {641, 361}, 90, std::nullopt, 160},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZelEditorState look = baseLook();
        look.paddingAmount = c.padding;
        look.mediaStrokeWidth = 2;
        look.shadowStrength = 60;
        look.mediaContainerWidthNormalized = c.containerWidth;
        FrameRequest full = request(c.stage, look);
        full.sourceSize = QSizeF(1920, 1080);
        full.mainFrame = gradientPicture({1920, 1080}, c.alpha);
        full.mainFrameIsOpaque = c.alpha == 255;
        const std::optional<QSize> size = unscaledMainPictureSize(full);
        ASSERT_TRUE(size);
        const MediaWindowPlacement p = mediaWindowPlacement(full);
        const QRectF shown = p.drawRect.translated(p.windowRect.topLeft());
        EXPECT_LE(std::abs(size->width() - shown.width()), 2.0);
        EXPECT_LE(std::abs(size->height() - shown.height()), 2.0);

        FrameRequest atSize = full;
        atSize.mainFrame = gradientPicture(*size, c.alpha);
        QString why;
        EXPECT_TRUE(test::imagesMatch(FrameCompositor(test::shippedPictures()).compose(atSize),
                                      FrameCompositor(test::shippedPictures()).compose(full), 3,
                                      1000, &why))
            << why.toStdString();

        FrameRequest checker = full;
        checker.mainFrame = checkerPicture(*size);
        checker.mainFrameIsOpaque = true;
        const QImage frame = FrameCompositor(test::shippedPictures()).compose(checker);
        const QPoint origin(int(std::floor(shown.left())), int(std::floor(shown.top())));
        const QRect inside = p.windowRect.toAlignedRect().adjusted(30, 30, -30, -30);
        for (int y = inside.top(); y <= inside.bottom(); y += 7)
            for (int x = inside.left(); x <= inside.right(); x += 5)
                ASSERT_EQ(frame.pixel(x, y),
                          checker.mainFrame.pixel(x - origin.x(), y - origin.y()))
                    << x << "," << y;
    }

    ZelEditorState zoomed = baseLook();
    zoomed.mediaZoomKeyframes = {keyframe(150, {0.3, 0.4}, 0, 0)};
    ZelEditorState blurred = baseLook();
    blurred.layerBlur = 20;
    ZelEditorState tilted = baseLook();
    tilted.mediaZoomKeyframes = {keyframe(100, {0.5, 0.5}, 12, 0.5)};
    for (const ZelEditorState& look : {zoomed, blurred, tilted})
        EXPECT_FALSE(unscaledMainPictureSize(request({640, 360}, look)));
}
