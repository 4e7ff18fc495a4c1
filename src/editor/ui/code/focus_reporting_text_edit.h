#pragma once

// The base of the code-mode and annotation text editors: a plain text editor that says when it
// gains or loses the keyboard focus of its window. A window that merely stops being active keeps
// its focus widget, so that is no loss of focus.
//
// Thread contract: main thread only.

#include <QPlainTextEdit>

#include <functional>

namespace frambolt {

class FocusReportingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit FocusReportingTextEdit(QWidget* parent = nullptr);

    // Called with true on gaining focus and false on losing it; unset by default.
    std::function<void(bool)> focusChanged;

    // Moves the keyboard focus here (or away) when it differs; without a window yet, tries
    // again on each later turn of the event loop until the editor is in one or is gone.
    void applyFocus(bool focused);

protected:
    // The look of the editors on the dark panels: no frame, no horizontal scroll bar, no
    // background of their own and an 8 pt margin round the text.
    void setUpBorderlessEditor();
    // The text's font and colour, over a transparent base.
    void setTextStyle(const QFont& font, const QColor& textColor);

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_focusRetryPending = false;
    bool m_wantedFocus = false;
};

// A selection kept inside a text of `textLength` characters: the start moves back to the end
// at most, the length shortens so the range ends there at most.
struct ClampedTextRange {
    int location = 0;
    int length = 0;
};
ClampedTextRange clampedTextRange(int location, int length, int textLength);

// The text a text document holds for `text`: every CR LF, CR and paragraph separator is one
// line feed and no-break spaces read as spaces.
QString documentFormOfText(const QString& text);
// Whether a document holding `documentText` shows `text`.
bool documentShowsText(const QString& documentText, const QString& text);

} // namespace frambolt
