/*
 * Translates between the optional caption fields of a stored look and a complete
 * CaptionStyleSettings value, and does the same for the stroke colour of a layer.
 * resolvedCaptionStyle fills gaps and applies limits, while updateCaptionStyleState writes values
 * without limiting them, so the ranges are enforced on reading. The vertical text offset takes a
 * separate path through normalizedTextContentOffsetY, which needs the font name to recognise old
 * defaults. The two layer stroke functions share one default white, which is stored as an absent
 * colour.
 */
#include "render/caption_style.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Both current defaults are 0, so at present the kind of font only decides which legacy value is
// recognised. The legacy numbers are matched against stored documents, so changing them would
// alter how those documents read.
constexpr double kElevatedTextContentOffsetY = 0;
constexpr double kDefaultTextContentOffsetY = 0;
constexpr double kLegacyElevatedTextContentOffsetY = -50;
constexpr double kLegacyDefaultTextContentOffsetY = -60;
const RGBAColorData kDefaultLayerStrokeColor{1, 1, 1, 1};

// Unlike std::clamp, this sends NaN to the lower limit, so a NaN font weight reads as -1 and a NaN
// colour component as 0.
double clamp(double v, double lo, double hi)
{
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

RGBAColorData clamped(const RGBAColorData& c)
{
    return {clamp(c.red, 0, 1), clamp(c.green, 0, 1), clamp(c.blue, 0, 1), clamp(c.alpha, 0, 1)};
}

} // namespace

// The default-constructed settings supply nearly all fallbacks, so a changed default in the struct
// also changes how looks with that field absent are read. Fields with a lower limit only, such as
// the font size, can grow freely: a stored 8 reads as 12, a stored 300 stays 300.
CaptionStyleSettings resolvedCaptionStyle(const std::optional<ZelEditorState>& state)
{
    const CaptionStyleSettings d;
    if (!state)
        return d;
    const ZelEditorState& s = *state;
    CaptionStyleSettings r;
    r.fontName = s.captionFontName;
    r.fontSize = std::max(s.captionFontSize.value_or(d.fontSize), 12.0);
    r.fontWeight = clamp(s.captionFontWeight.value_or(d.fontWeight), -1, 1);
    r.lineHeightMultiple = clamp(s.captionLineHeightMultiple.value_or(1.0), 0.8, 2.4);
    r.textColor = s.captionTextColor ? clamped(*s.captionTextColor) : d.textColor;
    // Letter spacing has no limits here; negative values are normal, the default being -0.4.
    r.letterSpacing = s.captionLetterSpacing.value_or(d.letterSpacing);
    r.fitsText = s.captionFitsText.value_or(d.fitsText);
    r.padding = std::max(s.captionPadding.value_or(d.padding), 0.0);
    r.bottomMargin = clamp(s.captionBottomMargin.value_or(d.bottomMargin), -240, 240);
    r.bottomMarginAnchor =
        enumFromRawValue<TextBottomMarginAnchor>(s.captionBottomMarginAnchorRawValue)
            .value_or(d.bottomMarginAnchor);
    r.backgroundColor =
        s.captionBackgroundColor ? clamped(*s.captionBackgroundColor) : d.backgroundColor;
    r.activeWordTextColor = s.captionActiveWordTextColor;
    r.activeWordBackgroundColor = s.captionActiveWordBackgroundColor
                                      ? s.captionActiveWordBackgroundColor
                                      : d.activeWordBackgroundColor;
    r.activeWordHorizontalPadding =
        std::max(s.captionActiveWordHorizontalPadding.value_or(d.activeWordHorizontalPadding), 0.0);
    r.activeWordOffsetX =
        clamp(s.captionActiveWordOffsetX.value_or(d.activeWordOffsetX), -100, 100);
    r.activeWordOffsetY =
        clamp(s.captionActiveWordOffsetY.value_or(d.activeWordOffsetY), -100, 100);
    if (s.captionActiveWordFontWeight)
        r.activeWordFontWeight = clamp(*s.captionActiveWordFontWeight, -1, 1);
    // A raw value that matches no material reads as none, the same result as the absent value that
    // updateCaptionStyleState stores for none.
    r.backgroundMaterial =
        enumFromRawValue<TextBackgroundMaterial>(s.captionBackgroundMaterialRawValue)
            .value_or(TextBackgroundMaterial::none);
    r.cornerRadius = std::max(s.captionCornerRadius.value_or(d.cornerRadius), 0.0);
    r.strokeColor = s.captionStrokeColor ? *s.captionStrokeColor : d.strokeColor;
    r.strokeWidth = std::max(s.captionStrokeWidth.value_or(d.strokeWidth), 0.0);
    r.shadowStrength = clamp(s.captionShadowStrength.value_or(d.shadowStrength), 0, 100);
    r.textContentOffsetX = clamp(s.captionTextContentOffsetX.value_or(0), -100, 100);
    // The font name goes along because the legacy offset differs by font: the same stored number
    // can be an old default for one font and a real offset for another.
    r.textContentOffsetY =
        normalizedTextContentOffsetY(s.captionTextContentOffsetY, s.captionFontName);
    r.containerShadowStrength =
        clamp(s.captionContainerShadowStrength.value_or(d.containerShadowStrength), 0, 100);
    return r;
}

