/*
 * Takes the user's prompt and reports it by signals, without sending or storing anything itself.
 * Each edit leaves as draftEdited() with the full text, and Return or a click on the button leaves
 * as submitted(), which carries no text. In the other direction the owner pushes state in through
 * setDraft(), setStatus() and setSendEnabled(). The field fits its height to its lines, and the
 * composer fits the status line to its wrapped text whenever the text or the width changes.
 */
#include "editor/ui/assistant/assistant_composer.h"

#include "editor/ui/assistant/assistant_pane_style.h"
#include "editor/ui/editor_icons.h"
#include "core/main_thread_check.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace frambolt {

AssistantPromptField::AssistantPromptField(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("assistantPromptField"));
    setAccessibleName(QStringLiteral("Nimbra prompt"));
    setFrameShape(QFrame::NoFrame);
    setFont(assistant_style::font(11.5, QFont::Medium));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    setStyleSheet(QStringLiteral("#assistantPromptField { background: transparent; color: %1; "
                                 "padding: 4px 6px; }")
                      .arg(assistant_style::css(assistant_style::white(0.92))));
    connect(this, &QPlainTextEdit::textChanged, this, &AssistantPromptField::fitLines);
    // Sets the starting height, since no text change has happened yet. It has to follow setFont()
    // and setFrameShape(), because both enter the height.
    fitLines();
}

void AssistantPromptField::fitLines()
{
    // Shows 1 to 4 lines; a longer text scrolls inside the field.
    const QFontMetricsF metrics(font());
    int lines = 0;
    // Counts wrapped lines, not just paragraphs. A block that has not been laid out yet reports no
    // lines and counts as one, so an empty field is still one line high.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(block.layout() ? block.layout()->lineCount() : 1, 1);
    // Up to four lines the field grows and shows no scroll bar; the height holds the lines,
    // the document's margins, the style sheet's 4-point padding above and below, and the frame.
    setVerticalScrollBarPolicy(lines > 4 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    lines = std::clamp(lines, 1, 4);
    // With a line spacing of 14.2, a document margin of 4 and no frame, two lines give ceil(28.4 +
    // 8) + 8 = 45. Six lines are counted as four.
    setFixedHeight(
        int(std::ceil(lines * metrics.lineSpacing() + 2 * document()->documentMargin())) + 8 +
        2 * frameWidth());
}

void AssistantPromptField::keyPressEvent(QKeyEvent* event)
{
    // Only Shift keeps the line break; Return with another modifier submits as well. The event
    // isn't passed on, so submitting adds no new line to the text. This path doesn't look at the
    // send button, so submitted() can arrive while the button is disabled.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & Qt::ShiftModifier)) {
        emit submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void AssistantPromptField::focusInEvent(QFocusEvent* event)
{
    // The base class goes first, so listeners run when the field has already handled the focus
    // change.
    QPlainTextEdit::focusInEvent(event);
    emit focusChanged(true);
}

void AssistantPromptField::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    emit focusChanged(false);
}

AssistantSendButton::AssistantSendButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("assistantSendButton"));
    setAccessibleName(QStringLiteral("Send message"));
    setToolTip(QStringLiteral("Send message"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(32, 32);
}

void AssistantSendButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AssistantSendButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AssistantSendButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isEnabled();
    const QColor indigo = QColor::fromRgbF(0.35f, 0.34f, 0.84f, m_hovered ? 0.90f : 1.0f);
    const QColor fill = on ? indigo : assistant_style::white(m_hovered ? 0.12 : 0.08);
    const QColor stroke = on ? assistant_style::white(0.08) : assistant_style::white(0.04);
    const QColor symbol = on ? assistant_style::white(m_hovered ? 1.0 : 0.96)
                             : assistant_style::white(m_hovered ? 0.58 : 0.48);
    p.setPen(QPen(stroke, 1));
    p.setBrush(fill);
    // The half-point inset keeps the 1-point outline inside the widget: in a 32-point square the
    // circle runs from 0.5 to 31.5 and its stroke reaches exactly 0 and 32.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QRectF target(0, 0, 13, 13);
    target.moveCenter(QRectF(rect()).center());
    editor_icons::drawIcon(p, QStringLiteral("arrow.up"), target, symbol);
}

