#pragma once

#include "app/flows/recording/capture_presentation.h"
#include "project/editor_session.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace frambolt {

class CapturePreviewCardView;

// The floating panel that shows the capture preview card near the bottom-right corner of the
// primary screen: never focused, above other windows, closed by any of its actions or by a
// newer capture (which first runs the older card's pending save).
//
// Thread contract: main thread only.
class CapturePreviewPanel {
public:
    CapturePreviewPanel();
    ~CapturePreviewPanel();

    // Shows the card for a capture. Each action closes the panel first (forgetting the
    // remembered save and discard without running them) and then runs the caller's action.
    // A screenshot's `still` gives the thumbnail (else it is made from the file) and the
    // caption's clipboard outcome.
    void showCapturePreview(const EditorSession& session, std::function<void()> onOpenEditor,
                            std::optional<std::function<void()>> onAddToExisting,
                            std::function<void()> onSaveToDesktop, std::function<void()> onDiscard,
                            const QString& notice = {},
                            const std::optional<CapturePreviewStill>& still = std::nullopt);
    // Forgets the remembered save and discard, closes the panel, and with `runHandler` then
    // runs the forgotten save.
    void dismissCapturePreview(bool runHandler);

    // The panel's top-left corner in Qt global coordinates for a panel of `size`, placing the
    // card 22 from the right and bottom edges of the primary screen's available area.
    static QPointF capturePreviewOrigin(const QSizeF& size, double bottomInset, double rightInset);
    // The image, or a video frame (≤ 1280 × 1280) at min(duration × 0.1, 0.08) s; none when
    // it cannot be made. May be slow for a video: decode happens here.
    static std::optional<QImage> makeCapturePreviewThumbnail(const EditorSession& session);

    // Where the card must not cover (the recording bar's frame in Qt global coordinates, or an
    // empty rectangle): a card that would is lifted above it.
    void setKeepClearOf(std::function<QRect()> frame);

    // X11 cannot keep one window out of a screen capture: while a capture runs the card is
    // hidden, and it comes back afterwards as it was.
    void setCaptureRunning(bool running);

    QWidget* panel() const;
    CapturePreviewCardView* card() const;

private:
    struct Shown;
    std::unique_ptr<Shown> m_shown;
    std::function<void()> m_pendingSave;
    std::function<QRect()> m_keepClearOf;
    std::function<void()> m_pendingDiscard;
    bool m_captureRunning = false;
};

} // namespace frambolt
