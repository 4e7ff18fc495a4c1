/*
 * Places the display of a running recording on the screens and owns its panels. show() drops the
 * old panels, finds the target screen, has the layout built and placed, then opens the frame
 * overlay and the control strip, either of which can be left out. State changes pass through
 * publish(), which brings the strip up to date and then emits stateChanged. A notice takes its
 * place from the strip and so needs one to exist.
 */
#include "app/windows/capture/recording_selection_hud_service.h"

#include "app/windows/capture/capture_screen_space.h"
#include "app/windows/capture/floating_window.h"
#include "app/windows/capture/picker_overlay.h"
#include "app/windows/capture/recording_hud_controls.h"
#include "app/windows/capture/recording_hud_overlay.h"
#include "capture/x11/x11_window_stack.h"
#include "core/main_thread_check.h"
#include "platform/desktop_session.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <vector>

namespace frambolt {
namespace {

// Opens a window stack for each call. If that fails the answer is no, which leads to the shaped
// overlay without dimming.
bool askServerForCompositingManager()
{
    auto stack = X11WindowStack::open();
    return stack && (*stack)->hasCompositingManager();
}

double badgeTextWidth(const QString& text)
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace

// An empty function is replaced here, so show() can call m_hasCompositingManager without a test.
// m_globalStopKey is read only in show(), so a later setGlobalStopKey() counts from the next
// show().
RecordingSelectionHUDService::RecordingSelectionHUDService(
    std::function<bool()> hasCompositingManager, QObject* parent)
    : QObject(parent),
      m_hasCompositingManager(hasCompositingManager
                                  ? std::move(hasCompositingManager)
                                  : std::function<bool()>(askServerForCompositingManager)),
      m_globalStopKey(desktopSessionKind() == DesktopSessionKind::x11)
{
}

RecordingSelectionHUDService::~RecordingSelectionHUDService()
{
    dismiss();
}

// The centre alone decides, so a rectangle across two screens belongs to the one that holds its
// middle. The result is null when there is no screen at all, which show() checks.
QScreen* RecordingSelectionHUDService::screen(const QRectF& rectOnScreen)
{
    const QPointF centre = rectOnScreen.center();
    for (QScreen* screen : QGuiApplication::screens())
        if (capture_screen_space::screenFrame(screen).contains(centre))
            return screen;
    return QGuiApplication::primaryScreen();
}

// The strip is updated before the signal, so a listener finds it already matching the state.
void RecordingSelectionHUDService::publish()
{
    if (m_stopPanel)
        m_stopPanel->setState(m_state);
    emit stateChanged();
}

void RecordingSelectionHUDService::setReadyToStop()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_state.setReadyToStop();
    publish();
}

// Enables pausing whichever way the state went, so a reported pause or resume leaves the toggle
// available.
void RecordingSelectionHUDService::setPaused(bool paused)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_state.isPaused = paused;
    m_state.isPauseEnabled = true;
    publish();
}

