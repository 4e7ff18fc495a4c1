/*
 * Reads the background settings of a stored look into usable values and paints or prepares the
 * layers made from them. gradientRenderControls and gradientEndpointColors prepare geometry and
 * colours, and drawGradientBackground maps that geometry into the target rectangle and fills it,
 * passing the angular style on to drawConicGradient. For video, backgroundVideoFrameTime gives the
 * time of the frame to show and backgroundVideoStill fits that frame to the stage. drawStageDim is
 * translucent, so it has to be painted after the background it darkens.
 */
#include "render/backgrounds/stage_background.h"

#include "render/frame/compositor_image_operations.h"
#include "render/effects/image_blur.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// NaN needs its own test because std::clamp compares with < and would pass it through; infinities
// end at 0 or 1.
double unit(double value)
{
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

// Does not clamp, so callers pass values already in range. In a 200 × 100 rectangle at (10, 20),
// (0.5, 1) becomes (110, 120).
QPointF at(const QRectF& rect, QPointF normalized)
{
    return {rect.left() + normalized.x() * rect.width(),
            rect.top() + normalized.y() * rect.height()};
}

// Three colours land at 0, 0.5 and 1. The floor of 1 on the divisor lets a single colour sit at 0
// without dividing by zero.
void setStops(QGradient& gradient, const QList<QColor>& colors)
{
    const qsizetype n = colors.size();
    for (qsizetype j = 0; j < n; ++j)
        gradient.setColorAt(double(j) / double(std::max<qsizetype>(n - 1, 1)), colors[j]);
}

QColor clampedColor(const RGBAColorData& color)
{
    return color.qColor();
}

} // namespace

EditorBackgroundMode backgroundMode(const ZelEditorState& state)
{
    return enumFromRawValue<EditorBackgroundMode>(QStringView(state.backgroundModeRawValue))
        .value_or(EditorBackgroundMode::wallpaper);
}

EditorGradientStyle gradientStyle(const ZelEditorState& state)
{
    return enumFromRawValue<EditorGradientStyle>(QStringView(state.selectedGradientStyleRawValue))
        .value_or(EditorGradientStyle::linear);
}

// A blur of 40 becomes 20 on a stage with a short side of 540 and 80 at 2160. A short side of 100
// gives a ratio of about 0.09, raised to 0.2, so 8.
double scaledBackgroundBlur(QSizeF stageSize, const ZelEditorState& state)
{
    const double blur = state.backgroundBlur < 0 ? 0 : state.backgroundBlur;
    const double shortSide = std::min(stageSize.width(), stageSize.height());
    // Stays in force when the short side is below 1 or NaN, since the comparison below is then
    // false.
    double factor = 0.2;
    if (shortSide >= 1) {
        const double ratio = shortSide / 1080;
        factor = std::isnan(ratio) ? 0.2 : std::clamp(ratio, 0.2, 3.0);
    }
    return blur * factor;
}

GradientRenderControls gradientRenderControls(const ZelEditorState& s)
{
    GradientRenderControls controls;
    controls.linearStart = {unit(s.gradientLinearStartX), unit(s.gradientLinearStartY)};
    controls.linearEnd = {unit(s.gradientLinearEndX), unit(s.gradientLinearEndY)};
    controls.radialCenter = {unit(s.gradientRadialCenterX), unit(s.gradientRadialCenterY)};
    controls.radialRadiusHandle = {unit(s.gradientRadialRadiusX), unit(s.gradientRadialRadiusY)};
    controls.angularCenter = {unit(s.gradientAngularCenterX), unit(s.gradientAngularCenterY)};
    // Degrees are not a normalized value, so the rotation is taken over as stored, including
    // values beyond a full turn.
    controls.angularRotationDegrees = s.gradientAngularRotationDegrees;
    return controls;
}

std::pair<QColor, QColor> defaultGradientEndpointColors()
{
    return {QColor::fromRgbF(0.07f, 0.36f, 0.47f), QColor::fromRgbF(0.04f, 0.08f, 0.13f)};
}

// Only the two ends of a preset survive, so its middle colours are dropped and a one-colour preset
// supplies both ends. Each stored colour replaces its own end independently of the other.
std::pair<QColor, QColor> gradientEndpointColors(const ZelEditorState& state,
                                                 const QList<QColor>& presetColors)
{
    auto pair = presetColors.isEmpty() ? defaultGradientEndpointColors()
                                       : std::pair{presetColors.front(), presetColors.back()};
    if (state.gradientPrimaryColor)
        pair.first = clampedColor(*state.gradientPrimaryColor);
    if (state.gradientSecondaryColor)
        pair.second = clampedColor(*state.gradientSecondaryColor);
    return pair;
}

