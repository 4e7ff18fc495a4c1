#pragma once

#include "app/windows/capture/picker_overlay.h"
#include "capture/geometry/capture_pickers.h"
#include "capture/geometry/region_selection_geometry.h"

#include <expected>
#include <functional>
#include <optional>

class QMenu;

namespace frambolt {

class SelectionActionButton;
class SettingsStore;

// The region picker's overlay on one screen: the frozen screen dimmed but for the selection,
// a dashed frame with eight handles, the instruction line and the badge row (ratio menu,
// size, START or CAPTURE and RECORD, cancel). Drags create, move and resize the selection.
// All geometry is the screen's local y-up space (region_selection_geometry.h). `backdrop`, when
// given, is the frozen screen (see PickerOverlay).
//
// Thread contract: main thread only.
class RegionSelectionView : public PickerOverlay {
    Q_OBJECT
public:
    using Result = std::expected<RegionSelectionResult, PickerError>;
    using Completion = std::function<void(Result)>;

    RegionSelectionView(QScreen* screen, RegionSelectionPurpose purpose,
                        AspectRatioPreset ratioPreset,
                        std::optional<QRectF> initialSelectionOnScreen,
                        std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested,
                        const SettingsStore* shortcuts, Completion completion,
                        const QImage& backdrop = {});
    ~RegionSelectionView() override;

    QRectF selectionRect() const { return m_selectionRect; }
    AspectRatioPreset ratioPreset() const { return m_ratioPreset; }
    region_selection::BadgeFrameSet badgeFrames() const;
    SelectionActionButton& startButton() const { return *m_startButton; }
    SelectionActionButton& captureButton() const { return *m_captureButton; }
    SelectionActionButton& recordButton() const { return *m_recordButton; }
    // The open ratio menu, or null.
    QMenu* ratioMenu() const { return m_ratioMenu; }

    void selectRatioPreset(AspectRatioPreset preset);
    // Accepts the selection with the output kind; a selection under 4 × 4 beeps.
    void completeCapture(std::optional<CaptureOutputKind> outputKind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct DragMode {
        enum class Kind { move, resize, create } kind = Kind::create;
        region_selection::ResizeHandle handle = region_selection::ResizeHandle::topLeft;
        QRectF originRect;
        QPointF startPoint;
    };

    void press(QPointF p, bool doubleClick, Qt::KeyboardModifiers modifiers);
    void updateHoveredCorner(QPointF p);
    void layoutButtons();
    void showRatioPresetMenu();
    void handleStartButtonPressed();
    void cancel();
    double resolvedStartButtonWidth() const;
    std::optional<double> ratio() const;

    RegionSelectionPurpose m_purpose;
    AspectRatioPreset m_ratioPreset;
    std::function<void(CaptureOutputKind)> m_onCaptureOutputSwitchRequested;
    const SettingsStore* m_shortcuts;
    Completion m_completion;

    QRectF m_selectionRect;
    std::optional<DragMode> m_dragMode;
    QRectF m_ratioLabelHitRect;
    std::optional<region_selection::ResizeHandle> m_hoveredHandle;
    bool m_isCancelButtonHovered = false;
    bool m_isRatioDropdownHovered = false;
    SelectionActionButton* m_startButton;
    SelectionActionButton* m_captureButton;
    SelectionActionButton* m_recordButton;
    QMenu* m_ratioMenu = nullptr;
};

} // namespace frambolt
