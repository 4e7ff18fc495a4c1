/*
 * Provides the inspector's bindings for annotation opacity, rectangle fill, material, shadow, size
 * and corner radius. Getters look up the selected annotation on each read and fall back to a
 * default when nothing suitable is selected; setters go through editSelectedAnnotation on the
 * shared BindingCommits and check the tool or geometry again inside the edit. Fill style, colour
 * and media URL depend on each other, so a change to one also adjusts the others. Sizes are
 * percentages in the controls and fractions in the annotation, and both size sliders and the
 * corner radius end in updateSelectedAnnotationDimensions.
 */
#include "editor/bindings/rectangle_bindings.h"

#include "core/main_thread_check.h"
#include "render/caption_style.h"
#include "render/text/annotation_painter.h"
#include "render/text/text_defaults.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

using ShapeDefaults = TextAnnotationDefaults;
// Serves both as the alpha of a fill first made from the line colour and as the factor or value
// shown while no rectangle is selected.
constexpr double kFillAlphaOfLineColour = 0.24;

bool isMovieFill(const std::optional<QUrl>& url)
{
    if (!url)
        return false;
    // Only the URL's path is examined, without its query, and case is ignored: a path ending in
    // clip.MP4 gives mp4 and counts as a movie.
    const QString extension = QFileInfo(url->path()).suffix().toLower();
    return extension == QLatin1String("mov") || extension == QLatin1String("mp4") ||
           extension == QLatin1String("m4v");
}

bool takesCornerRadius(EditorTool tool)
{
    return tool == EditorTool::rectangle || tool == EditorTool::text || tool == EditorTool::html ||
           tool == EditorTool::blur;
}

// The new origin of one axis: the centre kept, the span inside 0…1.
double keptCentreOrigin(double origin, double oldSize, double newSize)
{
    const double centre = origin + oldSize / 2;
    // With origin 0.7 and size 0.2 growing to 0.6, the centre is 0.8 and the wanted origin 0.5;
    // the upper limit 1 - 0.6 brings it to 0.4, so the span ends at 1. The centre is thus given up
    // when the edge is reached. The inner max keeps the limit from going below 0 for a size above
    // 1.
    return std::min(std::max(centre - newSize / 2, 0.0), std::max(1 - newSize, 0.0));
}

} // namespace

RectangleBindings::RectangleBindings(BindingCommits& commits) : m_commits(commits) {}

const EditorAnnotation* RectangleBindings::selectedRectangle() const
{
    const EditorAnnotation* a = m_commits.selectedAnnotation();
    // Tool and geometry must both say rectangle; callers can then rely on a non-null result having
    // a rect.
    return a && a->tool == EditorTool::rectangle && a->geometry.asRect() ? a : nullptr;
}

EditorBinding<double> RectangleBindings::selectedAnnotationColorOpacityBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<double>{
        [this] {
            const EditorAnnotation* a = m_commits.selectedAnnotation();
            return a ? a->color.alpha : 1.0;
        },
        [this](double opacity) {
            // NaN has to be stopped here, since std::clamp would let it through into the stored
            // alpha.
            if (!std::isfinite(opacity))
                return;
            m_commits.editSelectedAnnotation(
                [&](EditorAnnotation& a) { a.color.alpha = std::clamp(opacity, 0.0, 1.0); },
                [](EditorLookEdit& edit, const EditorAnnotation& stored) {
                    // The inspector's own colour follows the stored one, so getters that fall back
                    // to it without a selected rectangle show the new opacity too.
                    edit.inspector().annotationColor = stored.color;
                });
        }});
}

// --- fill style and colour ---------------------------------------------------------------

EditorBinding<QString> RectangleBindings::selectedRectangleFillStyleBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                const EditorAnnotation* rect = selectedRectangle();
                // A missing style and a raw value that matches no known style both read as none.
                const auto style = rect && rect->rectFillStyleRawValue
                                       ? enumFromRawValue<AnnotationRectFillStyle>(
                                             QStringView(*rect->rectFillStyleRawValue))
                                       : std::nullopt;
                return rawValue(style.value_or(AnnotationRectFillStyle::none));
            },
            [this](const QString& raw) {
                // Text that names no style is ignored, so the stored style stays.
                if (const auto style = enumFromRawValue<AnnotationRectFillStyle>(QStringView(raw)))
                    updateSelectedRectangleFillStyle(*style);
            }};
}

