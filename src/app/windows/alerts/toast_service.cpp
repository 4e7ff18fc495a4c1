/*
 * Shows short messages in a single frameless bubble that is created on the first show and then
 * reused. Showing sets the text and mark, sizes and places the bubble, fades it in and starts a
 * single-shot timer. The timer's end starts the fade-out, and the widget is hidden when that
 * finishes. Both directions share one animation pointer, so a new fade first stops the one before.
 */
#include "app/windows/alerts/toast_service.h"

#include "core/main_thread_check.h"
#include "platform/floating_window_stack.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace frambolt {

namespace {

constexpr int kWidth = 300;
// A longer message widens the bubble up to this, rather than losing its end; one longer
// still wraps onto more lines, the bubble growing downwards.
constexpr int kMaxWidth = 720;
constexpr int kHeight = 44;
constexpr int kLinePadding = 12; // above the first line and below the last of a wrapped one
constexpr int kScreenMargin = 22;
constexpr qreal kCornerRadius = 14;
constexpr int kFadeMs = 120;

// The bubble: its mark and the message on a dark translucent rounded rectangle.
class ToastBubble final : public QWidget {
public:
    ToastBubble()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
    {
        setObjectName(QStringLiteral("frambolt.toast.panel"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(kWidth, kHeight);
    }

    QString message;
    ToastMark mark = ToastMark::confirmation;

    // Measuring and painting both take their font from here; if they differed, the computed size
    // would no longer fit the drawn text.
    static QFont messageFont(QFont font)
    {
        font.setPointSizeF(12);
        font.setWeight(QFont::DemiBold);
        return font;
    }
    // The mark's column and the padding around the message.
    static constexpr int kChrome = 14 + 15 + 8 + 14;
    static constexpr int kTextFlags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap;
    // The bubble's size for `text`: the usual width, wider for a long message, taller for
    // one that needs more than a line at the widest.
    QSize sizeFor(const QString& text) const
    {
        const QFontMetrics metrics(messageFont(font()));
        // The 2 extra pixels keep the text rectangle slightly wider than the measured line. A text
        // 200 wide needs 253 and gets the usual 300; one 400 wide gets 453; one 700 wide would
        // need 753 and wraps instead.
        const int needed = metrics.horizontalAdvance(text) + kChrome + 2;
        if (needed <= kMaxWidth)
            return {std::max(needed, kWidth), kHeight};
        // The height of 1 << 16 is only ample room, so that the width alone decides where lines
        // break.
        const QRect wrapped =
            metrics.boundingRect(QRect(0, 0, kMaxWidth - kChrome, 1 << 16), kTextFlags, text);
        // A wrapped height of 36 gives 60, while 18 would give 42 and is raised to 44.
        return {kMaxWidth, std::max(kHeight, wrapped.height() + 2 * kLinePadding)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset keeps the 1-pixel outline, which is centred on the path, inside the
        // widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                             kCornerRadius);
        // The two translucent fills add up to about 80 % opacity.
        p.fillPath(shape, QColor(40, 40, 44, 150));
        p.fillPath(shape, QColor(0, 0, 0, 128));
        p.setPen(QPen(QColor(255, 255, 255, 38), 1));
        p.drawPath(shape);

        const QRectF circle(14, (height() - 15) / 2.0, 15, 15);
        if (mark == ToastMark::warning)
            drawWarningMark(p, circle);
        else
            drawCheckMark(p, circle);

        const QFont font = messageFont(p.font());
        p.setFont(font);
        p.setPen(QColor(255, 255, 255, 235));
        // The circle ends at 29, so the text starts at 37; at a width of 300 it is 249 wide and
        // ends at 286, leaving 14 on the right.
        const QRectF text(circle.right() + 8, 0, width() - kChrome, height());
        p.drawText(text, kTextFlags, message);
    }

private:
    // A white check mark in a green circle, 13 points.
    static void drawCheckMark(QPainter& p, const QRectF& circle)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(52, 199, 89, 242));
        p.drawEllipse(circle);
        QPen tick(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        const QPointF c = circle.center();
        p.drawPolyline(
            QPolygonF({c + QPointF(-3.5, 0.2), c + QPointF(-1, 2.8), c + QPointF(3.8, -2.6)}));
    }
    // A white exclamation mark in a circle of the recording HUD's warning orange.
    static void drawWarningMark(QPainter& p, const QRectF& circle)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(196, 98, 0, 242));
        p.drawEllipse(circle);
        const QPointF c = circle.center();
        p.setPen(QPen(Qt::white, 1.9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(0, -3.9), c + QPointF(0, 1.1));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The dot spans 2.9 to 5.1 below the centre, clear of the stroke, whose round cap ends
        // near 2.05.
        p.drawEllipse(c + QPointF(0, 4.0), 1.1, 1.1);
    }
};

} // namespace

ToastService::ToastService(QObject* parent) : QObject(parent), m_hideTimer(new QTimer(this))
{
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, &ToastService::hide);
}