// Values are written as given, without the limits of resolvedCaptionStyle: a font size of 8 is
// stored as 8 and read back as 12. Fields of the look outside the caption group are left alone.
void updateCaptionStyleState(ZelEditorState& s, const CaptionStyleSettings& style)
{
    s.captionFontName = style.fontName;
    s.captionFontSize = style.fontSize;
    s.captionFontWeight = style.fontWeight;
    s.captionLineHeightMultiple = style.lineHeightMultiple;
    s.captionTextColor = style.textColor;
    s.captionLetterSpacing = style.letterSpacing;
    s.captionPadding = style.padding;
    s.captionBottomMargin = style.bottomMargin;
    s.captionBottomMarginAnchorRawValue = rawValue(style.bottomMarginAnchor);
    s.captionBackgroundColor = style.backgroundColor;
    s.captionActiveWordTextColor = style.activeWordTextColor;
    s.captionActiveWordBackgroundColor = style.activeWordBackgroundColor;
    s.captionActiveWordHorizontalPadding = style.activeWordHorizontalPadding > 0.0001
                                               ? std::optional(style.activeWordHorizontalPadding)
                                               : std::nullopt;
    s.captionActiveWordOffsetX = std::abs(style.activeWordOffsetX) > 0.0001
                                     ? std::optional(style.activeWordOffsetX)
                                     : std::nullopt;
    s.captionActiveWordOffsetY = std::abs(style.activeWordOffsetY) > 0.0001
                                     ? std::optional(style.activeWordOffsetY)
                                     : std::nullopt;
    s.captionActiveWordFontWeight = style.activeWordFontWeight;
    // Goes through the encoder so that none is stored as absence and not as a raw value of its
    // own.
    s.captionBackgroundMaterialRawValue =
        encodedTextBackgroundMaterialRawValue(style.backgroundMaterial);
    s.captionCornerRadius = style.cornerRadius;
    s.captionStrokeColor = style.strokeColor;
    s.captionStrokeWidth = style.strokeWidth;
    s.captionShadowStrength = style.shadowStrength;
    s.captionTextContentOffsetX = style.textContentOffsetX;
    s.captionTextContentOffsetY = style.textContentOffsetY;
    s.captionContainerShadowStrength = style.containerShadowStrength;
    s.captionFitsText = style.fitsText;
}

std::optional<QString> encodedTextBackgroundMaterialRawValue(TextBackgroundMaterial material)
{
    if (material == TextBackgroundMaterial::none)
        return std::nullopt;
    return rawValue(material);
}

bool usesElevatedTextContentOffsetYDefault(const std::optional<QString>& fontName)
{
    // Without a name the system font applies, which counts as not elevated.
    if (!fontName || fontName->isEmpty())
        return false;
    // Reduces the name to lower-case letters and digits so that spaces and hyphens do not matter:
    // "Space Grotesk Bold" becomes "spacegroteskbold" and matches "spacegrotesk".
    QString key;
    for (const QChar c : fontName->toLower()) {
        if (c.isLetterOrNumber())
            key += c;
    }
    // Entries have to be lower case without spaces or punctuation, as the key is; an entry in
    // another form would never match.
    static const char* const elevated[] = {"bricolage",  "oswald", "nunito",     "spacegrotesk",
                                           "googlesans", "dmsans", "newsreader", "instrumentserif"};
    // A substring test, so names with a weight or style suffix still match.
    return std::ranges::any_of(
        elevated, [&](const char* name) { return key.contains(QLatin1StringView(name)); });
}

double normalizedTextContentOffsetY(std::optional<double> value,
                                    const std::optional<QString>& fontName)
{
    const bool elevated = usesElevatedTextContentOffsetYDefault(fontName);
    const double current = elevated ? kElevatedTextContentOffsetY : kDefaultTextContentOffsetY;
    if (!value)
        return current;
    // Both legacy values lie inside these limits, so clamping first does not hide them from the
    // comparison below.
    const double v = clamp(*value, -100, 100);
    const double legacy =
        elevated ? kLegacyElevatedTextContentOffsetY : kLegacyDefaultTextContentOffsetY;
    // The tolerance absorbs small rounding differences in stored numbers. For a font that is not
    // elevated, -60 gives 0 and -50 stays -50; for an elevated font it is the other way round.
    return std::abs(v - legacy) <= 0.0001 ? current : v;
}

RGBAColorData resolvedLayerStrokeColor(const std::optional<RGBAColorData>& stored)
{
    RGBAColorData c = stored ? clamped(*stored) : kDefaultLayerStrokeColor;
    // Set after clamping, so the stored alpha has no effect: a colour saved with alpha 0.3 is
    // still drawn opaque.
    c.alpha = 1;
    return c;
}

// The counterpart of resolvedLayerStrokeColor, which turns an absent colour back into white.
// Leaving white out lets such a layer follow the default. The picked alpha is ignored.
std::optional<RGBAColorData> storedLayerStrokeColor(const RGBAColorData& picked)
{
    // Clamped before the comparison, so a channel of 1.4 counts as 1 and can still match white.
    const RGBAColorData c{clamp(picked.red, 0, 1), clamp(picked.green, 0, 1),
                          clamp(picked.blue, 0, 1), 1};
    const auto& d = kDefaultLayerStrokeColor;
    // All three channels have to be close: (0.9995, 1, 1) is stored as absent, while (0.9, 1, 1)
    // is kept as a colour.
    if (std::abs(c.red - d.red) < 0.001 && std::abs(c.green - d.green) < 0.001 &&
        std::abs(c.blue - d.blue) < 0.001)
        return std::nullopt;
    return c;
}

} // namespace frambolt
