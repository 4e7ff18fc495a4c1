/*
 * Draws the pane's spinner and tinted symbols, and sets up the live draft box and the thin rules.
 * The spinner is driven by its own timer: each tick moves a step counter and asks for a repaint,
 * and the paint code turns the counter into spoke opacities. The draft box takes the whole draft
 * on each call, keeps the end of it and scrolls there.
 */
#include "editor/ui/assistant/assistant_widgets.h"

#include "editor/ui/assistant/assistant_pane_style.h"
#include "editor/ui/editor_icons.h"
#include "core/main_thread_check.h"

#include <QPainter>
#include <QScrollBar>

namespace frambolt {

AssistantSpinner::AssistantSpinner(QWidget* parent) : QWidget(parent)
{
    setFixedSize(14, 14);
    m_timer.setInterval(100);
    // Eight steps of 100 ms make one turn in 0.8 seconds.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 8;
        update();
    });
}

void AssistantSpinner::showEvent(QShowEvent*)
{
    // The timer runs only between show and hide, so a hidden spinner causes no wakeups. The step
    // is kept, and the turn goes on from where it stopped.
    m_timer.start();
}

void AssistantSpinner::hideEvent(QHideEvent*)
{
    m_timer.stop();
}

void AssistantSpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    for (int i = 0; i < 8; ++i) {
        // The spoke just behind m_step is the brightest and the one at m_step the faintest. With
        // m_step 2, spoke 1 gives (1 - 2 + 8) % 8 = 7 and opacity 0.85, while spoke 2 gives 0 and
        // 0.15. Adding 8 keeps the remainder from going negative.
        const double opacity = 0.15 + 0.7 * (((i - m_step + 8) % 8) / 7.0);
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, float(opacity)), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.save();
        p.translate(centre);
        p.rotate(i * 45.0);
        p.drawLine(QPointF(0, -3), QPointF(0, -6));
        p.restore();
    }
}

AssistantSymbol::AssistantSymbol(QString symbol, QColor tint, QSize slot, double symbolSize,
                                 QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_tint(tint), m_size(symbolSize)
{
    setFixedSize(slot);
}

void AssistantSymbol::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF target(0, 0, m_size, m_size);
    target.moveCenter(QRectF(rect()).center());
    // A name without an icon still shows something: a filled ellipse in the same tint and size.
    if (editor_icons::hasIcon(m_symbol)) {
        editor_icons::drawIcon(p, m_symbol, target, m_tint);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(m_tint);
        p.drawEllipse(target);
    }
}

AssistantLiveDraftView::AssistantLiveDraftView(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("assistantLiveDraft"));
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(assistant_style::font(10, QFont::Medium, true));
    setMinimumHeight(84);
    setMaximumHeight(122);
    setStyleSheet(QStringLiteral("#assistantLiveDraft { background: %1; color: %2; border: 1px "
                                 "solid %3; border-radius: 10px; padding: 8px 10px; }")
                      .arg(assistant_style::css(QColor::fromRgbF(0, 0, 0, 0.18f)),
                           assistant_style::css(QColor::fromRgbF(1, 1, 1, 0.72f)),
                           assistant_style::css(QColor::fromRgbF(1, 1, 1, 0.05f))));
}

void AssistantLiveDraftView::setDraft(const QString& text)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The box shows a few lines at the end of the draft; a whole-project draft grows to
    // hundreds of kilobytes, so only its tail is laid out.
    const QString tail = text.size() > kShownCharacters ? text.right(kShownCharacters) : text;
    // An unchanged tail returns early, so it costs no new layout and leaves the scroll position
    // alone.
    if (tail == toPlainText())
        return;
    // Replacing the text moves the view to its start; the end is what is new.
    setPlainText(tail);
    // Must follow setPlainText, since the maximum depends on the new text. The bar is hidden by
    // policy but still moves the view.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QWidget* assistantRule(QWidget* parent)
{
    auto* rule = new QWidget(parent);
    rule->setFixedHeight(1);
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setStyleSheet(QStringLiteral("background: %1;")
                            .arg(assistant_style::css(QColor::fromRgbF(1, 1, 1, 0.08f))));
    return rule;
}

} // namespace frambolt