void drawGradientBackground(QPainter& painter, const QRectF& rect, const QList<QColor>& colors,
                            EditorGradientStyle style, const GradientRenderControls& controls)
{
    if (colors.isEmpty()) {
        painter.fillRect(rect, Qt::black);
        return;
    }
    switch (style) {
    case EditorGradientStyle::linear: {
        const QPointF start = at(rect, controls.linearStart);
        QPointF end = at(rect, controls.linearEnd);
        // Coinciding points would leave the gradient without a direction. With the end 1 px to the
        // right, padding turns the fill into a sharp vertical edge at the start point.
        if (QLineF(start, end).length() < 1)
            end = start + QPointF(1, 0);
        QLinearGradient gradient(start, end);
        // Padding carries the end colours past both points, so the whole rectangle is painted even
        // when the points lie well inside it.
        gradient.setSpread(QGradient::PadSpread);
        setStops(gradient, colors);
        painter.fillRect(rect, gradient);
        return;
    }
    case EditorGradientStyle::radial: {
        const QPointF center = at(rect, controls.radialCenter);
        // With the handle on the centre this leaves a dot of 1 px radius, and the last colour
        // fills the rest.
        const double radius =
            std::max(QLineF(center, at(rect, controls.radialRadiusHandle)).length(), 1.0);
        QRadialGradient gradient(center, radius);
        gradient.setSpread(QGradient::PadSpread);
        setStops(gradient, colors);
        painter.fillRect(rect, gradient);
        return;
    }
    case EditorGradientStyle::angular:
        // The centre goes over normalized, not in pixels, because drawConicGradient does its own
        // mapping.
        drawConicGradient(painter, rect, colors, controls.angularCenter,
                          controls.angularRotationDegrees);
        return;
    }
}

void drawConicGradient(QPainter& painter, const QRectF& rect, const QList<QColor>& colors,
                       QPointF centerNormalized, double rotationDegrees)
{
    if (colors.isEmpty()) {
        painter.fillRect(rect, Qt::black);
        return;
    }
    // Clamped here too, since this function can be called directly with a centre that did not pass
    // through gradientRenderControls.
    const QPointF center = at(rect, {unit(centerNormalized.x()), unit(centerNormalized.y())});
    // Qt sweeps counter-clockwise from its start angle; reverse the stops so the colours run
    // clockwise (downwards on screen) from the rotation, as the editor shows them.
    QConicalGradient gradient(center, -rotationDegrees);
    // Repeating the first colour avoids a hard seam where the sweep ends. Colours A and B become
    // A, B, A at positions 1, 0.5 and 0. The closed list has at least two entries, so the division
    // below never meets zero.
    QList<QColor> closed = colors;
    closed.append(colors.front());
    const qsizetype count = closed.size();
    for (qsizetype i = 0; i < count; ++i)
        gradient.setColorAt(1.0 - double(i) / double(count - 1), closed[i]);
    painter.fillRect(rect, gradient);
}

void drawDefaultWallpaperGradient(QPainter& painter, const QRectF& rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, QColor::fromRgbF(0.18f, 0.42f, 0.53f));
    gradient.setColorAt(1, QColor::fromRgbF(0.06f, 0.12f, 0.20f));
    painter.fillRect(rect, gradient);
}

void drawStageDim(QPainter& painter, const QRectF& stageRect)
{
    // Under the painter's default composition a channel of 200 drops to 160. A second call would
    // darken it again, to 128.
    painter.fillRect(stageRect, QColor(0, 0, 0, 51)); // 0.2 × 255
}

double backgroundVideoFrameTime(double clipLocalTime, double clipDuration, double videoDuration)
{
    // The inner maximum keeps the upper limit from falling below 0, which std::clamp requires. At
    // time 12 in a clip of 10 with a video of 4, the limited time is 10 and the result 2.
    const double limited = std::clamp(clipLocalTime, 0.0, std::max(clipDuration, 0.0));
    // The tiny floor keeps a zero or negative video length from making fmod return NaN or run on a
    // negative period.
    return std::fmod(limited, std::max(videoDuration, 0.0001));
}

QImage backgroundVideoStill(const QImage& frame, QSizeF stageSize, double blurRadius)
{
    if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0)
        return {};
    // Scaling comes before the blur so that the radius counts stage pixels, whatever the
    // resolution of the video frame.
    QImage still = aspectFill(frame, stageSize);
    if (blurRadius > 0.5)
        gaussianBlurInPlace(still, blurRadius);
    return still;
}

} // namespace frambolt
