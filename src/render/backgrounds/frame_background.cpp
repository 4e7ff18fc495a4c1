/*
 * Paints the layer behind a frame, at stage size, from a request: either everything that stays the
 * same over time or the current video frame. Both painters start from a transparent image, fill it
 * according to the mode and the pictures available, and finish with the dim. When a picture is
 * missing, a preview shows a hint where other targets get a plain result. The last two functions
 * define when two static backgrounds are equal; BackgroundPictures uses them as its cache key, so
 * they must keep up with what the painting reads.
 */
#include "render/backgrounds/frame_background.h"

#include "render/frame/compositor_image_operations.h"
#include "render/effects/image_blur.h"
#include "render/backgrounds/stage_background.h"

#include <QFont>
#include <QPainter>

#include <tuple>

namespace frambolt {

namespace {

QImage emptyStage(QSize size)
{
    // At least 1 × 1, because an image of size 0 is null and cannot be painted on. The fill is
    // needed as new QImage pixels are uninitialised.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The blur runs after the scaling, so its radius is in stage pixels whatever the size of the
// source picture. A radius of 0.5 or less is skipped.
void drawPicture(QPainter& painter, const QImage& picture, QSize stage, double blurRadius)
{
    QImage filled = aspectFill(picture, QSizeF(stage));
    if (blurRadius > 0.5)
        gaussianBlurInPlace(filled, blurRadius);
    painter.drawImage(0, 0, filled);
}

// The text is 13 pixels high at any stage size. The painter keeps the font and pen set here.
void drawPlaceholder(QPainter& painter, QSize stage, const QString& text)
{
    const QRectF rect(QPointF(0, 0), QSizeF(stage));
    painter.fillRect(rect, QColor(255, 255, 255, 13)); // 0.05
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 153)); // 0.6
    painter.drawText(rect, Qt::AlignCenter, text);
}

// Picture, else the preset's gradient, else the default gradient, top left to bottom right.
void drawWallpaper(QPainter& painter, const FrameRequest& request,
                   BackgroundPictureSource& pictures)
{
    const QString& id = request.look.selectedWallpaperPresetID;
    const QSize stage = request.stageSize;
    const QRectF rect(QPointF(0, 0), QSizeF(stage));
    QImage picture;
    const auto preset = wallpaperPreset(id);
    // Tested before the preset, because the "system" entry is in the catalogue too but names no
    // picture, so wallpaperImage() would give null for it.
    if (id == QLatin1String(kSystemWallpaperPresetID))
        picture = pictures.defaultWallpaperImage();
    else if (preset)
        picture = pictures.wallpaperImage(*preset);
    if (!picture.isNull()) {
        drawPicture(painter, picture, stage, backgroundPictureBlurRadius(request));
        return;
    }
    // Reached by gradient wallpapers and by pictures that could not be loaded. The "system" entry,
    // shipped pictures and unknown IDs have no gradient and go on to the default one.
    if (preset && preset->gradient && !preset->gradient->colors.empty()) {
        QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
        const auto& colors = preset->gradient->colors;
        // Spreads the colours evenly: three land at 0, 0.5 and 1. The lower bound of 1 on the
        // divisor puts a single colour at 0 instead of dividing 0 by 0.
        for (size_t j = 0; j < colors.size(); ++j)
            gradient.setColorAt(double(j) / double(std::max<size_t>(colors.size() - 1, 1)),
                                colors[j].qColor());
        painter.fillRect(rect, gradient);
        return;
    }
    drawDefaultWallpaperGradient(painter, rect);
}

} // namespace

double backgroundPictureBlurRadius(const FrameRequest& request)
{
    // The request's switch turns the blur off in previews only; other targets use the radius from
    // the look regardless of it.
    if (request.target == FrameRenderTarget::preview && !request.backgroundBlur)
        return 0;
    return scaledBackgroundBlur(QSizeF(request.stageSize), request.look);
}

// A preview never blurs video, even with the request's blur switch on, unlike
// backgroundPictureBlurRadius.
double backgroundVideoBlurRadius(const FrameRequest& request)
{
    if (request.target == FrameRenderTarget::preview)
        return 0;
    const double radius = scaledBackgroundBlur(QSizeF(request.stageSize), request.look);
    return radius > 0.5 ? radius : 0;
}

