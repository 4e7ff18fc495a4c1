#pragma once

// The fonts of text layers as the application provides them to an editor: the resolver that
// turns a stored family into a font (the canvas, the preview, export and the text box
// measurer all draw and measure with it, so a chosen family shows alike everywhere) and the
// families the font picker and the caption presets offer. The editor never reaches the
// application's font catalogue itself; the window hands both in.
//
// Thread contract: the resolver may be called from any thread; the families on the main
// thread.

#include "editor/model/canvas/editor_annotation.h"
#include "render/text/text_layout.h"

#include <QStringList>

#include <functional>

namespace frambolt {

struct EditorTextFonts {
    TextFontResolver resolveFont;          // unset: every family falls back to the system font
    std::function<QStringList()> families; // unset: none offered
};

// Measures a text box with `resolveFont` (see resolvedTextBoxSize), without an active word.
TextBoxMeasurer textBoxMeasurer(TextFontResolver resolveFont);

} // namespace frambolt
