#pragma once

#include "app/windows/capture/picker_overlay.h"
#include "capture/geometry/capture_pickers.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>

namespace frambolt {

class SelectionActionButton;

// The display picker's overlay: the frozen screen dimmed, a dashed border, the line
// "Display • Choose Capture or Record • Esc to cancel", the size label and the centred
// CAPTURE / RECORD / cancel row. Return (Shift: video) and a double-click also choose. Where a
// recording of the display would show no stop button (no other screen to show it on), a second
// line says that Esc stops the recording.
//
// Thread contract: main thread only.
class DisplaySelectionView : public PickerOverlay {
    Q_OBJECT
public:
    using Result = std::expected<DisplayCaptureSelectionResult, PickerError>;
    using Completion = std::function<void(Result)>;

    // `backdrop`, when not null, is drawn in place of a grab of the screen (see PickerOverlay).
    DisplaySelectionView(QScreen* screen, std::uint32_t displayID, Completion completion,
                         const QImage& backdrop = {});

    std::uint32_t displayID() const { return m_displayID; }
    SelectionActionButton& captureButton() const { return *m_captureButton; }
    SelectionActionButton& recordButton() const { return *m_recordButton; }
    SelectionActionButton& cancelButton() const { return *m_cancelButton; }
    // The line saying how a recording of this display stops; empty where a stop button shows
    // on another screen. Without a global stop key (a Wayland desktop) the button shows over
    // the display itself, and the line says it is recorded.
    static QString stopNote(std::size_t screens, bool globalStopKey = true);
    // The size label above the buttons: the display's size in pixels, as a capture of it holds
    // them ("3840 x 2160" on such a display scaled x2), not in points.
    QString sizeText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void choose(CaptureOutputKind kind);

    std::uint32_t m_displayID;
    Completion m_completion;
    SelectionActionButton* m_captureButton;
    SelectionActionButton* m_recordButton;
    SelectionActionButton* m_cancelButton;
};

} // namespace frambolt