AssistantComposer::AssistantComposer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("assistantComposer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(8);
    m_status = assistant_style::label(QString(), 10.5, QFont::Medium, assistant_style::white(0.54));
    m_status->setObjectName(QStringLiteral("assistantStatus"));
    layout->addWidget(m_status);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_box = new QWidget;
    m_box->setObjectName(QStringLiteral("assistantFieldBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    // Equal to the send button's height, so a one-line field and the button line up. Both are
    // aligned to the bottom, so the button stays level with the last line as the field grows.
    m_box->setMinimumHeight(32);
    auto* grid = new QGridLayout(m_box);
    grid->setContentsMargins(4, 0, 4, 0);
    m_field = new AssistantPromptField;
    m_placeholder = assistant_style::label(
        QStringLiteral("Ask about this .zel project or request a video/code change..."), 11.5,
        QFont::Medium, assistant_style::white(0.38), false);
    m_placeholder->setObjectName(QStringLiteral("assistantPlaceholder"));
    // The placeholder lies over the field in the same grid cell; without this it would swallow the
    // clicks meant to focus the field.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->setContentsMargins(10, 4, 10, 4);
    m_placeholder->setMinimumWidth(0);
    // Together with the zero minimum this stops the long, unwrapped sentence from forcing the pane
    // wider.
    m_placeholder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(m_field, 0, 0);
    grid->addWidget(m_placeholder, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_box, 1, Qt::AlignBottom);
    m_send = new AssistantSendButton;
    row->addWidget(m_send, 0, Qt::AlignBottom);
    layout->addLayout(row);

    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_field->toPlainText();
        m_placeholder->setVisible(text.isEmpty());
        emit draftEdited(text);
    });
    connect(m_field, &AssistantPromptField::submitted, this, &AssistantComposer::submitted);
    connect(m_send, &QAbstractButton::clicked, this, &AssistantComposer::submitted);
    connect(m_field, &AssistantPromptField::focusChanged, this, [this](bool focused) {
        setFieldFocused(focused);
        emit fieldFocusChanged(focused);
    });
    setFieldFocused(false);
}

void AssistantComposer::setStatus(const QString& error, const QString& queueLine)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!error.isEmpty()) {
        m_status->setText(error);
        assistant_style::setLabelColor(m_status, QColor::fromRgbF(1.0f, 0.27f, 0.23f, 0.88f));
    } else {
        m_status->setText(queueLine);
        assistant_style::setLabelColor(m_status, assistant_style::white(0.54));
    }
    // A hidden label takes no room in the layout, so an empty status leaves no gap above the
    // field.
    m_status->setVisible(!m_status->text().isEmpty());
    fitStatus();
}

void AssistantComposer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitStatus();
}

void AssistantComposer::fitStatus()
{
    const QMargins margins = layout()->contentsMargins();
    const int room = std::max(width() - margins.left() - margins.right(), 1);
    const int height = m_status->heightForWidth(room);
    // The comparison ends a loop: a new minimum height can resize the composer, which calls this
    // again, and the second pass finds the height unchanged. At a width of 300 the text has 300 -
    // 16 - 16 = 268 to wrap in.
    if (height > 0 && height != m_status->minimumHeight()) {
        m_status->setMinimumHeight(height);
        updateGeometry();
    }
}

void AssistantComposer::setDraft(const QString& draft)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Text that is already in the field is left alone, so an owner may echo draftEdited() back
    // without moving the caret or losing the undo history. A different draft does replace the
    // text, and that emits draftEdited() in turn.
    if (m_field->toPlainText() == draft)
        return;
    m_field->setPlainText(draft);
    m_field->moveCursor(QTextCursor::End);
    m_placeholder->setVisible(draft.isEmpty());
}

void AssistantComposer::setSendEnabled(bool enabled)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_send->setEnabled(enabled);
}

// Changes only the look of the box; the keyboard focus stays where it is.
void AssistantComposer::setFieldFocused(bool focused)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_box->setStyleSheet(
        QStringLiteral("#assistantFieldBox { background: %1; border: %2px solid %3; "
                       "border-radius: 10px; }")
            .arg(assistant_style::css(QColor::fromRgbF(0, 0, 0, 0.22f)))
            .arg(focused ? QStringLiteral("1.5") : QStringLiteral("1"))
            .arg(assistant_style::css(focused ? QColor::fromRgbF(0.04f, 0.52f, 1.0f, 0.88f)
                                              : assistant_style::white(0.08))));
}

} // namespace frambolt