// Defined here, where QWidget is a complete type, because the unique_ptr has to delete the panel.
ToastService::~ToastService() = default;

void ToastService::show(const QString& message, double duration, ToastMark mark)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_panel)
        m_panel = std::make_unique<ToastBubble>();
    // The cast holds because the panel is only ever created as a ToastBubble.
    auto* bubble = static_cast<ToastBubble*>(m_panel.get());
    bubble->message = message;
    bubble->mark = mark;
    bubble->setFixedSize(bubble->sizeFor(message));
    // Message and mark are plain fields, so a toast of the same size would not repaint by itself.
    bubble->update();
    // Must follow the resize: the right-aligned place is computed from the panel's width.
    position();

    m_hideTimer->stop();
    // A fade stopped before its end does not emit finished, so an interrupted fade-out cannot hide
    // the new toast. The stopped animation deletes itself.
    if (m_fade)
        m_fade->stop();
    // Set before showing, so the bubble does not flash at full opacity ahead of the fade.
    bubble->setWindowOpacity(0.0);
    bubble->show();
    bubble->raise();
    // The window handle is there once show() has created the native window.
    if (QWindow* handle = bubble->windowHandle())
        keepAboveOtherWindows(*handle);
    m_fade = new QPropertyAnimation(bubble, "windowOpacity", this);
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
    // The time includes the fade-in but not the fade-out: 1.6 gives 1600 ms, then 120 ms of
    // fading. A negative duration counts as 0.
    m_hideTimer->start(std::max(0, int(duration * 1000)));
}

void ToastService::hide()
{
    if (!m_panel)
        return;
    QPointer<QWidget> bubble = m_panel.get();
    if (m_fade)
        m_fade->stop();
    m_fade = new QPropertyAnimation(bubble, "windowOpacity", this);
    m_fade->setDuration(kFadeMs);
    // Starting from the current opacity avoids a jump when the duration was shorter than the
    // fade-in.
    m_fade->setStartValue(bubble->windowOpacity());
    m_fade->setEndValue(0.0);
    connect(m_fade, &QPropertyAnimation::finished, this, [this, bubble] {
        // A toast shown during the fade keeps the panel on screen.
        if (bubble && !m_hideTimer->isActive())
            bubble->hide();
    });
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ToastService::position()
{
    QRect frame(0, 0, 1440, 900);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        frame = screen->availableGeometry();
    else if (!QGuiApplication::screens().isEmpty())
        frame = QGuiApplication::screens().front()->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1. On a 1440 wide area starting at 0, a
    // 300 wide bubble lands at x = 1440 - 300 - 22 = 1118.
    m_panel->move(frame.right() + 1 - m_panel->width() - kScreenMargin,
                  frame.top() + kScreenMargin);
}

QWidget* ToastService::panel() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Null until the first toast.
    return m_panel.get();
}

QString ToastService::message() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The last message stays readable after the bubble is hidden, since the panel is kept.
    return m_panel ? static_cast<ToastBubble*>(m_panel.get())->message : QString();
}

ToastMark ToastService::mark() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_panel ? static_cast<ToastBubble*>(m_panel.get())->mark : ToastMark::confirmation;
}

bool ToastService::isShowing() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Still true during the fade-out, as the widget is hidden only at its end.
    return m_panel && m_panel->isVisible();
}

} // namespace frambolt
