/*
 * Polls the preview controller for a new picture number while the window is shown, and asks for a
 * repaint when that number differs from the one last painted. Painting fetches picture and number
 * in one call, so the two match, then stores the number for the next poll to compare with. A
 * status change brings no new number, so it requests its repaint through a signal. The mouse
 * handlers only report the distance from the press through dragged(); nothing here moves the
 * window.
 */
#include "app/windows/capture/camera_bubble_widget.h"

#include "app/windows/capture/camera_preview_controller.h"
#include "app/windows/capture/every_workspace_window.h"
#include "app/windows/capture/floating_window.h"
#include "app/windows/capture/recording_bar_rules.h"
#include "core/main_thread_check.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace frambolt {

using namespace recording_bar;

namespace {

// Mask, clip and outline all take their corners from this one shape, so they stay aligned.
QPainterPath bubbleShape(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, kCameraBubbleCornerRadius, kCameraBubbleCornerRadius);
    return path;
}

QFont pillFont(QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(weight);
    return font;
}

} // namespace

CameraBubbleWidget::CameraBubbleWidget(CameraPreviewController& controller, bool translucent,
                                       QWidget* parent)
    : QWidget(parent, floatingWindowFlags(Qt::Tool | Qt::FramelessWindowHint |
                                          Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)),
      m_controller(controller), m_translucent(translucent), m_title(QStringLiteral("Camera"))
{
    setObjectName(QStringLiteral("frambolt.recordingBar.camera"));
    setWindowTitle(QStringLiteral("Camera"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent, !translucent);
    if (translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(int(kCameraBubbleSize), int(kCameraBubbleSize));
    // Without translucency the corners are cut off by a window mask. It is built from rect(), so
    // the fixed size has to be set first.
    if (!translucent)
        setMask(QRegion(bubbleShape(rect()).toFillPolygon().toPolygon()));
    // About 66 checks a second; a check that finds the same number costs no repaint.
    m_poll.setInterval(15);
    connect(&m_poll, &QTimer::timeout, this, &CameraBubbleWidget::pollFrame);
    connect(&controller, &CameraPreviewController::statusTextChanged, this,
            qOverload<>(&QWidget::update));
}

void CameraBubbleWidget::setTitle(const QString& title)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_title != title) {
        m_title = title;
        update();
    }
}

void CameraBubbleWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    keepShownOnEveryWorkspace(*this);
    keepFloatingAbove(*this);
    m_poll.start();
}

void CameraBubbleWidget::hideEvent(QHideEvent* event)
{
    m_poll.stop();
    QWidget::hideEvent(event);
}

void CameraBubbleWidget::pollFrame()
{
    quint64 serial = 0;
    // The returned picture is dropped here, since only its number decides. Several update() calls
    // before the next paint merge into one, so pictures in between are skipped.
    m_controller.latestFrame(&serial);
    if (serial != m_shownSerial)
        update();
}

void CameraBubbleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    const QPainterPath shape = bubbleShape(box);
    painter.setClipPath(shape);
    // Black fills the bubble until a first picture is there.
    painter.fillRect(box, Qt::black);
    quint64 serial = 0;
    const QImage frame = m_controller.latestFrame(&serial);
    if (!frame.isNull()) {
        // Aspect fill: the picture covers the square and its overflow is cropped.
        QSizeF size = frame.size();
        size.scale(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center() - QPointF(size.width(), size.height()) / 2, size);
        painter.drawImage(target, frame);
        // A repaint for the title or the status draws the same number again and is not counted.
        if (serial != m_shownSerial)
            ++m_paintedFrames;
    }
    m_shownSerial = serial;

    QLinearGradient strip(0, 0, 0, 42);
    strip.setColorAt(0, QColor(0, 0, 0, 115));
    strip.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(0, 0, box.width(), 42), strip);

    // A negative y in `at` measures from the bottom edge: with y = -8, a box 240 high and a pill
    // 24 high, the top lands at 240 - 8 - 24 = 208. The pill is at most the box less 16 wide, and
    // its text 16 less again for the padding.
    const auto pill = [&](const QString& text, QFont::Weight weight, QPointF at, bool centred,
                          double radius, QColor fill, QColor ink) {
        painter.setFont(pillFont(weight));
        const QFontMetricsF metrics(painter.font());
        const double maxWidth = box.width() - 16;
        const QString shown = metrics.elidedText(text, Qt::ElideRight, maxWidth - 16);
        const QSizeF size(metrics.horizontalAdvance(shown) + 16, metrics.height() + 10);
        QRectF rect(at, size);
        if (centred)
            rect.moveLeft(box.center().x() - size.width() / 2);
        rect.moveTop(at.y() < 0 ? box.height() + at.y() - size.height() : at.y());
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Capping the radius at half the height turns the title's 100 into round ends, while the
        // status pill keeps its 8 once it is 16 or higher.
        painter.drawRoundedRect(rect, std::min(radius, size.height() / 2),
                                std::min(radius, size.height() / 2));
        painter.setPen(ink);
        painter.drawText(rect, Qt::AlignCenter, shown);
    };
    pill(m_title, QFont::DemiBold, QPointF(8, 8), false, 100, QColor(0, 0, 0, 115),
         QColor(255, 255, 255, 230));
    if (const auto& status = m_controller.statusText())
        pill(*status, QFont::Medium, QPointF(0, -8), true, 8, QColor(0, 0, 0, 140),
             QColor(255, 255, 255, 219));

    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 56), 1));
    // Half a point of inset keeps the 1-wide outline, which is centred on its path, inside the
    // widget.
    painter.drawPath(bubbleShape(box.adjusted(0.5, 0.5, -0.5, -0.5)));
}

void CameraBubbleWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Global coordinates, because positions relative to the widget would shift if the window
        // follows the pointer during the drag.
        m_pressGlobal = event->globalPosition();
        m_dragging = false;
    }
}

void CameraBubbleWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressGlobal)
        return;
    const QPointF delta = event->globalPosition() - *m_pressGlobal;
    // The threshold counts only until the drag has begun; after that, even a return close to the
    // press point is reported.
    if (!m_dragging && QLineF(QPointF(), delta).length() < kBubbleDragThreshold)
        return;
    m_dragging = true;
    emit dragged(delta, false);
}

void CameraBubbleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that never became a drag ends without a signal.
    if (m_pressGlobal && m_dragging)
        emit dragged(event->globalPosition() - *m_pressGlobal, true);
    m_pressGlobal.reset();
    m_dragging = false;
}

} // namespace frambolt
