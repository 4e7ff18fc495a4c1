#pragma once

#include "app/windows/capture/picker_overlay.h"
#include "capture/geometry/capture_pickers.h"
#include "capture/x11/window_stack.h"

#include <QSet>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

class SelectionActionButton;

// The window picker's overlay on one screen: the frozen screen lightly dimmed, the window
// under the pointer cut out and framed in white, and in the capture action the CAPTURE /
// RECORD / cancel row over it. One hit test per pointer move; redrawn only when the hovered
// window or its bounds change.
//
// Thread contract: main thread only.
class WindowSelectionView : public PickerOverlay {
    Q_OBJECT
public:
    using Result = std::expected<WindowSelectionServiceResult, PickerError>;
    using Completion = std::function<void(Result)>;

    WindowSelectionView(QScreen* screen, WindowSelectionPurpose purpose,
                        std::shared_ptr<WindowStackProvider> stack,
                        QSet<std::int32_t> excludingPIDs, Completion completion);

    std::optional<std::uint32_t> hoveredWindowID() const { return m_hoveredWindowID; }
    std::optional<QRect> hoveredWindowBounds() const { return m_hoveredWindowBounds; }
    // Hit-tests at a point (Qt global coordinates) and hovers what it finds.
    void updateHover(QPoint globalPoint);
    SelectionActionButton& captureButton() const { return *m_captureButton; }
    SelectionActionButton& recordButton() const { return *m_recordButton; }
    SelectionActionButton& cancelButton() const { return *m_cancelButton; }
    // How many hit tests and redraw requests the pointer caused.
    int hitTestCount() const { return m_hitTests; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<SelectableWindow> hitTest(QPoint globalPoint);
    void setHovered(const std::optional<SelectableWindow>& window);
    void updateActionButtons();
    QRectF actionControlsHitRect() const;
    QRectF upRectOfRoot(const QRect& rootRect) const;
    void complete(std::uint32_t id, CaptureOutputKind kind);
    void complete(Result result);
    void chooseHovered(CaptureOutputKind kind);

    WindowSelectionPurpose m_purpose;
    std::shared_ptr<WindowStackProvider> m_stack;
    QSet<std::int32_t> m_excludingPIDs;
    Completion m_completion;
    std::optional<std::uint32_t> m_hoveredWindowID;
    std::optional<QRect> m_hoveredWindowBounds; // root space
    int m_clickCount = 0;
    int m_hitTests = 0;
    SelectionActionButton* m_captureButton = nullptr;
    SelectionActionButton* m_recordButton = nullptr;
    SelectionActionButton* m_cancelButton = nullptr;
};

} // namespace frambolt
