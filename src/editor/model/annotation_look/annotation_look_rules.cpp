/*
 * Decides what the annotation inspector offers for one annotation (tabs, style groups, animation
 * rows and their titles) and converts between stored values and what its controls show. The
 * functions work from their arguments and constant tables and keep no state between calls, so they
 * can be called in any order. Some build on others: the shown tab is checked against the available
 * ones, the word-by-word test drives both a style group and an animation row, and the nearest
 * container position is found by measuring to each anchor point.
 */
#include "editor/model/annotation_look/annotation_look_rules.h"

#include "render/transitions/transition_models.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>

namespace frambolt {

// Style is in both lists, and shownAnnotationInspectorTab() relies on that when it falls back to
// it.
std::vector<AnnotationInspectorTab> availableAnnotationInspectorTabs(const EditorAnnotation& a)
{
    if (a.tool == EditorTool::text)
        return {AnnotationInspectorTab::style, AnnotationInspectorTab::layout,
                AnnotationInspectorTab::animation};
    return {AnnotationInspectorTab::style, AnnotationInspectorTab::animation};
}

AnnotationInspectorTab shownAnnotationInspectorTab(AnnotationInspectorTab stored,
                                                   const EditorAnnotation& annotation)
{
    // The stored tab is only read. With Layout stored, a rectangle shows Style, and a text
    // annotation shows Layout again as long as the caller keeps the stored value.
    const auto tabs = availableAnnotationInspectorTabs(annotation);
    return std::ranges::find(tabs, stored) != tabs.end() ? stored : AnnotationInspectorTab::style;
}

QString annotationInspectorTabTitle(AnnotationInspectorTab tab, EditorTool tool)
{
    switch (tab) {
    case AnnotationInspectorTab::layout: return QStringLiteral("Layout");
    case AnnotationInspectorTab::animation: return QStringLiteral("Animation");
    // The style tab has no title of its own: it leaves this switch and is named after the tool
    // below.
    case AnnotationInspectorTab::style: break;
    }
    switch (tool) {
    case EditorTool::select: return QStringLiteral("Select");
    case EditorTool::draw: return QStringLiteral("Draw");
    case EditorTool::rectangle: return QStringLiteral("Rectangle");
    case EditorTool::text: return QStringLiteral("Text");
    case EditorTool::html: return QStringLiteral("HTML Element");
    case EditorTool::blur: return QStringLiteral("Blur Box");
    case EditorTool::highlight: return QStringLiteral("Highlight");
    }
    return {};
}

bool annotationUsesWordByWordTiming(const EditorAnnotation& annotation)
{
    if (!annotation.animationTimingRawValue)
        return false;
    // An unknown raw value gives an empty optional, which compares unequal to wordByWord and so
    // counts as false.
    return enumFromRawValue<ZoomAnimationTiming>(
               QStringView(*annotation.animationTimingRawValue)) == ZoomAnimationTiming::wordByWord;
}

AnnotationStyleGroups annotationStyleGroups(const EditorAnnotation& annotation, bool textSelected,
                                            bool htmlSelected)
{
    const EditorTool tool = annotation.tool;
    const bool box =
        tool == EditorTool::rectangle || tool == EditorTool::html || tool == EditorTool::blur;
    AnnotationStyleGroups g;
    g.shapeColour = !textSelected && tool != EditorTool::html;
    // Both this and colourStrokeRow need shapeColour. A rectangle gets both, a blur box the
    // divider alone, a drawing the stroke row alone and a highlight neither.
    g.shapeColourDivider =
        g.shapeColour && (tool == EditorTool::rectangle || tool == EditorTool::blur);
    g.colourStrokeRow =
        g.shapeColour && (tool == EditorTool::draw || tool == EditorTool::rectangle);
    g.rectangleFill = tool == EditorTool::rectangle;
    g.sizeRows = box;
    g.containerShadow = tool == EditorTool::rectangle;
    g.htmlCode = htmlSelected;
    g.textStyle = textSelected;
    g.activeWord = textSelected && annotationUsesWordByWordTiming(annotation);
    g.alignmentRows = textSelected && annotation.textBoxWidthNormalized.has_value();
    return g;
}

QString annotationColourSectionTitle(EditorTool tool)
{
    // A rectangle also has a fill group, so its title says which of the two colours this is.
    return tool == EditorTool::rectangle ? QStringLiteral("Stroke color") : QStringLiteral("Color");
}

AnnotationAnimationRowSet annotationAnimationRows(const EditorAnnotation& annotation,
                                                  bool textSelected)
{
    AnnotationAnimationRowSet rows;
    rows.textStartMode = textSelected;
    const auto staggered = [&annotation] {
        if (!annotation.textStartAnimationModeRawValue)
            return false;
        const std::optional<TextStartAnimationMode> mode = enumFromRawValue<TextStartAnimationMode>(
            QStringView(*annotation.textStartAnimationModeRawValue));
        return mode == TextStartAnimationMode::letterByLetter ||
               mode == TextStartAnimationMode::wordByWord;
    };
    // The delay row depends on the start animation mode, the word timings row on the animation
    // timing. These are separate stored values, so either row can appear without the other.
    rows.delay = textSelected && annotation.geometry.asText() != nullptr && staggered();
    rows.wordTimings = textSelected && annotationUsesWordByWordTiming(annotation);
    return rows;
}

AnimationDurationSpan annotationAnimationDurationSpan(const EditorAnnotation& annotation,
                                                      double timelineDuration)
{
    // The floor keeps the span above zero for an annotation with no visible time. The default is
    // then capped by it: with 0.4 visible and a default of 0.6 the result is {0.4, 0.4}.
    const double visible =
        std::max(resolvedAnnotationTiming(annotation, timelineDuration).duration, 0.05);
    const ZelAnnotation record = serializeAnnotation(annotation);
    return {visible, std::min(visible, annotationDefaultAnimationDuration(&record))};
}

const std::vector<TransitionStartFieldRow>& transitionStartFieldRows()
{
    // The numbers in each row are minimum, maximum and default, followed by a printf format for
    // the value.
    static const std::vector<TransitionStartFieldRow> rows{
        {TransitionStartField::opacity, "Opacity", 0, 1, 0, "%.2f"},
        {TransitionStartField::horizontalOffset, "X", -200, 200, 0, "%.0f"},
        {TransitionStartField::verticalOffset, "Y", -200, 200, 5, "%.0f"},
        {TransitionStartField::blur, "Blur", 0, 40, 10, "%.0f"},
        {TransitionStartField::scale, "Scale", -2, 2, 1, "%.2f"},
    };
    return rows;
}

// The outer optional says whether the value is accepted, the inner one what to store. For the Y
// row, 300 is stored as 200, 5 is accepted as an empty inner value because it is the default, and
// NaN gives an empty outer one.
std::optional<std::optional<double>> storedTransitionStartValue(const TransitionStartFieldRow& row,
                                                                double value)
{
    // This must come before the clamp: comparisons with NaN are false, so it would pass through
    // min, max and the default test and be stored.
    if (std::isnan(value))
        return std::nullopt;
    const double clamped = std::min(std::max(value, row.minimum), row.maximum);
    if (std::abs(clamped - row.defaultValue) <= 0.0001)
        return std::optional<double>{};
    return std::optional<double>{clamped};
}

QPointF annotationContainerAnchorPoint(AnnotationContainerPosition position, const QRectF& rect)
{
    // Relies on the enum running row by row from the top left: index 5 gives column 2 and row 1,
    // the middle of the right edge.
    const int index = int(position);
    const int column = index % 3;
    const int row = index / 3;
    const double x = column == 0 ? rect.left() : column == 1 ? rect.center().x() : rect.right();
    const double y = row == 0 ? rect.top() : row == 1 ? rect.center().y() : rect.bottom();
    return {x, y};
}

AnnotationContainerPosition nearestAnnotationContainerPosition(const QPointF& point,
                                                               const QRectF& rect)
{
    auto distance = [&](AnnotationContainerPosition p) {
        const QPointF d = annotationContainerAnchorPoint(p, rect) - point;
        return std::hypot(d.x(), d.y());
    };
    AnnotationContainerPosition best = AnnotationContainerPosition::topLeft;
    for (int i = 1; i < 9; ++i) {
        const auto candidate = AnnotationContainerPosition(i);
        // The strict comparison lets the lower index win a tie. In a 100 x 100 rectangle at the
        // origin, the point (25, 0) is 25 from both Top Left and Top, and gives Top Left.
        if (distance(candidate) < distance(best))
            best = candidate;
    }
    return best;
}

QRectF annotationContainerPickerInnerRect(const QSizeF& gridSize)
{
    // Leaves a margin of 20 on each side, so 200 x 120 becomes 160 x 80. A grid 30 wide would give
    // -10, and the floor makes that 1.
    return {20, 20, std::max(gridSize.width() - 40, 1.0), std::max(gridSize.height() - 40, 1.0)};
}

QString annotationContainerPositionTitle(AnnotationContainerPosition position)
{
    // Indexed by the enum's value, so the order must match it and the position must be one of
    // these nine.
    static const std::array<const char*, 9> titles{"Top Left",    "Top",    "Top Right",
                                                   "Center Left", "Center", "Center Right",
                                                   "Bottom Left", "Bottom", "Bottom Right"};
    return QString::fromLatin1(titles[std::size_t(position)]);
}

std::vector<QColor> annotationColorPresets()
{
    static const std::array<std::array<double, 3>, 18> rgb{{
        {0.93, 0.25, 0.31},
        {0.96, 0.52, 0.16},
        {0.98, 0.83, 0.22},
        {0.28, 0.81, 0.39},
        {0.20, 0.62, 0.99},
        {0.70, 0.55, 1.00},
        {0.94, 0.34, 0.76},
        {0.56, 0.42, 0.29},
        {0.63, 0.68, 0.74},
        {0.20, 0.25, 0.32},
        {0.07, 0.80, 0.73},
        {0.14, 0.58, 0.95},
        {0.24, 0.42, 0.98},
        {0.42, 0.34, 0.95},
        {0.78, 0.30, 0.90},
        {0.97, 0.34, 0.58},
        {0.96, 0.64, 0.20},
        {0.62, 0.79, 0.30},
    }};
    // White and black lead the list, ahead of the table's 18 colours.
    std::vector<QColor> colours{QColor::fromRgbF(1, 1, 1), QColor::fromRgbF(0, 0, 0)};
    for (const auto& c : rgb)
        colours.push_back(QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2])));
    return colours;
}

bool isSameAnnotationColor(const QColor& a, const QColor& b)
{
    // Both colours are converted to RGB first, so one given as HSV can match. The tolerance covers
    // 8-bit rounding: two steps of 1/255 differ by about 0.008 and still match, three by about
    // 0.012 and do not.
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return std::abs(x.redF() - y.redF()) < 0.01 && std::abs(x.greenF() - y.greenF()) < 0.01 &&
           std::abs(x.blueF() - y.blueF()) < 0.01 && std::abs(x.alphaF() - y.alphaF()) < 0.01;
}

AnnotationRectFillStyle annotationRectFillStyle(const EditorAnnotation& annotation)
{
    // A missing value and an unknown one both read as no fill.
    if (!annotation.rectFillStyleRawValue)
        return AnnotationRectFillStyle::none;
    return enumFromRawValue<AnnotationRectFillStyle>(QStringView(*annotation.rectFillStyleRawValue))
        .value_or(AnnotationRectFillStyle::none);
}

bool isAnnotationFillVideoFile(const QString& path)
{
    // Judged by name alone, without opening the file. Only the part after the last dot counts, in
    // either case: "clip.final.MOV" is a video.
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == u"mov" || extension == u"mp4" || extension == u"m4v";
}

} // namespace frambolt