void RectangleBindings::updateSelectedRectangleFillStyle(AnnotationRectFillStyle style)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_commits.editSelectedAnnotation([&](EditorAnnotation& a) {
        // The selected annotation may be of another tool, and fill fields belong to rectangles
        // only.
        if (a.tool != EditorTool::rectangle)
            return;
        a.rectFillStyleRawValue = rawValue(style);
        switch (style) {
        // Only the media is dropped. A stored fill colour stays and is used again when the style
        // returns to color.
        case AnnotationRectFillStyle::none: a.rectFillMediaURL.reset(); break;
        case AnnotationRectFillStyle::color:
            // An existing fill colour is kept. Otherwise the line colour is copied with its alpha
            // replaced, not multiplied: a line at alpha 0.5 still gives a fill at 0.24.
            if (!a.rectFillColor) {
                RGBAColorData fill = a.color;
                fill.alpha = kFillAlphaOfLineColour;
                a.rectFillColor = fill;
            }
            a.rectFillMediaURL.reset();
            break;
        case AnnotationRectFillStyle::image:
            // Media left over from the video style cannot serve as an image, so a movie URL is
            // cleared; any other URL is kept.
            if (isMovieFill(a.rectFillMediaURL))
                a.rectFillMediaURL.reset();
            break;
        case AnnotationRectFillStyle::video:
            // The reverse of the image case: a movie stays, other media goes. The first test skips
            // an absent URL, for which isMovieFill also returns false.
            if (a.rectFillMediaURL && !isMovieFill(a.rectFillMediaURL))
                a.rectFillMediaURL.reset();
            break;
        }
    });
}

EditorBinding<QColor> RectangleBindings::selectedRectangleFillColorBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<QColor>{
        [this] {
            if (const EditorAnnotation* rect = selectedRectangle())
                return resolvedRectFillColor(serializeAnnotation(*rect)).qColor();
            RGBAColorData colour = m_commits.state().inspector.annotationColor;
            // Without a rectangle the alpha is multiplied, so an annotation colour at alpha 0.5
            // shows a fill at 0.12.
            colour.alpha *= kFillAlphaOfLineColour;
            return colour.qColor();
        },
        [this](const QColor& colour) { updateSelectedRectangleFillColor(colour, false); }});
}

EditorBinding<QColor> RectangleBindings::selectedRectangleFillOpaqueColorBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<QColor>{
        [this] {
            const EditorAnnotation* rect = selectedRectangle();
            RGBAColorData colour = rect ? resolvedRectFillColor(serializeAnnotation(*rect))
                                        : m_commits.state().inspector.annotationColor;
            // This control shows the colour without its transparency. Its setter passes true below
            // so that the opaque colour it returns does not overwrite the fill's opacity.
            colour.alpha = 1;
            return colour.qColor();
        },
        [this](const QColor& colour) { updateSelectedRectangleFillColor(colour, true); }});
}

void RectangleBindings::updateSelectedRectangleFillColor(const QColor& colour,
                                                         bool preserveCurrentOpacity)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!colour.isValid())
        return;
    m_commits.editSelectedAnnotation([&](EditorAnnotation& a) {
        if (a.tool != EditorTool::rectangle)
            return;
        RGBAColorData fill = storedBindingColour(colour, colour.toRgb().alphaF());
        // The alpha is read from the annotation as it was, so this must come before the new fill
        // colour is assigned.
        if (preserveCurrentOpacity)
            fill.alpha = resolvedRectFillColor(serializeAnnotation(a)).alpha;
        a.rectFillColor = fill;
        // Picking a colour also selects the color style and drops any image or movie, so the three
        // fields stay in agreement.
        a.rectFillStyleRawValue = rawValue(AnnotationRectFillStyle::color);
        a.rectFillMediaURL.reset();
    });
}

