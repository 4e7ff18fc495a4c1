/*
 * Lets the user draw, move, resize and confirm a rectangle on one screen. m_selectionRect, local
 * to the screen and y-up, is the central state: button and badge frames are worked out from it,
 * and painting flips them into widget coordinates. A press chooses a drag mode, moves recompute
 * the rectangle from where the drag began, and the release ends the mode. Buttons, keys and double
 * clicks lead to completeCapture() or cancel(), which report through m_completion. After a change
 * to the rectangle, layoutButtons() and update() are both needed, because the buttons are child
 * widgets that painting does not move.
 */
#include "app/windows/capture/region_selection_view.h"

#include "app/windows/capture/capture_output_shortcut.h"
#include "app/windows/capture/capture_screen_space.h"
#include "app/windows/capture/picker_beep.h"
#include "app/windows/capture/selection_action_button.h"

#include "core/main_thread_check.h"
#include "editor/ui/editor_palette.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace frambolt {

using namespace region_selection;

namespace {

// setPixelSize() takes whole numbers, so the size is rounded: 11.5 gives 12.
QFont systemFont(double size, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(int(std::lround(size)));
    font.setWeight(weight);
    return font;
}

double textWidth(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Qt reports the main key as Key_Return and the one on the keypad as Key_Enter.
bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// All three buttons are created whatever the purpose, as children that this widget deletes;
// layoutButtons() decides which of them show.
RegionSelectionView::RegionSelectionView(
    QScreen* screen, RegionSelectionPurpose purpose, AspectRatioPreset ratioPreset,
    std::optional<QRectF> initialSelectionOnScreen,
    std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested,
    const SettingsStore* shortcuts, Completion completion, const QImage& backdrop)
    : PickerOverlay(screen, nullptr, backdrop), m_purpose(purpose), m_ratioPreset(ratioPreset),
      m_onCaptureOutputSwitchRequested(std::move(onCaptureOutputSwitchRequested)),
      m_shortcuts(shortcuts), m_completion(std::move(completion)),
      m_startButton(new SelectionActionButton(this)),
      m_captureButton(new SelectionActionButton(this)),
      m_recordButton(new SelectionActionButton(this))
{
    setCursor(Qt::CrossCursor);
    setWindowTitle(QStringLiteral("Frambolt region selection"));

    m_startButton->setText(QStringLiteral("START"));
    m_startButton->setIconName(QStringLiteral("play.fill"));
    m_startButton->setSelectionBackgroundColor(QColor::fromRgbF(1.0f, 0.23f, 0.19f, 0.9f));
    SelectionActionButton::configureCapture(*m_captureButton, 0.46);
    SelectionActionButton::configureRecord(*m_recordButton);
    connect(m_startButton, &QAbstractButton::clicked, this, [this] { handleStartButtonPressed(); });
    connect(m_captureButton, &QAbstractButton::clicked, this,
            [this] { completeCapture(CaptureOutputKind::image); });
    connect(m_recordButton, &QAbstractButton::clicked, this, [this] {
        if (m_purpose == RegionSelectionPurpose::captureAction)
            completeCapture(CaptureOutputKind::video);
    });

    // The initial selection: the last region on this screen, brought to the ratio, or the
    // default one.
    const QSizeF bounds = upBounds().size();
    // Subtracting the frame's origin takes the region from screen space to local coordinates. It
    // is clamped first, so the ratio is applied to a rectangle that already lies within the
    // bounds.
    if (initialSelectionOnScreen) {
        const QRectF frame = capture_screen_space::screenFrame(screen);
        const QRectF local = standardized(*initialSelectionOnScreen).translated(-frame.topLeft());
        m_selectionRect =
            adjustedSelectionRect(clampRectToBounds(local, bounds, 0, 0), bounds, ratio());
    }
    // Catches both a missing initial selection and one that came out too small after clamping and
    // the ratio.
    if (m_selectionRect.width() < minimumAcceptedSide ||
        m_selectionRect.height() < minimumAcceptedSide)
        m_selectionRect = defaultSelectionRect(bounds, ratio());
    layoutButtons();
}

RegionSelectionView::~RegionSelectionView() = default;

std::optional<double> RegionSelectionView::ratio() const
{
    return aspectRatio(m_ratioPreset);
}

// Measures the button as it reads at this moment, so the width changes once the title becomes
// RECORDING and the icon is gone; the layout has to be redone after such a change.
double RegionSelectionView::resolvedStartButtonWidth() const
{
    const QString title = m_startButton->text();
    return startButtonWidth(
        textWidth(title, m_startButton->font()),
        m_startButton->iconName().isEmpty() ? 0 : m_startButton->measuredIconSize().width(),
        !title.isEmpty(), 26);
}

// Worked out afresh on each call, so painting, hit tests and button placement agree on the same
// frames. The font must stay the 11 pixel Medium that paintEvent() uses for badges, or the texts
// no longer fit their frames. Outside recording the start button counts with width 0.
BadgeFrameSet RegionSelectionView::badgeFrames() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QFont font = systemFont(11, QFont::Medium);
    return region_selection::badgeFrames(
        upBounds().size(), m_selectionRect, m_purpose,
        textWidth(ratioBadgeText(m_ratioPreset), font),
        textWidth(sizeText(m_selectionRect.size()), font),
        m_purpose == RegionSelectionPurpose::recording ? resolvedStartButtonWidth() : 0);
}

void RegionSelectionView::layoutButtons()
{
    const BadgeFrameSet frames = badgeFrames();
    // A button whose frame is too small is hidden rather than squeezed: the start button shows at
    // 40 × 16 but not at 39 × 16 or 40 × 15. The keys still confirm the selection while its button
    // is hidden.
    auto place = [this](SelectionActionButton* button, const QRectF& frame, bool shown,
                        double minWidth) {
        const bool visible = shown && frame.width() >= minWidth && frame.height() >= 16;
        if (visible)
            button->setGeometry(downRect(frame).toRect());
        button->setVisible(visible);
    };
    place(m_startButton, frames.startButtonFrame, m_purpose == RegionSelectionPurpose::recording,
          40);
    place(m_captureButton, frames.captureButtonFrame,
          m_purpose == RegionSelectionPurpose::captureAction, 56);
    place(m_recordButton, frames.recordButtonFrame,
          m_purpose == RegionSelectionPurpose::captureAction, 50);
}

// The frames depend on upBounds(), so the buttons are placed again once the base class has handled
// the new size.
void RegionSelectionView::resizeEvent(QResizeEvent* event)
{
    PickerOverlay::resizeEvent(event);
    layoutButtons();
}

// Only reports the cancellation; closing the view is left to whoever receives it, as
// RegionSelectionService::finish() does.
void RegionSelectionView::cancel()
{
    if (m_completion)
        m_completion(std::unexpected(PickerError::regionCancelled()));
}

// A selection under the minimum beeps and keeps the picker open. For recordings and screenshots
// the keys and double clicks pass no output kind, since the purpose already implies it.
void RegionSelectionView::completeCapture(std::optional<CaptureOutputKind> outputKind)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_selectionRect.width() < minimumAcceptedSide ||
        m_selectionRect.height() < minimumAcceptedSide) {
        picker_beep::beep();
        return;
    }
    // Without a screen there is no origin to turn the local rectangle into screen space, so the
    // selection ends as cancelled.
    if (!overlayScreen()) {
        cancel();
        return;
    }
    // The reverse of the constructor's step: a local (100, 50) on a screen frame starting at
    // (1920, 0) is reported as (2020, 50).
    const QRectF frame = capture_screen_space::screenFrame(overlayScreen());
    RegionSelectionResult result{m_selectionRect.translated(frame.topLeft()), m_ratioPreset,
                                 outputKind};
    if (m_completion)
        m_completion(result);
}

