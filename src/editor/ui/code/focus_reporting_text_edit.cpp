/*
 * Gives a plain text editor a borderless look, reports its focus and lets the owner set it, and
 * provides helpers that compare and clamp text as a QTextDocument holds it. applyFocus() moves the
 * focus and the event handlers report the result through focusChanged, if set.
 */
#include "editor/ui/code/focus_reporting_text_edit.h"

#include "core/main_thread_check.h"

#include <QFocusEvent>
#include <QTextDocument>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace frambolt {

FocusReportingTextEdit::FocusReportingTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void FocusReportingTextEdit::setUpBorderlessEditor()
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(8);
}

void FocusReportingTextEdit::setTextStyle(const QFont& font, const QColor& textColor)
{
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::Text, textColor);
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
}

void FocusReportingTextEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    if (focusChanged)
        focusChanged(true);
}

void FocusReportingTextEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A switch to another window leaves this editor its window's focus widget, so no loss is
    // reported.
    if (event->reason() == Qt::ActiveWindowFocusReason && window()->focusWidget() == this)
        return;
    if (focusChanged)
        focusChanged(false);
}

void FocusReportingTextEdit::applyFocus(bool focused)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_wantedFocus = focused;
    // In a hidden window the wish is kept and tried again on the next turn. One timer at most is
    // pending, and it uses the latest wish, so a later false ends the retries.
    if (!window()->isVisible()) {
        if (!focused || m_focusRetryPending)
            return;
        m_focusRetryPending = true;
        QTimer::singleShot(0, this, [this] {
            m_focusRetryPending = false;
            applyFocus(m_wantedFocus);
        });
        return;
    }
    // Compares with the window's focus widget, not hasFocus(), so the check also holds while the
    // window is inactive.
    const bool isFocusWidget = window()->focusWidget() == this;
    if (focused && !isFocusWidget)
        setFocus(Qt::OtherFocusReason);
    else if (!focused && isFocusWidget)
        clearFocus();
}

// For a text of 10, location 8 and length 5 give {8, 2}, and location 12 gives {10, 0}. Comparing
// the length with the remainder avoids a sum that could overflow.
ClampedTextRange clampedTextRange(int location, int length, int textLength)
{
    const int start = std::min(location, textLength);
    return {start, std::min(length, textLength - start)};
}

QString documentFormOfText(const QString& text)
{
    QString form = text;
    // Pairs go first; otherwise the next step would turn one "\r\n" into two line breaks.
    form.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    form.replace(u'\r', u'\n');
    form.replace(QChar::ParagraphSeparator, u'\n');
    form.replace(QChar::Nbsp, u' ');
    return form;
}

bool documentShowsText(const QString& documentText, const QString& text)
{
    if (documentText == text)
        return true;
    // Without these characters the converted form equals the text already compared, so the copy is
    // skipped. A document with "a\nb" does show "a\r\nb".
    const bool changesInDocument = text.contains(u'\r') ||
                                   text.contains(QChar::ParagraphSeparator) ||
                                   text.contains(QChar::Nbsp);
    return changesInDocument && documentText == documentFormOfText(text);
}

} // namespace frambolt
