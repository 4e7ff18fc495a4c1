#pragma once

// Caption styles beyond the stored look: the style a caption annotation shows, the twelve
// built-in presets, comparing two styles and recognising the preset an annotation shows.
//
// Colours compare per component within 0.0001, like every other number here.
//
// Thread contract: pure functions, callable from any thread.

#include "project/zel_annotation.h"
#include "render/caption_style.h"
#include "render/editor_options.h"

#include <QStringList>

#include <optional>

namespace frambolt {

// The style an annotation shows, resolving absent fields as the text renderer does.
CaptionStyleSettings captionStyle(const ZelAnnotation& annotation);

// The family of `fontFamilies` (in order) whose name matches `preferred` after trimming and
// ignoring case and accents; none without a match.
std::optional<QString> matchedFontFamily(const QString& preferred, const QStringList& fontFamilies);

// A preset's style on top of the default caption style; its typeface is looked up in
// `fontFamilies` (the installed and shipped families) and left absent when missing.
CaptionStyleSettings captionStyleSettings(CaptionStylePreset preset,
                                          const QStringList& fontFamilies);

// Equal fonts, sizes, weights, colours, paddings, active-word look, material, corners, stroke
// and shadows; layout (fits-text, bottom margin and anchor) only when asked. Content offsets
// are never compared.
bool captionStyleMatches(const CaptionStyleSettings& a, const CaptionStyleSettings& b,
                         bool includeLayoutProperties);

// The first preset an annotation's text shows (layout counts for captions only); none for
// other geometry.
std::optional<CaptionStylePreset> matchedCaptionStylePreset(const ZelAnnotation& annotation,
                                                            const QStringList& fontFamilies);

} // namespace frambolt
