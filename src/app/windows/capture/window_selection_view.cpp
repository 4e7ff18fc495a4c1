/*
 * Pointer moves run a hit test on the window stack, and the id and bounds it finds become the
 * hover state that painting, the button row, clicks and the Return key read. setHovered keeps the
 * buttons and the picture in line with that state. Input that settles the pick ends in one of the
 * complete overloads, which hand a window or a cancellation to the completion. The purpose decides
 * what it takes to choose: one click for a target, but a double click, a button or Return for a
 * capture.
 */
#include "app/windows/capture/window_selection_view.h"

#include "app/windows/capture/picker_beep.h"
#include "app/windows/capture/selection_action_button.h"
#include "capture/geometry/selection_action_row.h"
#include "core/main_thread_check.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace frambolt {

WindowSelectionView::WindowSelectionView(QScreen* screen, WindowSelectionPurpose purpose,
                                         std::shared_ptr<WindowStackProvider> stack,
                                         QSet<std::int32_t> excludingPIDs, Completion completion)
    : PickerOverlay(screen), m_purpose(purpose), m_stack(std::move(stack)),
      m_excludingPIDs(std::move(excludingPIDs)), m_completion(std::move(completion)),
      m_captureButton(new SelectionActionButton(this)),
      m_recordButton(new SelectionActionButton(this)),
      m_cancelButton(new SelectionActionButton(this))
{
    setCursor(Qt::ArrowCursor);
    setWindowTitle(QStringLiteral("Frambolt window selection"));
    SelectionActionButton::configureCapture(*m_captureButton, 0.48);
    SelectionActionButton::configureRecord(*m_recordButton);
    SelectionActionButton::configureCancel(*m_cancelButton, 0.48);
    connect(m_captureButton, &QAbstractButton::clicked, this,
            [this] { chooseHovered(CaptureOutputKind::image); });
    connect(m_recordButton, &QAbstractButton::clicked, this,
            [this] { chooseHovered(CaptureOutputKind::video); });
    connect(m_cancelButton, &QAbstractButton::clicked, this,
            [this] { complete(std::unexpected(PickerError::windowCancelled())); });
    // Nothing is hovered yet, so this first call hides all three buttons.
    updateActionButtons();
}

void WindowSelectionView::complete(Result result)
{
    // Calling an empty std::function throws, so a view built without a completion drops its result
    // here.
    if (m_completion)
        m_completion(std::move(result));
}

void WindowSelectionView::complete(std::uint32_t id, CaptureOutputKind kind)
{
    // A target pick reports the id alone and drops the kind; a capture action passes on both.
    if (m_purpose == WindowSelectionPurpose::target)
        complete(Result(WindowSelectionServiceResult(id)));
    else
        complete(Result(WindowSelectionServiceResult(WindowCaptureSelectionResult{id, kind})));
}

void WindowSelectionView::chooseHovered(CaptureOutputKind kind)
{
    if (!m_hoveredWindowID) {
        picker_beep::beep();
        return;
    }
    complete(*m_hoveredWindowID, kind);
}

std::optional<SelectableWindow> WindowSelectionView::hitTest(QPoint globalPoint)
{
    // Counted before the stack check, so a view without a stack still counts its hit tests while
    // finding nothing.
    ++m_hitTests;
    if (!m_stack)
        return std::nullopt;
    return selectableWindow(*m_stack, globalPoint, std::uint32_t(winId()), m_excludingPIDs);
}

void WindowSelectionView::setHovered(const std::optional<SelectableWindow>& window)
{
    const std::optional<std::uint32_t> id = window ? std::optional(window->id) : std::nullopt;
    const std::optional<QRect> bounds = window ? std::optional(window->bounds) : std::nullopt;
    // Both are compared: a window that keeps its id but has moved or been resized still needs its
    // frame and buttons moved, while a pointer moving inside one unchanged window costs no
    // repaint.
    if (id == m_hoveredWindowID && bounds == m_hoveredWindowBounds)
        return;
    m_hoveredWindowID = id;
    m_hoveredWindowBounds = bounds;
    updateActionButtons();
    update();
}

void WindowSelectionView::updateHover(QPoint globalPoint)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    setHovered(hitTest(globalPoint));
}

QRectF WindowSelectionView::upRectOfRoot(const QRect& rootRect) const
{
    // Root coordinates span the screens, so this screen's origin comes off first. With an origin
    // of (1920, 0), a window at root x 2000 lands at x 80. Without a screen the origin stays (0,
    // 0).
    const QPoint origin = overlayScreen() ? overlayScreen()->geometry().topLeft() : QPoint();
    return downRect(QRectF(rootRect.translated(-origin))); // the flip is its own inverse
}