void RecordingSelectionHUDService::show(std::optional<QRectF> hudFrameOnScreen, CaptureMode mode,
                                        AspectRatioPreset ratioPreset, std::function<void()> onStop,
                                        std::function<void()> onTogglePause)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Comes before the checks, so a call with an unusable frame still removes the display of an
    // earlier recording.
    dismiss();
    if (!hudFrameOnScreen || hudFrameOnScreen->width() < 4 || hudFrameOnScreen->height() < 4)
        return;
    // The state moves and stateChanged fires before a screen is found, even if no panel follows.
    setReadyToStop();
    QScreen* target = screen(*hudFrameOnScreen);
    if (!target)
        return;
    const QRectF frame = capture_screen_space::screenFrame(target);
    // From screen space to the target's own space, still y-up: a selection at (2020, 300) on a
    // screen frame starting at (1920, 0) becomes (100, 300).
    const QRectF selection = hudFrameOnScreen->translated(-frame.topLeft());
    const QSizeF bounds = frame.size();
    const auto layout =
        RecordingSelectionHUDLayout::build(selection, bounds, mode, ratioPreset, badgeTextWidth);

    // The two lists run in step: placement sees only the sizes, and the index it returns in
    // stripScreen picks the screen out of `others`.
    std::vector<QScreen*> others;
    std::vector<QSizeF> otherSizes;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != target) {
            others.push_back(screen);
            otherSizes.push_back(QSizeF(screen->geometry().size()));
        }
    const RecordingHUDPlacement placement =
        placeRecordingHUD(layout, bounds, mode, otherSizes, m_globalStopKey);

    // A display recording takes in its whole screen, so there is no room outside the recorded area
    // for a frame.
    if (mode != CaptureMode::display) {
        m_overlayPanel =
            std::make_unique<RecordingHUDOverlay>(target->geometry(), placement.layout, mode,
                                                  placement.showsBadges, m_hasCompositingManager());
        m_overlayPanel->show();
    }
    if (!placement.showsStrip)
        return;
    QRectF stripOnScreen;
    // The strip's frame is local to the screen that holds it, so it must be moved by that screen's
    // origin, not always by the target's.
    if (placement.stripScreen) {
        const QRectF otherFrame = capture_screen_space::screenFrame(others[*placement.stripScreen]);
        stripOnScreen = placement.stripFrameOnOtherScreen.translated(otherFrame.topLeft());
    } else {
        stripOnScreen = placement.layout.stopFrame.translated(frame.topLeft());
    }
    const QRect global = capture_screen_space::globalRectFromScreen(stripOnScreen).toRect();
    m_stopPanel =
        std::make_unique<RecordingHUDControls>(global, std::move(onStop), std::move(onTogglePause));
    // The strip was not there for the publish() above, so it is given the state by hand before it
    // appears.
    m_stopPanel->setState(m_state);
    m_stopPanel->show();
    keepFloatingAbove(*m_stopPanel);
}

bool RecordingSelectionHUDService::showNotice(const QString& text)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_stopPanel)
        return false;
    // The label is built once per display; a later notice reuses it with new text and a new
    // position.
    if (!m_noticePanel) {
        m_noticePanel = std::make_unique<QLabel>(
            nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                         Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        m_noticePanel->setObjectName(QStringLiteral("frambolt.recording.hud.notice"));
        m_noticePanel->setWindowTitle(QStringLiteral("Frambolt recording notice"));
        m_noticePanel->setAttribute(Qt::WA_ShowWithoutActivating);
        m_noticePanel->setAlignment(Qt::AlignCenter);
        QFont font;
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        m_noticePanel->setFont(font);
        m_noticePanel->setStyleSheet(QStringLiteral(
            "QLabel { color: white; background: rgb(196, 98, 0); border-radius: 8px; }"));
    }
    m_noticePanel->setText(text);
    // The strip's width, just below it (above it at the bottom of its screen), so it stays out
    // of the recorded area as the strip does.
    const QRect strip = m_stopPanel->geometry();
    // QRect::bottom() is the last row inside the rectangle. A strip at top 100 and 24 high ends at
    // row 123, so the notice starts at 128 with four rows free between them. Moved above, its last
    // row is 95, which leaves four rows as well.
    QRect place(strip.left(), strip.bottom() + 5, strip.width(), strip.height());
    const QScreen* on = QGuiApplication::screenAt(strip.center());
    if (on && place.bottom() > on->geometry().bottom())
        place.moveBottom(strip.top() - 5);
    m_noticePanel->setGeometry(place);
    m_noticePanel->show();
    // A label that is already visible is not lifted by show(), so it is raised explicitly.
    m_noticePanel->raise();
    keepFloatingAbove(*m_noticePanel);
    return true;
}

// show() runs this first, so on the first recording all three pointers are still null here.
void RecordingSelectionHUDService::dismiss()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    closeLater(m_overlayPanel);
    closeLater(m_stopPanel);
    closeLater(m_noticePanel);
}

} // namespace frambolt