QImage staticStageBackground(const FrameRequest& request, BackgroundPictureSource& pictures)
{
    QImage image = emptyStage(request.stageSize);
    const QRectF rect(QPointF(0, 0), QSizeF(request.stageSize));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZelEditorState& look = request.look;
    switch (backgroundMode(look)) {
    case EditorBackgroundMode::wallpaper: drawWallpaper(painter, request, pictures); break;
    case EditorBackgroundMode::gradient: {
        QList<QColor> presetColors;
        for (const RGBAColorData& color : gradientPreset(look.selectedGradientPresetID).colors)
            presetColors.append(color.qColor());
        // The preset's colours are passed along with the look, and only a primary and a secondary
        // colour come back, so a middle preset colour is not painted in this mode.
        const auto [primary, secondary] = gradientEndpointColors(look, presetColors);
        drawGradientBackground(painter, rect, {primary, secondary}, gradientStyle(look),
                               gradientRenderControls(look));
        break;
    }
    case EditorBackgroundMode::color: painter.fillRect(rect, look.backgroundColor.qColor()); break;
    case EditorBackgroundMode::image: {
        const QImage picture = look.uploadedBackgroundURL
                                   ? pictures.uploadedImage(*look.uploadedBackgroundURL)
                                   : QImage();
        if (!picture.isNull())
            drawPicture(painter, picture, request.stageSize, backgroundPictureBlurRadius(request));
        else if (request.target == FrameRenderTarget::preview)
            drawPlaceholder(painter, request.stageSize,
                            QStringLiteral("Select a background image"));
        else
            painter.fillRect(rect, look.backgroundColor.qColor());
        break;
    }
    // Nothing static to paint: the stage stays transparent under the dim, and videoStageBackground
    // supplies the picture.
    case EditorBackgroundMode::video: break;
    }
    // Comes last so that it lies over whatever the mode painted, the placeholder included.
    drawStageDim(painter, rect);
    return image;
}

// Without a frame, targets other than the preview get a transparent stage with just the dim.
QImage videoStageBackground(const FrameRequest& request)
{
    QImage image = emptyStage(request.stageSize);
    const QRectF rect(QPointF(0, 0), QSizeF(request.stageSize));
    QPainter painter(&image);
    if (!request.backgroundVideoFrame.isNull())
        drawPicture(painter, request.backgroundVideoFrame, request.stageSize,
                    backgroundVideoBlurRadius(request));
    else if (request.target == FrameRenderTarget::preview)
        drawPlaceholder(painter, request.stageSize, QStringLiteral("Upload a background video"));
    drawStageDim(painter, rect);
    return image;
}

// Every request or look field that staticStageBackground comes to depend on has to be listed here,
// or the stage cache would return a background drawn with the old value. std::tie holds
// references, so nothing is copied, and they stay valid because both requests outlive the
// comparison.
bool sameStaticBackground(const FrameRequest& a, const FrameRequest& b)
{
    const auto fields = [](const FrameRequest& r) {
        const ZelEditorState& s = r.look;
        return std::tie(
            r.stageSize, r.target, r.backgroundBlur, s.backgroundModeRawValue, s.backgroundColor,
            s.backgroundBlur, s.uploadedBackgroundURL, s.selectedWallpaperPresetID,
            s.selectedGradientPresetID, s.selectedGradientStyleRawValue, s.gradientPrimaryColor,
            s.gradientSecondaryColor, s.gradientLinearStartX, s.gradientLinearStartY,
            s.gradientLinearEndX, s.gradientLinearEndY, s.gradientRadialCenterX,
            s.gradientRadialCenterY, s.gradientRadialRadiusX, s.gradientRadialRadiusY,
            s.gradientAngularCenterX, s.gradientAngularCenterY, s.gradientAngularRotationDegrees);
    };
    return fields(a) == fields(b);
}

// Has to carry over every field that sameStaticBackground compares, or a cached entry would not
// match the request it was made from. The rest stays at its default, so a kept key does not hold
// on to a video frame, and the annotation and zoom lists are emptied as the background does not
// use them.
FrameRequest staticBackgroundRequest(const FrameRequest& request)
{
    FrameRequest key;
    key.stageSize = request.stageSize;
    key.target = request.target;
    key.backgroundBlur = request.backgroundBlur;
    key.look = request.look;
    key.look.annotations.clear();
    key.look.mediaZoomKeyframes.clear();
    return key;
}

} // namespace frambolt
