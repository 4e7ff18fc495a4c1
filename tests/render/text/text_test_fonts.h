#pragma once

// Fonts for text tests: the shipped caption typefaces (resources/Fonts of the checkout, put
// there by scripts/setup) registered with the process, and a resolver that finds a family by
// name as the font catalog does for installed families. The catalog itself lives in the app
// module, which render tests do not link.

#include "render/text/text_layout.h"

namespace frambolt::test {

// Registers the shipped fonts once; any thread.
void registerShippedTestFonts();
TextFontResolver testFontResolver();
TextRenderEnvironment testTextEnvironment(double timelineDuration = 10);

} // namespace frambolt::test
