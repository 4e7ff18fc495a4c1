/*
 * Wraps the text box measurement in a callable that keeps its own font resolver, so the caller's
 * need not outlive it.
 */
#include "editor/model/text_fonts/editor_text_fonts.h"

#include "render/text/text_box_measure.h"

namespace frambolt {

TextBoxMeasurer textBoxMeasurer(TextFontResolver resolveFont)
{
    return [resolveFont = std::move(resolveFont)](const EditorAnnotation& annotation,
                                                  const QString& text, const QSizeF& mediaSize,
                                                  double scale) {
        // The annotation is serialised on each call, so its current values are measured.
        return resolvedTextBoxSize(serializeAnnotation(annotation), text, mediaSize, scale,
                                   std::nullopt, resolveFont);
    };
}

} // namespace frambolt