EditorBinding<double> RectangleBindings::selectedRectangleFillOpacityBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<double>{
        [this] {
            const EditorAnnotation* rect = selectedRectangle();
            return rect ? resolvedRectFillColor(serializeAnnotation(*rect)).alpha * 100
                        : kFillAlphaOfLineColour * 100;
        },
        [this](double percent) {
            if (!std::isfinite(percent))
                return;
            m_commits.editSelectedAnnotation([&](EditorAnnotation& a) {
                // Opacity applies only while the color style is stored. An absent style differs as
                // well, so moving this slider does not turn a fill on.
                if (a.tool != EditorTool::rectangle ||
                    a.rectFillStyleRawValue != rawValue(AnnotationRectFillStyle::color))
                    return;
                // Starting from the resolved colour gives the fill a full colour even when none is
                // stored yet; only its alpha is then replaced, 40 percent becoming 0.4.
                RGBAColorData fill = resolvedRectFillColor(serializeAnnotation(a));
                fill.alpha = std::clamp(percent / 100, 0.0, 1.0);
                a.rectFillColor = fill;
            });
        }});
}

EditorBinding<double> RectangleBindings::selectedRectangleFillNormalizedOpacityBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Built on the percent binding, so its fallback, limits and style check hold here too: 0.24 is
    // written as 24 and stored as 0.24. The closures hold copies, because the local binding ends
    // with this call.
    EditorBinding<double> percent = selectedRectangleFillOpacityBinding();
    return m_commits.continuous(
        EditorBinding<double>{[percent] { return percent.get() / 100; },
                              [percent](double value) { percent.set(value * 100); }});
}

EditorBinding<double> RectangleBindings::selectedRectangleBackgroundMaterialBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<double>{
        [this] {
            const EditorAnnotation* rect = selectedRectangle();
            // The slider position is the index of the material's case, with 0 when no rectangle is
            // selected.
            return rect ? double(caseIndex(
                              resolvedRectangleBackgroundMaterial(serializeAnnotation(*rect))))
                        : 0.0;
        },
        [this](double slider) {
            if (!std::isfinite(slider))
                return;
            const TextBackgroundMaterial material = textBackgroundMaterialFromSliderValue(slider);
            m_commits.editSelectedAnnotation([&](EditorAnnotation& a) {
                if (a.tool == EditorTool::rectangle && a.geometry.asRect())
                    a.rectBackgroundMaterialRawValue =
                        encodedTextBackgroundMaterialRawValue(material);
            });
        }});
}

EditorBinding<double> RectangleBindings::selectedRectangleContainerShadowStrengthBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<double>{
        [this] {
            const EditorAnnotation* rect = selectedRectangle();
            // An absent strength reads as 0, and a stored one outside 0 to 100 is shown at the
            // nearer limit without being changed.
            return rect ? std::clamp(rect->rectContainerShadowStrength.value_or(0), 0.0, 100.0)
                        : 0.0;
        },
        [this](double strength) {
            if (!std::isfinite(strength))
                return;
            m_commits.editSelectedAnnotation([&](EditorAnnotation& a) {
                if (a.tool == EditorTool::rectangle && a.geometry.asRect())
                    a.rectContainerShadowStrength = std::clamp(strength, 0.0, 100.0);
            });
        }});
}

// --- size and corner radius --------------------------------------------------------------

double RectangleBindings::sizePercent(bool width) const
{
    const EditorAnnotation* a = m_commits.selectedAnnotation();
    // A path has no single width or height to show, so the slider rests at the middle, as it does
    // with no selection.
    if (!a || a->geometry.asPath())
        return 50;
    double fraction = 0.5;
    if (const auto* rect = a->geometry.asRect()) {
        fraction = width ? rect->rect.width : rect->rect.height;
    } else {
        const auto& fixed = width ? a->textBoxWidthNormalized : a->textBoxHeightNormalized;
        // A size set by hand wins over measuring. Without one, the box is measured at the current
        // playback time and divided by the media size: 480 on a width of 1920 gives 0.25, shown as
        // 25.
        if (fixed) {
            fraction = *fixed;
        } else {
            const QSizeF box = m_commits.measuredTextBox(*a, m_commits.state().playbackTime);
            const QSizeF media = m_commits.effectivePreviewMediaSize();
            // The divisor is at least 1, which avoids dividing by zero when the media size is
            // empty.
            fraction = width ? box.width() / std::max(media.width(), 1.0)
                             : box.height() / std::max(media.height(), 1.0);
        }
    }
    return std::clamp(fraction * 100, 1.0, 100.0);
}

