/*
 * Binds a plain text edit to its owner: user edits leave through textEdited, and applyOwnerState
 * writes the owner's font, colour, text and focus in, under a flag that keeps the write from being
 * reported as an edit.
 */
#include "editor/ui/code/plain_multiline_text_editor.h"

#include "core/main_thread_check.h"

namespace frambolt {

PlainMultilineTextEditor::PlainMultilineTextEditor(QWidget* parent) : FocusReportingTextEdit(parent)
{
    setUpBorderlessEditor();
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_isApplyingProgrammaticUpdate && textEdited)
            textEdited(toPlainText());
    });
}

void PlainMultilineTextEditor::applyOwnerState(const QString& text, bool focused, const QFont& font,
                                               const QColor& textColor)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_font = font;
    m_textColor = textColor;
    applyConfiguration();
    applyText(text);
    applyFocus(focused);
}

void PlainMultilineTextEditor::applyConfiguration()
{
    setTextStyle(m_font, m_textColor);
}

void PlainMultilineTextEditor::applyText(const QString& text)
{
    // An owner echoing an edit back stops here; setPlainText would clear the undo history and move
    // the cursor.
    if (documentShowsText(toPlainText(), text))
        return;
    const QTextCursor before = textCursor();
    const int newLength = int(documentFormOfText(text).size());
    const ClampedTextRange range = clampedTextRange(
        before.selectionStart(), before.selectionEnd() - before.selectionStart(), newLength);
    m_isApplyingProgrammaticUpdate = true;
    setPlainText(text);
    QTextCursor cursor(document());
    cursor.setPosition(range.location);
    // The anchor goes to the start, so a selection made backwards returns with its cursor at the
    // end.
    cursor.setPosition(range.location + range.length, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    applyConfiguration();
    m_isApplyingProgrammaticUpdate = false;
}

} // namespace frambolt