void RegionSelectionView::handleStartButtonPressed()
{
    if (m_purpose != RegionSelectionPurpose::recording)
        return;
    // completeCapture() makes the same check, but by then the title would already have changed.
    if (m_selectionRect.width() < minimumAcceptedSide ||
        m_selectionRect.height() < minimumAcceptedSide) {
        // Refused: the button keeps reading START, so it does not claim a recording.
        picker_beep::beep();
        return;
    }
    m_startButton->setText(QStringLiteral("RECORDING"));
    m_startButton->setIconName(QString());
    layoutButtons();
    completeCapture(std::nullopt);
}

void RegionSelectionView::selectRatioPreset(AspectRatioPreset preset)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Set before the adjustment, because ratio() reads it.
    m_ratioPreset = preset;
    m_selectionRect = adjustedSelectionRect(m_selectionRect, upBounds().size(), ratio());
    layoutButtons();
    update();
}

void RegionSelectionView::showRatioPresetMenu()
{
    // The pointer is cleared when the menu hides, so a non-null one means that a menu is already
    // open.
    if (m_ratioMenu)
        return;
    m_ratioMenu = new QMenu(QStringLiteral("Aspect Ratio"), this);
    // The menu deletes itself on closing, which is why aboutToHide must clear m_ratioMenu.
    m_ratioMenu->setAttribute(Qt::WA_DeleteOnClose);
    for (AspectRatioPreset preset : allAspectRatioPresets) {
        QAction* item = m_ratioMenu->addAction(rawValue(preset));
        item->setCheckable(true);
        item->setChecked(preset == m_ratioPreset);
        // The preset travels as its raw text and is parsed back on the click; a text that names no
        // preset changes nothing.
        item->setData(rawValue(preset));
        connect(item, &QAction::triggered, this, [this, item] {
            if (const auto preset = aspectRatioPresetFromRawValue(item->data().toString()))
                selectRatioPreset(*preset);
        });
    }
    // The grabs are taken back through a zero timer, once control is back in the event loop,
    // because the menu is still closing while this signal runs. With `this` as context the call is
    // dropped if the view is destroyed first.
    connect(m_ratioMenu, &QMenu::aboutToHide, this, [this] {
        m_ratioMenu = nullptr;
        // The menu took the grabs while it was open.
        QTimer::singleShot(0, this, [this] { regrab(); });
    });
    // In y-up coordinates bottom() is the edge that is higher on the screen, so the point lies 6
    // above the label. In a view 800 high, a hit rectangle from 100 to 120 gives 126 up, which is
    // 674 down, while the label's upper edge is at 680.
    const QPointF topLeft(m_ratioLabelHitRect.left(), m_ratioLabelHitRect.bottom() + 6);
    m_ratioMenu->popup(mapToGlobal(downRect(QRectF(topLeft, QSizeF(0, 0))).topLeft().toPoint()));
}

