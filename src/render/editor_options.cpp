/*
 * Turns the editor's enum cases into titles, canvas proportions, grid coordinates and case
 * indexes. Most of it rests on case order: title tables are indexed by caseIndex, and the 5 × 5
 * and 3 × 3 grids are split into row and column by division and remainder. Inserting or moving a
 * case in the header therefore means updating the matching table or arithmetic here.
 */
#include "render/editor_options.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

QString title(ScreenSceneTransitionStyle style)
{
    // Entries follow case order. The size is written out, so an entry dropped from the list still
    // compiles and leaves a null pointer at the end.
    static constexpr std::array<const char*, 25> titles{
        "None",       "Fade",       "Blur Dissolve",    "Cross Zoom In",  "Cross Zoom Out",
        "Slide Up",   "Slide Down", "Slide Left",       "Slide Right",    "Push Up",
        "Push Down",  "Push Left",  "Push Right",       "Wipe Up",        "Wipe Down",
        "Wipe Left",  "Wipe Right", "Split Horizontal", "Split Vertical", "Iris",
        "Flash Fade", "Scale Up",   "Scale Down",       "Scale Left",     "Scale Right",
    };
    return QString::fromLatin1(titles[caseIndex(style)]);
}

QString title(PositionGridPlacement placement)
{
    static constexpr std::array<const char*, 5> rows{"Top", "Upper", "Center", "Lower", "Bottom"};
    static constexpr std::array<const char*, 5> columns{"Left", "Mid Left", "Center", "Mid Right",
                                                        "Right"};
    // Index 12 is row 2, column 2, which would otherwise read "Center Center".
    if (placement == PositionGridPlacement::center)
        return QStringLiteral("Center");
    // lowerMidRight has index 18: 18 / 5 = 3 and 18 % 5 = 3 give "Lower Mid Right".
    const std::size_t i = caseIndex(placement);
    return QString::fromLatin1(rows[i / 5]) + u' ' + QString::fromLatin1(columns[i % 5]);
}

QString title(CaptionStylePreset preset)
{
    // Display titles differ from the stored raw values: clean is stored as "Clean" but shown as
    // "Inter", so a title can't be parsed back.
    static constexpr std::array<const char*, 12> titles{
        "Default",     "Inter",   "Bricolage", "Oswald",     "Nunito",           "Space Grotesk",
        "Google Sans", "DM Sans", "Playfair",  "Newsreader", "Instrument Serif", "System",
    };
    return QString::fromLatin1(titles[caseIndex(preset)]);
}

double aspectRatio(EditorCanvasRatio ratio)
{
    switch (ratio) {
    case EditorCanvasRatio::ratio16x9: return 16.0 / 9.0;
    case EditorCanvasRatio::ratio4x3: return 4.0 / 3.0;
    case EditorCanvasRatio::ratio1x1: return 1.0;
    case EditorCanvasRatio::ratio3x4: return 3.0 / 4.0;
    case EditorCanvasRatio::ratio9x16: return 9.0 / 16.0;
    }
    // Reached only by a value outside the enumeration.
    return 16.0 / 9.0;
}

QSizeF referenceCanvasSize(EditorCanvasRatio ratio)
{
    // The longer side is 1920 throughout, and each size must keep the proportion aspectRatio
    // returns for the same case.
    switch (ratio) {
    case EditorCanvasRatio::ratio16x9: return {1920, 1080};
    case EditorCanvasRatio::ratio4x3: return {1920, 1440};
    case EditorCanvasRatio::ratio1x1: return {1920, 1920};
    case EditorCanvasRatio::ratio3x4: return {1440, 1920};
    case EditorCanvasRatio::ratio9x16: return {1080, 1920};
    }
    return {1920, 1080};
}

QPointF normalizedPoint(PositionGridPlacement placement)
{
    const std::size_t i = caseIndex(placement);
    // An index outside the grid falls back to the centre.
    if (i >= allCases<PositionGridPlacement>().size())
        return {0.5, 0.5};
    // Dividing by 4 puts the outer cells exactly on the edges: upperMidRight, index 8, gives
    // (0.75, 0.25).
    return {static_cast<double>(i % 5) / 4.0, static_cast<double>(i / 5) / 4.0};
}

QPointF point(PositionGridPlacement placement, const QRectF& rect)
{
    const QPointF unit = normalizedPoint(placement);
    return {rect.left() + unit.x() * rect.width(), rect.top() + unit.y() * rect.height()};
}

int gridRow(PositionGridPlacement placement)
{
    return static_cast<int>(caseIndex(placement) / 5);
}

AnnotationContainerPosition
annotationContainerPosition(AnnotationContainerHorizontalAlignment horizontal,
                            AnnotationContainerVerticalAlignment vertical)
{
    // Row-major over three columns: vertical center (1) and horizontal right (2) give 3 × 1 + 2 =
    // 5, centerRight. The two functions below invert this with % 3 and / 3.
    return static_cast<AnnotationContainerPosition>(3 * caseIndex(vertical) +
                                                    caseIndex(horizontal));
}

AnnotationContainerHorizontalAlignment horizontalAlignment(AnnotationContainerPosition position)
{
    return static_cast<AnnotationContainerHorizontalAlignment>(caseIndex(position) % 3);
}

AnnotationContainerVerticalAlignment verticalAlignment(AnnotationContainerPosition position)
{
    return static_cast<AnnotationContainerVerticalAlignment>(caseIndex(position) / 3);
}

TextBackgroundMaterial textBackgroundMaterialFromSliderValue(double value)
{
    // Must come before the clamp, which lets NaN through; converting NaN to int is undefined.
    if (std::isnan(value))
        return TextBackgroundMaterial::none;
    // 2.5 becomes 3 (regular), −0.5 becomes −1 and then 0, and infinities end at 0 or 5.
    const double index = std::clamp(std::round(value), 0.0, 5.0); // std::round: halves away
    return static_cast<TextBackgroundMaterial>(static_cast<int>(index));
}

const std::array<AnnotationFontWeightOption, 9>& annotationFontWeightOptions()
{
    // Continuous weights of the platform's standard font weight constants.
    static const std::array<AnnotationFontWeightOption, 9> options{{
        {QStringLiteral("ultra_light"), QStringLiteral("Ultra Light"), -0.8, 2},
        {QStringLiteral("thin"), QStringLiteral("Thin"), -0.6, 3},
        {QStringLiteral("light"), QStringLiteral("Light"), -0.4, 4},
        {QStringLiteral("regular"), QStringLiteral("Regular"), 0.0, 5},
        {QStringLiteral("medium"), QStringLiteral("Medium"), 0.23, 6},
        {QStringLiteral("semibold"), QStringLiteral("Semibold"), 0.3, 7},
        {QStringLiteral("bold"), QStringLiteral("Bold"), 0.4, 9},
        {QStringLiteral("heavy"), QStringLiteral("Heavy"), 0.56, 11},
        {QStringLiteral("black"), QStringLiteral("Black"), 0.62, 13},
    }};
    return options;
}

} // namespace frambolt
