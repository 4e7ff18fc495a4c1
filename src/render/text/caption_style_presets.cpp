/*
 * Translates between text annotations and complete caption styles, in both directions.
 * `captionStyle` reads an annotation's optional fields into concrete settings, and
 * `captionStyleSettings` lays a row of a constant table over the default style.
 * `matchedCaptionStylePreset` joins the two by building preset after preset until one equals the
 * annotation's style. This works because both sides end in the same form, with a missing
 * background or stroke written as transparent black, and because numbers are compared with a small
 * tolerance. The table is built on first use and not changed afterwards.
 */
#include "render/text/caption_style_presets.h"

#include "render/text/text_defaults.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace frambolt {

namespace {

// Largest difference at which two numbers still count as equal: 0.24 and 0.24005 match, 0.24 and
// 0.2402 do not.
constexpr double kEqual = 0.0001;
constexpr double kRegular = 0;
constexpr double kMedium = 0.23;
constexpr double kSemibold = 0.3;
constexpr double kBold = 0.4;
constexpr double kBlack = 0.62;
// Stands for "no background" and "no stroke", so that an annotation without the colour and a
// preset that clears it compare equal.
const RGBAColorData kClear{0, 0, 0, 0};

// A NaN on either side never matches, not even another NaN, because the comparison with the
// tolerance is then false.
bool same(double a, double b)
{
    return std::abs(a - b) <= kEqual;
}

bool same(const RGBAColorData& a, const RGBAColorData& b)
{
    return same(a.red, b.red) && same(a.green, b.green) && same(a.blue, b.blue) &&
           same(a.alpha, b.alpha);
}

// Absent matches only absent: a missing colour and a fully transparent one are different here.
bool same(const std::optional<RGBAColorData>& a, const std::optional<RGBAColorData>& b)
{
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

// Brings each component into 0 to 1, so 1.2 becomes 1 and -0.1 becomes 0. NaN needs its own branch
// because std::clamp would let it through.
RGBAColorData unit(const RGBAColorData& c)
{
    const auto f = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
    return {f(c.red), f(c.green), f(c.blue), f(c.alpha)};
}

// Decomposing first splits an accented letter into its base letter and combining marks, so
// dropping the marks leaves the plain letter: " Édition " becomes "edition". Spaces inside the
// name stay, so "DMSans" does not match "DM Sans".
QString folded(const QString& name)
{
    QString out;
    for (const QChar c : name.trimmed().normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

} // namespace

// Fills each unset field with its default and limits stored values to their range, so that the
// result can be compared field by field with a preset's settings. The annotation itself is not
// changed.
CaptionStyleSettings captionStyle(const ZelAnnotation& a)
{
    using D = TextAnnotationDefaults;
    CaptionStyleSettings s;
    s.fontName = a.fontName;
    s.fontSize = resolvedBaseFontSize(a);
    s.fontWeight = a.fontWeight ? std::clamp(*a.fontWeight, -1.0, 1.0) : D::textFontWeight;
    // A multiple of 0.01 or less, zero and negative ones included, counts as unset; it would
    // otherwise squeeze the lines onto each other.
    s.lineHeightMultiple = a.lineHeightMultiple && *a.lineHeightMultiple > 0.01
                               ? *a.lineHeightMultiple
                               : D::textLineHeightMultiple;
    s.textColor = unit(a.color);
    s.letterSpacing = a.letterSpacing.value_or(D::textLetterSpacing);
    // The mere presence of a stored box width turns fitting off, whatever the width is.
    s.fitsText = !a.textBoxWidthNormalized.has_value();
    s.padding = std::max(a.textPadding.value_or(0), 0.0);
    s.bottomMargin = resolvedTextBottomMargin(a);
    s.bottomMarginAnchor = resolvedTextBottomMarginAnchor(a);
    s.backgroundColor = resolvedTextBackgroundColor(a).value_or(kClear);
    // Stays absent when unset instead of taking the text colour here; `captionStyleMatches`
    // substitutes the text colour when it compares.
    s.activeWordTextColor =
        a.textActiveWordTextColor ? std::optional(unit(*a.textActiveWordTextColor)) : std::nullopt;
    s.activeWordBackgroundColor = resolvedTextActiveWordBackgroundColor(a);
    s.activeWordHorizontalPadding = std::max(
        a.textActiveWordHorizontalPadding.value_or(D::textActiveWordHorizontalPadding), 0.0);
    s.activeWordOffsetX =
        std::clamp(a.textActiveWordOffsetX.value_or(D::textActiveWordOffsetX), -100.0, 100.0);
    s.activeWordOffsetY = resolvedTextActiveWordOffsetY(a);
    s.activeWordFontWeight = a.textActiveWordFontWeight
                                 ? std::optional(std::clamp(*a.textActiveWordFontWeight, -1.0, 1.0))
                                 : std::nullopt;
    s.backgroundMaterial = resolvedTextBackgroundMaterial(a);
    s.cornerRadius = std::max(a.shapeCornerRadius.value_or(D::annotationShapeCornerRadius), 0.0);
    s.strokeColor = resolvedTextStrokeColor(a).value_or(kClear);
    s.strokeWidth = std::max(a.textStrokeWidth.value_or(0), 0.0);
    s.shadowStrength =
        std::clamp(a.textShadowStrength.value_or(D::captionShadowStrength), 0.0, 100.0);
    s.textContentOffsetX =
        std::clamp(a.textContentOffsetX.value_or(D::textContentOffsetX), -100.0, 100.0);
    s.textContentOffsetY = resolvedTextContentOffsetY(a);
    s.containerShadowStrength = std::clamp(
        a.textContainerShadowStrength.value_or(D::captionContainerShadowStrength), 0.0, 100.0);
    return s;
}

// Returns the list's own spelling, not that of `preferred`, since style comparison later checks
// font names exactly. When several families fold to the same name, the first in the list wins.
std::optional<QString> matchedFontFamily(const QString& preferred, const QStringList& fontFamilies)
{
    const QString wanted = folded(preferred);
    for (const QString& family : fontFamilies)
        if (folded(family) == wanted)
            return family;
    return std::nullopt;
}

namespace {

// A preset's values; an absent colour, width, radius or padding keeps the default style's. The
// first of `typefaces` the machine has is the font; none of them: the system's.
struct PresetValues {
    CaptionStylePreset preset;
    QStringList typefaces;
    double size, weight, lineHeight;
    std::optional<RGBAColorData> text, background, stroke;
    std::optional<double> strokeWidth, corner, padding;
    double shadow, containerShadow;
    // The text's vertical offset is the one DM Sans is drawn with, not the default style's.
    bool elevated;
    // Zero is a value of its own and replaces the default style's spacing; only an absent one
    // keeps it.
    std::optional<double> letterSpacing;
};

// Every preset but the default one, whose values are the default style's.
const std::vector<PresetValues>& presetTable()
{
    using P = CaptionStylePreset;
    using Colour = RGBAColorData;
    // In a row, `clear` replaces the default style's colour with a transparent one, while `{}`
    // keeps the default style's. A stroke width of 0 differs from `{}` in the same way.
    const Colour clear = kClear;
    // clang-format off
    static const std::vector<PresetValues> table = {
        // preset, typefaces, size, weight, line height, text, background, stroke,
        // stroke width, corner, padding, shadow, container shadow, elevated, letter spacing
        {P::clean, {"Inter"}, 28, kSemibold, 1.0, {}, clear, clear,
         0, {}, {}, 24, 0, false, {}},
        {P::bold, {"Bricolage Grotesque"}, 30, kBold, 1.1, {}, Colour{0.05, 0.05, 0.07, 0.86},
         clear, 0, 20, 16, 18, 82, true, {}},
        {P::outline, {"Oswald"}, 30, kBlack, 1.3, {}, clear, Colour{0, 0, 0, 0.96},
         4, {}, {}, 0, 0, true, {}},
        {P::highlight, {"Nunito"}, 30, kBold, 1.3, Colour{0.07, 0.07, 0.09, 1},
         Colour{0.99, 0.86, 0.24, 0.98}, clear, 0, 12, 14, 8, 20, true, {}},
        {P::neon, {"Space Grotesk"}, 28, kBold, 1.2, {}, Colour{0.11, 0.10, 0.28, 0.94},
         Colour{0.15, 0.88, 0.97, 0.92}, 1.5, 16, 15, 16, 42, true, {}},
        {P::glass, {"Google Sans", "Google Sans Text", "DM Sans", "Inter"}, 27, kSemibold, 1.2,
         {}, Colour{1, 1, 1, 0.18}, Colour{1, 1, 1, 0.28}, 1, 20, 15, 18, 0, true, {}},
        {P::bubble, {"DM Sans"}, 28, kBlack, 1.25, {}, Colour{0.92, 0.22, 0.57, 0.96}, clear,
         0, 28, 16, 14, 32, true, {}},
        {P::lime, {"Playfair Display"}, 29, kBold, 1.1, Colour{0.08, 0.08, 0.10, 1},
         Colour{0.71, 0.94, 0.27, 0.98}, clear, 0, 12, 14, 10, 20, false, {}},
        {P::orange, {"Newsreader"}, 29, kBold, 1.1, {}, Colour{0.95, 0.45, 0.17, 0.98}, clear,
         0, 12, 14, 10, 20, true, {}},
        {P::serif, {"Instrument Serif"}, 29, kBold, 1.25, Colour{0.98, 0.95, 0.88, 1},
         Colour{0.14, 0.11, 0.16, 0.82}, clear, 0, 10, 14, 10, 26, true, {}},
        {P::mono, {}, 25, kMedium, 1.1, Colour{0.55, 0.97, 0.74, 1},
         Colour{0.05, 0.08, 0.09, 0.92}, Colour{0.18, 0.29, 0.25, 0.92}, 1, 8, 12, 0, 0, false,
         0},
    };
    // clang-format on
    return table;
}

// A preset without a row gets the size, weight and shadows of `base` and absent optionals, which
// the caller resolves to `base` again, so it needs no special case there. Its line height is the
// fixed 1.0, not the one in `base`.
PresetValues presetValues(CaptionStylePreset preset, const CaptionStyleSettings& base)
{
    const auto& table = presetTable();
    const auto found = std::ranges::find(table, preset, &PresetValues::preset);
    if (found != table.end())
        return *found;
    return {preset,
            {},
            base.fontSize,
            base.fontWeight,
            1.0,
            {},
            {},
            {},
            {},
            {},
            {},
            base.shadowStrength,
            base.containerShadowStrength,
            false,
            {}};
}

} // namespace

// Starts from the default style, so settings that the table has no column for, such as the
// active-word look and the bottom margin, come through unchanged.
CaptionStyleSettings captionStyleSettings(CaptionStylePreset preset,
                                          const QStringList& fontFamilies)
{
    const CaptionStyleSettings base = resolvedCaptionStyle(std::nullopt);
    const PresetValues v = presetValues(preset, base);
    CaptionStyleSettings s = base;
    if (v.letterSpacing)
        s.letterSpacing = *v.letterSpacing;
    s.fontName = base.fontName;
    // An empty typeface list keeps the default style's font name. A list with no match leaves the
    // name absent instead, hence the reset before the search.
    if (!v.typefaces.isEmpty()) {
        s.fontName.reset();
        // The preset's order decides, not the order of `fontFamilies`: for the glass preset with
        // "Inter" and "DM Sans" available, "DM Sans" is chosen because it comes earlier in the
        // row.
        for (const QString& name : v.typefaces)
            if (auto family = matchedFontFamily(name, fontFamilies)) {
                s.fontName = family;
                break;
            }
    }
    s.fontSize = v.size;
    s.fontWeight = v.weight;
    s.lineHeightMultiple = v.lineHeight;
    s.textColor = v.text.value_or(base.textColor);
    s.backgroundColor = v.background.value_or(base.backgroundColor);
    s.strokeColor = v.stroke.value_or(base.strokeColor);
    s.strokeWidth = v.strokeWidth.value_or(base.strokeWidth);
    s.cornerRadius = v.corner.value_or(base.cornerRadius);
    s.padding = v.padding.value_or(base.padding);
    s.shadowStrength = v.shadow;
    s.containerShadowStrength = v.containerShadow;
    // An elevated preset takes the DM Sans offset whichever font was found above, even when none
    // was.
    s.textContentOffsetY =
        v.elevated ? normalizedTextContentOffsetY(std::nullopt, QStringLiteral("dmsans"))
                   : base.textContentOffsetY;
    return s;
}

// Font names must be identical, without the folding used to look them up. An absent active-word
// text colour or weight stands for the style's ordinary one, so a style with weight 0.4 and no
// active-word weight equals one that sets both to 0.4.
bool captionStyleMatches(const CaptionStyleSettings& a, const CaptionStyleSettings& b,
                         bool includeLayoutProperties)
{
    const bool core =
        a.fontName == b.fontName && same(a.fontSize, b.fontSize) &&
        same(a.fontWeight, b.fontWeight) && same(a.lineHeightMultiple, b.lineHeightMultiple) &&
        same(a.textColor, b.textColor) && same(a.letterSpacing, b.letterSpacing) &&
        same(a.padding, b.padding) && same(a.backgroundColor, b.backgroundColor) &&
        same(a.activeWordTextColor.value_or(a.textColor),
             b.activeWordTextColor.value_or(b.textColor)) &&
        same(a.activeWordBackgroundColor, b.activeWordBackgroundColor) &&
        same(a.activeWordHorizontalPadding, b.activeWordHorizontalPadding) &&
        same(a.activeWordOffsetX, b.activeWordOffsetX) &&
        same(a.activeWordOffsetY, b.activeWordOffsetY) &&
        same(a.activeWordFontWeight.value_or(a.fontWeight),
             b.activeWordFontWeight.value_or(b.fontWeight)) &&
        a.backgroundMaterial == b.backgroundMaterial && same(a.cornerRadius, b.cornerRadius) &&
        same(a.strokeColor, b.strokeColor) && same(a.strokeWidth, b.strokeWidth) &&
        same(a.shadowStrength, b.shadowStrength) &&
        same(a.containerShadowStrength, b.containerShadowStrength);
    if (!core || !includeLayoutProperties)
        return core;
    return a.fitsText == b.fitsText && same(a.bottomMargin, b.bottomMargin) &&
           a.bottomMarginAnchor == b.bottomMarginAnchor;
}

// The result depends on the families passed in: text set in "Oswald" cannot match the outline
// preset when the list lacks that family, because the preset's font name is then absent.
std::optional<CaptionStylePreset> matchedCaptionStylePreset(const ZelAnnotation& annotation,
                                                            const QStringList& fontFamilies)
{
    if (!annotation.geometry.asText())
        return std::nullopt;
    const CaptionStyleSettings shown = captionStyle(annotation);
    const bool layout = isCaption(annotation);
    // Presets are tried in the order of `allCases`, which settles the answer if two would match.
    // Each attempt builds the preset's full style again, font lookup included.
    for (CaptionStylePreset preset : allCases<CaptionStylePreset>())
        if (captionStyleMatches(shown, captionStyleSettings(preset, fontFamilies), layout))
            return preset;
    return std::nullopt;
}

} // namespace frambolt