// Runs on each mouse move, so it asks for a repaint only if one of the three hover states has
// changed.
void RegionSelectionView::updateHoveredCorner(QPointF p)
{
    const BadgeFrameSet frames = badgeFrames();
    const auto handle = handleAt(m_selectionRect, p);
    const bool cancelHovered = frames.cancelButtonFrame.contains(p);
    const bool ratioHovered = ratioHitRect(frames.ratioBadgeFrame).contains(p);
    if (handle == m_hoveredHandle && cancelHovered == m_isCancelButtonHovered &&
        ratioHovered == m_isRatioDropdownHovered)
        return;
    m_hoveredHandle = handle;
    m_isCancelButtonHovered = cancelHovered;
    m_isRatioDropdownHovered = ratioHovered;
    update();
}

// The order of the tests sets the priority. The cancel control and the ratio badge come first, so
// they still work where they overlap the selection; a double click inside the selection then
// confirms it, even on a handle. What remains starts a drag.
void RegionSelectionView::press(QPointF p, bool doubleClick, Qt::KeyboardModifiers modifiers)
{
    updateHoveredCorner(p);
    const BadgeFrameSet frames = badgeFrames();
    if (frames.cancelButtonFrame.contains(p)) {
        cancel();
        return;
    }
    if (ratioHitRect(frames.ratioBadgeFrame).contains(p)) {
        m_ratioLabelHitRect = ratioHitRect(frames.ratioBadgeFrame);
        showRatioPresetMenu();
        return;
    }
    if (doubleClick && m_selectionRect.contains(p)) {
        if (m_purpose == RegionSelectionPurpose::captureAction)
            completeCapture(modifiers & Qt::ShiftModifier ? CaptureOutputKind::video
                                                          : CaptureOutputKind::image);
        else
            completeCapture(std::nullopt);
        return;
    }
    // Handles are tested before the selection itself, since they sit on its edge and would
    // otherwise start a move.
    if (const auto handle = handleAt(m_selectionRect, p)) {
        m_dragMode = DragMode{DragMode::Kind::resize, *handle, m_selectionRect, p};
    } else if (m_selectionRect.adjusted(-2, -2, 2, 2).contains(p)) {
        // The area for moving reaches 2 beyond the selection, so a press on the frame line moves
        // it instead of starting a new one.
        m_dragMode = DragMode{DragMode::Kind::move, {}, m_selectionRect, p};
    } else {
        m_dragMode = DragMode{DragMode::Kind::create, {}, {}, p};
        // The old selection is gone from the press on. A click without a drag leaves an empty
        // rectangle, which completeCapture() refuses.
        m_selectionRect = QRectF(p, QSizeF(0, 0));
        layoutButtons();
    }
    update();
}

