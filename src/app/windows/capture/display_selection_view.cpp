/*
 * Paints the display picker over a frozen screen and turns a button, a key or a double-click into
 * one result for the completion. Each choice goes through choose(), and cancelling sends an error
 * the same way; the view does not close itself but leaves that to whoever receives the result.
 * Layout is computed in y-up coordinates by displayActionRow() and flipped with downRect(), both
 * when the buttons are placed and when the size label is painted, so the two stay aligned.
 */
#include "app/windows/capture/display_selection_view.h"

#include "app/windows/capture/capture_screen_space.h"
#include "app/windows/capture/selection_action_button.h"
#include "capture/geometry/region_selection_geometry.h"
#include "capture/geometry/selection_action_row.h"
#include "capture/hud/recording_hud_layout.h"
#include "platform/desktop_session.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace frambolt {
namespace {

QFont mediumFont(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

DisplaySelectionView::DisplaySelectionView(QScreen* screen, std::uint32_t displayID,
                                           Completion completion, const QImage& backdrop)
    : PickerOverlay(screen, nullptr, backdrop), m_displayID(displayID),
      m_completion(std::move(completion)), m_captureButton(new SelectionActionButton(this)),
      m_recordButton(new SelectionActionButton(this)),
      m_cancelButton(new SelectionActionButton(this))
{
    setCursor(Qt::ArrowCursor);
    setWindowTitle(QStringLiteral("Frambolt display selection"));
    SelectionActionButton::configureCapture(*m_captureButton, 0.46);
    SelectionActionButton::configureRecord(*m_recordButton);
    SelectionActionButton::configureCancel(*m_cancelButton, 0.46);
    // Capture asks for a still image and record for a video; the display ID is the same for both.
    connect(m_captureButton, &QAbstractButton::clicked, this,
            [this] { choose(CaptureOutputKind::image); });
    connect(m_recordButton, &QAbstractButton::clicked, this,
            [this] { choose(CaptureOutputKind::video); });
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] {
        if (m_completion)
            m_completion(std::unexpected(PickerError::displayCancelled()));
    });
}

QString DisplaySelectionView::stopNote(std::size_t screens, bool globalStopKey)
{
    // The count includes the display being picked, so 3 screens leave 2 others. A count of 0 stays
    // 0, as subtracting from an unsigned zero would wrap to a huge number.
    const std::size_t others = screens > 0 ? screens - 1 : 0;
    // The other screens are tested first: a strip shown there needs no note. The second test adds
    // the stop key, and so finds the strip that lies over this display itself.
    if (displayRecordingShowsStopStrip(others))
        return {};
    if (displayRecordingShowsStopStrip(others, globalStopKey))
        return QStringLiteral("The stop button stays at the top of this display while it "
                              "records, and is recorded with it.");
    return QStringLiteral("A recording of this display shows no stop button: press Esc to stop "
                          "it.");
}

QString DisplaySelectionView::sizeText() const
{
    // The screen pointer turns null if the screen is unplugged while the picker is open; the label
    // then falls back to the overlay's own size in points.
    const QScreen* shown = overlayScreen();
    return region_selection::sizeText(shown ? QSizeF(capture_screen_space::screenPixelSize(shown))
                                            : upBounds().size());
}

void DisplaySelectionView::choose(CaptureOutputKind kind)
{
    // The completion is not cleared here, so a second click before the view is deleted calls it
    // again; the receiver has to ignore repeats, as DisplaySelectionService::finish() does.
    if (m_completion)
        m_completion(DisplayCaptureSelectionResult{m_displayID, kind});
}

void DisplaySelectionView::resizeEvent(QResizeEvent* event)
{
    PickerOverlay::resizeEvent(event);
    // The frames depend on the overlay's size, and the flip on its height, so the buttons are
    // placed anew at each resize.
    const ActionRowFrames row = displayActionRow(upBounds().size());
    m_captureButton->setGeometry(downRect(row.capture).toRect());
    m_recordButton->setGeometry(downRect(row.record).toRect());
    m_cancelButton->setGeometry(downRect(row.cancel).toRect());
}

void DisplaySelectionView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_completion)
            m_completion(std::unexpected(PickerError::displayCancelled()));
        // Escape and Return end here and are not passed on to the base class.
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return or the keypad's Enter gives an image, and with Shift held a video.
        choose(event->modifiers() & Qt::ShiftModifier ? CaptureOutputKind::video
                                                      : CaptureOutputKind::image);
        return;
    }
    PickerOverlay::keyPressEvent(event);
}

void DisplaySelectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    choose(event->modifiers() & Qt::ShiftModifier ? CaptureOutputKind::video
                                                  : CaptureOutputKind::image);
}

void DisplaySelectionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // No clear area is passed, so the whole screen is dimmed.
    paintFrozenScreen(painter, 0.24);

    QPen dashed(QColor::fromRgbF(1, 1, 1, 0.95f), 1.5);
    // Qt counts dashes in pen widths, so dividing by the width of 1.5 gives dashes of 6 and gaps
    // of 4.
    dashed.setDashPattern({6 / 1.5, 4 / 1.5});
    painter.setPen(dashed);
    // The pen reaches 0.75 to each side of its path, so an inset of 1.5 keeps the whole border
    // inside the window.
    painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));

    const QString hud =
        QStringLiteral("Display \u2022 Choose Capture or Record \u2022 Esc to cancel");
    const QFont hudFont = mediumFont(13);
    const QFontMetricsF hudMetrics(hudFont);
    const double hudWidth = hudMetrics.horizontalAdvance(hud);
    painter.setFont(hudFont);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.94f));
    painter.drawText(QRectF((width() - hudWidth) / 2, 18, hudWidth, hudMetrics.height()),
                     Qt::AlignCenter, hud);
    // Only an X11 session counts as having a global stop key.
    const QString note = stopNote(std::size_t(QGuiApplication::screens().size()),
                                  desktopSessionKind() == DesktopSessionKind::x11);
    if (!note.isEmpty()) {
        const QFont noteFont = mediumFont(12);
        const QFontMetricsF noteMetrics(noteFont);
        const double noteWidth = noteMetrics.horizontalAdvance(note);
        painter.setFont(noteFont);
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.8f));
        painter.drawText(QRectF((width() - noteWidth) / 2, 18 + hudMetrics.height() + 6, noteWidth,
                                noteMetrics.height()),
                         Qt::AlignCenter, note);
    }

    // The size label 8 above the buttons, centred.
    const QString size = sizeText();
    const QFont sizeFont = mediumFont(11);
    const QFontMetricsF sizeMetrics(sizeFont);
    const double textWidth = sizeMetrics.horizontalAdvance(size);
    const double textHeight = sizeMetrics.height();
    const ActionRowFrames row = displayActionRow(upBounds().size());
    // In y-up space bottom() is the row's upper edge on screen, so adding 8 moves the label up.
    // The pill is the text plus 8 at each side and 2 above and below: a text 84 wide on a 1920
    // wide overlay gives a pill of 100 starting at 910. The minimum of 16 keeps it from running
    // off the left edge.
    const QRectF pill(std::max((width() - textWidth - 16) / 2, 16.0), row.capture.bottom() + 8,
                      textWidth + 16, textHeight + 4);
    const QRectF pillDown = downRect(pill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.38f));
    painter.drawRoundedRect(pillDown, 6, 6);
    painter.setFont(sizeFont);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.96f));
    painter.drawText(pillDown.adjusted(8, 2, -8, -2), Qt::AlignCenter, size);
}

} // namespace frambolt
