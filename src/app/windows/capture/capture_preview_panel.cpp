/*
 * Builds the floating window that holds the capture card, places it on screen and keeps track of
 * it while it lives. Showing a card first dismisses the previous one, then picks a thumbnail,
 * sizes the panel, wraps the caller's actions so that each closes the panel before it runs, and
 * finally masks, positions and shows the window. The remembered save belongs to the card now
 * showing, so dismissal takes it out before anything else can run. A flag for a running capture
 * decides whether the window is visible, independently of whether it exists.
 */
#include "app/windows/capture/capture_preview_panel.h"

#include "app/windows/capture/capture_preview_card.h"
#include "app/windows/capture/capture_screen_space.h"
#include "app/windows/capture/floating_window.h"
#include "capture/hud/capture_preview_layout.h"
#include "core/main_thread_check.h"
#include "media/media_probe.h"
#include "media/thumbnail.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace frambolt {

// Both pointers are guarded because the window can be destroyed without this class, for example by
// its delete-on-close attribute. They then read as null instead of dangling.
struct CapturePreviewPanel::Shown {
    QPointer<QWidget> panel;
    QPointer<CapturePreviewCardView> card;
};

CapturePreviewPanel::CapturePreviewPanel() = default;

// The panel is deleted at once, not left to the event loop, because the card's actions capture
// this object. A save still remembered is not run.
CapturePreviewPanel::~CapturePreviewPanel()
{
    if (m_shown && m_shown->panel)
        delete m_shown->panel.data();
}

QWidget* CapturePreviewPanel::panel() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_shown ? m_shown->panel.data() : nullptr;
}

CapturePreviewCardView* CapturePreviewPanel::card() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_shown ? m_shown->card.data() : nullptr;
}

// The function is called once per showing, when the card is placed. An area that changes later
// does not move a card already on screen.
void CapturePreviewPanel::setKeepClearOf(std::function<QRect()> frame)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_keepClearOf = std::move(frame);
}

QPointF CapturePreviewPanel::capturePreviewOrigin(const QSizeF& size, double bottomInset,
                                                  double rightInset)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    // With no screen at all, a fixed area already in screen space stands in, so a position can
    // still be computed.
    const QRectF visible =
        screen ? capture_screen_space::screenRectFromGlobal(QRectF(screen->availableGeometry()))
               : QRectF(0, 0, 1720, 980);
    const QPointF origin = capture_preview::panelOrigin(size, visible, bottomInset, rightInset);
    // The origin is the panel's bottom-left corner in screen space; Qt wants its top-left.
    return capture_screen_space::globalRectFromScreen(QRectF(origin, size)).topLeft();
}

// A still image is returned at its full size; the 1280 limit is passed only when decoding a video
// frame.
std::optional<QImage> CapturePreviewPanel::makeCapturePreviewThumbnail(const EditorSession& session)
{
    const QString path = session.sourceURL.toLocalFile();
    const QSize limit(1280, 1280);
    if (session.mediaType == EditorMediaType::image) {
        QImage image(path);
        if (image.isNull())
            return std::nullopt;
        return image;
    }
    // A failed probe counts as a duration of 0, which asks for the very first frame. By the rule
    // in the header, a 0.5 s video gives 0.05 s and a 10 s one gives 0.08 s.
    const auto info = MediaProbe::probe(path);
    const double duration = info ? info->durationSeconds : 0;
    auto frame = videoThumbnail(
        path, MediaTime::fromSeconds(capture_preview::thumbnailTime(duration)), limit);
    if (!frame)
        return std::nullopt;
    return *frame;
}