void RegionSelectionView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        press(upPoint(event->position()), false, event->modifiers());
}

// Qt delivers the second press of a double click here instead of to mousePressEvent(), so outside
// the selection it has to start a drag like a normal press.
void RegionSelectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        press(upPoint(event->position()), true, event->modifiers());
}

void RegionSelectionView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = upPoint(event->position());
    updateHoveredCorner(p);
    if (!m_dragMode || !(event->buttons() & Qt::LeftButton))
        return;
    const QSizeF bounds = upBounds().size();
    // Each move starts again from the rectangle and point saved at the press, not from the
    // previous move. A pointer that went from 100 to 150 means an offset of 50 however many events
    // came between, and limits met on the way do not add up.
    const DragMode& drag = *m_dragMode;
    switch (drag.kind) {
    case DragMode::Kind::create:
        m_selectionRect = createRect(drag.startPoint, p, ratio(), bounds);
        break;
    case DragMode::Kind::move:
        m_selectionRect = movedSelection(drag.originRect, drag.startPoint, p, bounds);
        break;
    case DragMode::Kind::resize:
        // The modifiers are read from each move event, so pressing or releasing Shift or Alt takes
        // effect in the middle of a drag.
        m_selectionRect = resizedSelection(drag.originRect, drag.handle, drag.startPoint, p,
                                           ratio(), event->modifiers() & Qt::ShiftModifier,
                                           event->modifiers() & Qt::AltModifier, bounds);
        break;
    }
    layoutButtons();
    update();
}

// Letting go ends the drag but does not confirm the selection, which can still be adjusted.
void RegionSelectionView::mouseReleaseEvent(QMouseEvent* event)
{
    updateHoveredCorner(upPoint(event->position()));
    m_dragMode.reset();
}

void RegionSelectionView::leaveEvent(QEvent* event)
{
    // No more moves arrive once the pointer has left, so a highlight would otherwise stay on.
    if (m_hoveredHandle || m_isCancelButtonHovered || m_isRatioDropdownHovered) {
        m_hoveredHandle.reset();
        m_isCancelButtonHovered = false;
        m_isRatioDropdownHovered = false;
        update();
    }
    PickerOverlay::leaveEvent(event);
}

void RegionSelectionView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    // Comes before Return and Space, so a shortcut set to one of those keys wins. The capture
    // action skips it, as it offers both kinds itself.
    if (m_purpose != RegionSelectionPurpose::captureAction && m_shortcuts) {
        if (const auto kind = captureOutputKindShortcutMatch(*m_shortcuts, *event)) {
            const CaptureOutputKind own = m_purpose == RegionSelectionPurpose::screenshot
                                              ? CaptureOutputKind::image
                                              : CaptureOutputKind::video;
            // For a screenshot, the video shortcut asks for the switch, while the image shortcut
            // is swallowed without effect.
            if (*kind != own && m_onCaptureOutputSwitchRequested)
                m_onCaptureOutputSwitchRequested(*kind);
            return;
        }
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (isReturn(event->key())) {
        if (m_purpose == RegionSelectionPurpose::captureAction)
            completeCapture(shift ? CaptureOutputKind::video : CaptureOutputKind::image);
        else
            completeCapture(std::nullopt);
        return;
    }
    // Unlike Return, Space ignores Shift: in the capture action it takes an image either way.
    if (event->key() == Qt::Key_Space) {
        completeCapture(m_purpose == RegionSelectionPurpose::captureAction
                            ? std::optional(CaptureOutputKind::image)
                            : std::nullopt);
        return;
    }
    PickerOverlay::keyPressEvent(event);
}

void RegionSelectionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFrozenScreen(painter, 0.34, m_selectionRect);

    // Frame and handles.
    const QRectF frame = downRect(m_selectionRect);
    QPen dashed(editor_palette::white(0.95), 1.5);
    dashed.setDashPattern({6 / 1.5, 4 / 1.5});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    const auto handles = handleRects(m_selectionRect);
    // handles and allResizeHandles are read with the same index, so their orders must match. With
    // no hovered handle the comparison is false for all of them.
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const bool hovered = m_hoveredHandle == allResizeHandles[i];
        // A hovered handle grows by 2 on each side, so one 10 wide is drawn 14 wide; the area that
        // handleAt() tests is not affected.
        const QRectF r = downRect(hovered ? handles[i].adjusted(-2, -2, 2, 2) : handles[i]);
        painter.setPen(QPen(editor_palette::white(0.95), hovered ? 2 : 1.5));
        painter.setBrush(hovered ? QBrush(editor_palette::white(0.34)) : QBrush(Qt::NoBrush));
        painter.drawEllipse(r);
    }

    const BadgeFrameSet frames = badgeFrames();
    // Cancel control.
    const QRectF cancelRect = downRect(frames.cancelButtonFrame);
    painter.setPen(QPen(editor_palette::white(m_isCancelButtonHovered ? 0.20 : 0.12), 1));
    painter.setBrush(editor_palette::black(m_isCancelButtonHovered ? 0.58 : 0.48));
    painter.drawRoundedRect(cancelRect, 8, 8);
    // Each arm reaches 22% of the shorter side from the centre: a 26 × 26 control gives 5.72 each
    // way, a cross about 11.4 wide.
    const double reach = 0.22 * std::min(cancelRect.width(), cancelRect.height());
    const QPointF c = cancelRect.center();
    QPen cross(editor_palette::white(0.96), 2.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(cross);
    painter.drawLine(c + QPointF(-reach, -reach), c + QPointF(reach, reach));
    painter.drawLine(c + QPointF(-reach, reach), c + QPointF(reach, -reach));

    // Instruction line, 18 below the top.
    const QFont hudFont = systemFont(13, QFont::Medium);
    const QString hud = instructionText(m_ratioPreset, m_purpose);
    const QFontMetricsF hudMetrics(hudFont);
    // Measured first, so that the text rectangle can be centred across the widget.
    const QSizeF hudSize(hudMetrics.horizontalAdvance(hud), hudMetrics.height());
    painter.setFont(hudFont);
    painter.setPen(editor_palette::white(0.94));
    painter.drawText(QRectF((width() - hudSize.width()) / 2, 18, hudSize.width(), hudSize.height()),
                     Qt::AlignCenter, hud);

    // Badges.
    m_ratioLabelHitRect = ratioHitRect(frames.ratioBadgeFrame);
    const QFont badgeFont = systemFont(11, QFont::Medium);
    painter.setFont(badgeFont);
    painter.setPen(Qt::NoPen);
    // The pen set for the text outlasts the call, so each badge clears it before filling;
    // otherwise the next one would get a white outline.
    auto badge = [&](const QRectF& upFrame, const QString& text, double alpha) {
        const QRectF r = downRect(upFrame);
        painter.setPen(Qt::NoPen);
        painter.setBrush(editor_palette::black(alpha));
        painter.drawRoundedRect(r, 8, 8);
        painter.setPen(editor_palette::white(0.96));
        painter.drawText(r.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    badge(frames.ratioBadgeFrame, ratioBadgeText(m_ratioPreset),
          m_isRatioDropdownHovered ? 0.52 : 0.42);
    badge(frames.sizeBadgeFrame, sizeText(m_selectionRect.size()), 0.38);
}

} // namespace frambolt