QRectF WindowSelectionView::actionControlsHitRect() const
{
    // An empty rectangle contains no point, so with no row on show the mouse handlers treat every
    // position as outside the buttons.
    if (m_purpose != WindowSelectionPurpose::captureAction || m_captureButton->isHidden() ||
        !m_hoveredWindowBounds)
        return {};
    return windowActionRow(upRectOfRoot(*m_hoveredWindowBounds), upBounds()).hitRect();
}

void WindowSelectionView::updateActionButtons()
{
    const bool shown = m_purpose == WindowSelectionPurpose::captureAction && m_hoveredWindowBounds;
    if (shown) {
        const ActionRowFrames row =
            windowActionRow(upRectOfRoot(*m_hoveredWindowBounds), upBounds());
        // The row is laid out in up coordinates, while setGeometry wants whole widget pixels
        // counted from the top, hence the flip and the rounding.
        m_captureButton->setGeometry(downRect(row.capture).toRect());
        m_recordButton->setGeometry(downRect(row.record).toRect());
        m_cancelButton->setGeometry(downRect(row.cancel).toRect());
    }
    m_captureButton->setVisible(shown);
    m_recordButton->setVisible(shown);
    m_cancelButton->setVisible(shown);
}

void WindowSelectionView::mouseMoveEvent(QMouseEvent* event)
{
    // The pointer may travel to the buttons without losing the window under them.
    if (actionControlsHitRect().contains(upPoint(event->position())))
        return;
    updateHover(event->globalPosition().toPoint());
}

void WindowSelectionView::mousePressEvent(QMouseEvent*)
{
    m_clickCount = 1;
}

void WindowSelectionView::mouseDoubleClickEvent(QMouseEvent*)
{
    // Qt sends this in place of the second press, so a double click runs press (1), release,
    // double click (2), release, and the last release reads 2. QWidget's own handler calls
    // mousePressEvent, which would count 1.
    m_clickCount = 2;
}

void WindowSelectionView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int clicks = m_clickCount;
    // Cleared before the return below, so a release over the button row leaves no count behind for
    // a later one.
    m_clickCount = 0;
    if (actionControlsHitRect().contains(upPoint(event->position())))
        return;
    const QPoint global = event->globalPosition().toPoint();
    const CaptureOutputKind kind = event->modifiers() & Qt::ShiftModifier
                                       ? CaptureOutputKind::video
                                       : CaptureOutputKind::image;
    if (m_purpose == WindowSelectionPurpose::target) {
        // The hovered window is taken as it stands; the release point is tested only when nothing
        // is hovered, for instance before the pointer has moved.
        if (m_hoveredWindowID) {
            complete(*m_hoveredWindowID, kind);
            return;
        }
        if (const auto found = hitTest(global))
            complete(found->id, kind);
        else
            picker_beep::beep();
        return;
    }
    if (m_hoveredWindowID) {
        // The first release of a double click also gets here, with a count of 1, and beeps; the
        // second brings 2 and completes.
        if (clicks == 2)
            complete(*m_hoveredWindowID, kind);
        else
            picker_beep::beep();
        return;
    }
    const auto found = hitTest(global);
    if (!found) {
        picker_beep::beep();
        return;
    }
    if (clicks == 2) {
        m_hoveredWindowID = found->id;
        complete(found->id, kind);
        return;
    }
    // A single click only retargets.
    setHovered(found);
    picker_beep::beep();
}

void WindowSelectionView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        complete(std::unexpected(PickerError::windowCancelled()));
        return;
    }
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // In a target pick, or with nothing hovered, Return goes on to the base class.
    if (isReturn && m_hoveredWindowID && m_purpose == WindowSelectionPurpose::captureAction) {
        complete(*m_hoveredWindowID, event->modifiers() & Qt::ShiftModifier
                                         ? CaptureOutputKind::video
                                         : CaptureOutputKind::image);
        return;
    }
    PickerOverlay::keyPressEvent(event);
}

void WindowSelectionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF hovered = m_hoveredWindowBounds ? upRectOfRoot(*m_hoveredWindowBounds) : QRectF();
    paintFrozenScreen(painter, 0.12, hovered);
    if (m_hoveredWindowBounds) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.9f), 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide is centred on the edge, so 1 falls outside the window's bounds and 1
        // inside.
        painter.drawRect(downRect(hovered));
    }
}

} // namespace frambolt
