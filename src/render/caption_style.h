#pragma once

// The look of a segment's captions as one value, read from and written to the caption fields
// of its stored look, and the stroke colour rule of media and camera layers.
//
// Thread contract: pure functions, callable from any thread.

#include "project/zel_editor_state.h"
#include "render/editor_options.h"

#include <QString>

#include <optional>

namespace frambolt {

// Colours are straight RGBA with components in 0…1; weights on the −1…1 font weight scale.
struct CaptionStyleSettings {
    std::optional<QString> fontName; // absent: the system font
    double fontSize = 24;
    double fontWeight = 0;
    double lineHeightMultiple = 1;
    RGBAColorData textColor{1, 1, 1, 1};
    double letterSpacing = -0.4;
    bool fitsText = true;
    double padding = 12;
    double bottomMargin = 40;
    TextBottomMarginAnchor bottomMarginAnchor = TextBottomMarginAnchor::canvas;
    RGBAColorData backgroundColor{0, 0, 0, 0.62};
    std::optional<RGBAColorData> activeWordTextColor; // absent: the text colour
    std::optional<RGBAColorData> activeWordBackgroundColor = RGBAColorData{1, 1, 1, 0.3};
    double activeWordHorizontalPadding = 3;
    double activeWordOffsetX = 0;
    double activeWordOffsetY = 3;
    std::optional<double> activeWordFontWeight; // absent: the text weight
    TextBackgroundMaterial backgroundMaterial = TextBackgroundMaterial::none;
    double cornerRadius = 18;
    RGBAColorData strokeColor{0, 0, 0, 0.2};
    double strokeWidth = 1;
    double shadowStrength = 40;
    double textContentOffsetX = 0;
    double textContentOffsetY = 0;
    double containerShadowStrength = 100;

    bool operator==(const CaptionStyleSettings&) const = default;
};

// The caption style of a stored look with defaults for absent fields and clamps; no look
// gives the default caption style.
CaptionStyleSettings resolvedCaptionStyle(const std::optional<ZelEditorState>& state);

// Overwrites the 25 caption fields of `state`: the active-word colours and weight stay absent
// when the style has none, the active-word padding and offsets are absent when they are
// (nearly) 0, and the `none` material is absent.
void updateCaptionStyleState(ZelEditorState& state, const CaptionStyleSettings& style);

// The stored form of a material: absent for none, else its raw value.
std::optional<QString> encodedTextBackgroundMaterialRawValue(TextBackgroundMaterial material);

// Fonts whose default vertical content offset is the elevated one (matched on the
// lower-cased letters and digits of the family name).
bool usesElevatedTextContentOffsetYDefault(const std::optional<QString>& fontName);
// A vertical content offset clamped to −100…100; the legacy default of older documents (−50
// for elevated fonts, −60 for others) reads as the current default. Absent gives the default.
double normalizedTextContentOffsetY(std::optional<double> value,
                                    const std::optional<QString>& fontName);

// The stroke colour of a media or camera layer: the stored colour clamped to 0…1, white when
// none is stored; always opaque.
RGBAColorData resolvedLayerStrokeColor(const std::optional<RGBAColorData>& stored);
// What to store for a picked stroke colour: its opaque RGB, none when every channel is within
// 0.001 of the default white.
std::optional<RGBAColorData> storedLayerStrokeColor(const RGBAColorData& picked);

} // namespace frambolt