EditorBinding<double> RectangleBindings::selectedAnnotationWidthBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<double>{[this] { return sizePercent(true); },
                                                      [this](double percent) {
                                                          // Each slider passes only its own dimension; nullopt
                                                          // tells the shared update to leave the others alone.
                                                          if (std::isfinite(percent))
                                                              updateSelectedAnnotationDimensions(
                                                                  std::clamp(percent, 1.0, 100.0),
                                                                  std::nullopt, std::nullopt);
                                                      }});
}

EditorBinding<double> RectangleBindings::selectedAnnotationHeightBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<double>{
        [this] { return sizePercent(false); },
        [this](double percent) {
            if (std::isfinite(percent))
                updateSelectedAnnotationDimensions(std::nullopt, std::clamp(percent, 1.0, 100.0),
                                                   std::nullopt);
        }});
}

EditorBinding<double> RectangleBindings::selectedAnnotationCornerRadiusBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<double>{
        [this] {
            const EditorAnnotation* a = m_commits.selectedAnnotation();
            if (!a)
                return ShapeDefaults::annotationShapeCornerRadius;
            // The fallback depends on the tool: text uses the caption radius, and the other tools
            // the shape radius.
            return a->shapeCornerRadius.value_or(a->tool == EditorTool::text
                                                     ? ShapeDefaults::captionCornerRadius
                                                     : ShapeDefaults::annotationShapeCornerRadius);
        },
        [this](double radius) {
            if (std::isfinite(radius))
                updateSelectedAnnotationDimensions(std::nullopt, std::nullopt,
                                                   std::clamp(radius, 0.0, 80.0));
        }});
}

void RectangleBindings::updateSelectedAnnotationDimensions(std::optional<double> widthPercent,
                                                           std::optional<double> heightPercent,
                                                           std::optional<double> cornerRadius)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto fraction = [](std::optional<double> percent) -> std::optional<double> {
        if (!percent || !std::isfinite(*percent))
            return std::nullopt;
        // Direct calls get the same limits as the sliders: 0 percent becomes 0.01 and 250 becomes
        // 1. A non-finite percentage counts as not given.
        return std::clamp(*percent / 100, 0.01, 1.0);
    };
    const std::optional<double> w = fraction(widthPercent);
    const std::optional<double> h = fraction(heightPercent);
    m_commits.editSelectedAnnotation([&](EditorAnnotation& a) {
        // For tools that take no corner radius the value is dropped, while a width or height given
        // in the same call still applies.
        if (cornerRadius && std::isfinite(*cornerRadius) && takesCornerRadius(a.tool))
            a.shapeCornerRadius = std::clamp(*cornerRadius, 0.0, 80.0);
        if (auto* rect = a.geometry.asRect()) {
            ZelRect& r = rect->rect;
            // A dimension that was not given keeps its size, but its origin still passes through
            // the 0 to 1 limits below.
            const double newWidth = w.value_or(r.width);
            const double newHeight = h.value_or(r.height);
            // Both origins are worked out from the old width and height, so they must be set
            // before the sizes are overwritten.
            r.x = keptCentreOrigin(r.x, r.width, newWidth);
            r.y = keptCentreOrigin(r.y, r.height, newHeight);
            r.width = newWidth;
            r.height = newHeight;
        } else if (a.geometry.asText()) {
            // Storing a size here fixes that side of the text box: from then on sizePercent reads
            // it instead of measuring. A side that was not given stays as it was.
            if (w)
                a.textBoxWidthNormalized = w;
            if (h)
                a.textBoxHeightNormalized = h;
        }
    });
}

} // namespace frambolt