void CapturePreviewPanel::showCapturePreview(const EditorSession& session,
                                             std::function<void()> onOpenEditor,
                                             std::optional<std::function<void()>> onAddToExisting,
                                             std::function<void()> onSaveToDesktop,
                                             std::function<void()> onDiscard, const QString& notice,
                                             const std::optional<CapturePreviewStill>& still)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // This must come before the new handlers are stored, otherwise the dismissal would run the new
    // card's save instead of the older one's.
    dismissCapturePreview(true);
    m_pendingSave = onSaveToDesktop;
    m_pendingDiscard = onDiscard;

    // A still without pixels is treated like no still, and the thumbnail is read from the file. If
    // that fails too, the card is still shown, with a null image.
    const std::optional<QImage> thumbnail = still && !still->image.isNull()
                                                ? std::optional(still->image)
                                                : makeCapturePreviewThumbnail(session);
    const double previewHeight = capture_preview::previewHeight(
        thumbnail ? std::optional(QSizeF(thumbnail->size())) : std::nullopt);
    QSizeF size = capture_preview::panelSize(previewHeight, onAddToExisting.has_value());

    // Dismissing with false drops the remembered save, so choosing an action cannot also trigger a
    // save when the next capture arrives. An empty action just closes the panel.
    auto closingFirst = [this](std::function<void()> action) {
        return [this, action] {
            dismissCapturePreview(false);
            if (action)
                action();
        };
    };
    CapturePreviewCardView::Actions actions;
    actions.onOpenEditor = closingFirst(onOpenEditor);
    if (onAddToExisting)
        actions.onAddToExisting = closingFirst(*onAddToExisting);
    actions.onSaveToDesktop = closingFirst(onSaveToDesktop);
    actions.onDiscard = closingFirst(onDiscard);

    auto* panel = new QWidget(nullptr, floatingWindowFlags(Qt::Tool | Qt::FramelessWindowHint |
                                                           Qt::WindowStaysOnTopHint |
                                                           Qt::WindowDoesNotAcceptFocus));
    panel->setObjectName(QStringLiteral("frambolt.capture.preview.panel"));
    panel->setWindowTitle(QStringLiteral("Capture preview"));
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    // The panel never becomes active, and Qt shows tool tips only over active windows unless
    // told otherwise: the card's controls say what they do when pointed at.
    panel->setAttribute(Qt::WA_AlwaysShowToolTips);
    // Needed so that the area around the rounded card can be see-through.
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The card is a child of the panel and is destroyed with it.
    auto* card = new CapturePreviewCardView(session, thumbnail.value_or(QImage()), previewHeight,
                                            actions, capture_preview::cardRadius, panel, notice,
                                            still && still->copiedToClipboard);
    // A notice makes the card taller than the laid-out size by its lines.
    if (!notice.isEmpty()) {
        const double insets = capture_preview::panelTopInset + capture_preview::panelBottomInset;
        size.setHeight(std::max(size.height(), card->height() + insets));
    }
    panel->resize(size.toSize());
    // Bottom-trailing inside the padding (34 top, leading and trailing; 42 bottom).
    card->move(int(size.width() - capture_preview::panelTopInset - card->width()),
               int(size.height() - capture_preview::panelBottomInset - card->height()));
    // Without a compositing manager the translucent surroundings would show black.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card->geometry()), capture_preview::cardRadius,
                         capture_preview::cardRadius);
    // The mask is in panel coordinates, so it has to be set after the card has its final place.
    // The panel also gets no mouse events outside the mask, so its padding does not block the
    // windows below.
    panel->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    // Uses the size after any growth for a notice. Qt's y runs downward, so the lift below is
    // subtracted to move the panel up.
    QPointF origin = capturePreviewOrigin(size, capture_preview::panelBottomInset,
                                          capture_preview::panelTopInset);
    // On a small screen the centred bar reaches the corner: the card goes above it.
    if (m_keepClearOf)
        origin.ry() -= capture_preview::cardLiftClearOf(QRectF(card->geometry()).translated(origin),
                                                        QRectF(m_keepClearOf()));
    panel->move(origin.toPoint());
    // Recorded even if the panel stays hidden during a capture, so that the end of the capture can
    // find it and show it.
    m_shown = std::make_unique<Shown>(Shown{panel, card});
    if (!m_captureRunning)
        panel->show();
    keepFloatingAbove(*panel);
}

// The flag is kept even with no panel open, so a card created during a capture starts hidden.
void CapturePreviewPanel::setCaptureRunning(bool running)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_captureRunning = running;
    if (QWidget* shown = panel())
        shown->setVisible(!running);
}

void CapturePreviewPanel::dismissCapturePreview(bool runHandler)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Both handlers are cleared before any of them can run. A save that dismisses again, or shows
    // another card, therefore finds nothing pending and cannot run twice.
    std::function<void()> save = std::move(m_pendingSave);
    m_pendingSave = nullptr;
    m_pendingDiscard = nullptr;
    if (m_shown) {
        if (m_shown->panel) {
            m_shown->panel->hide();
            // Deletion waits for the event loop because dismissal can be called from a click
            // handler inside the card, which must return before its widget goes away. Hiding first
            // makes the panel vanish right away.
            m_shown->panel->deleteLater();
        }
        m_shown.reset();
    }
    // Runs last, when the old panel is already forgotten, so a new card shown by the save is not
    // torn down here.
    if (runHandler && save)
        save();
}

} // namespace frambolt
