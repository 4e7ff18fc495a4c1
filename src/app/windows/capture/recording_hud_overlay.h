#pragma once

#include "capture/capture_options.h"
#include "capture/hud/recording_hud_layout.h"

#include <QWidget>

namespace frambolt {

// The HUD's frame-and-badges window over one screen: click-through (an empty input shape),
// never focused, above everything. It paints nothing inside the recorded area: the dashed
// frame lies 2 outside it and the handle marks are cut at its edge. Without a compositing
// manager translucency cannot show, so the window is shaped to what it paints and nothing is
// dimmed; with one, region mode dims the rest of the screen.
//
// Thread contract: main thread only.
class RecordingHUDOverlay : public QWidget {
    Q_OBJECT
public:
    // `screenGeometry` in Qt global coordinates; `layout` in that screen's local y-up space.
    RecordingHUDOverlay(const QRect& screenGeometry, const RecordingSelectionHUDLayout& layout,
                        CaptureMode mode, bool showsBadges, bool hasCompositingManager);

    const RecordingSelectionHUDLayout& layoutModel() const { return m_layout; }
    // The recorded area in the widget's own (y-down) coordinates.
    QRectF recordedArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintContent(QPainter& painter) const;
    QRectF down(const QRectF& up) const;

    RecordingSelectionHUDLayout m_layout;
    CaptureMode m_mode;
    bool m_showsBadges;
    bool m_dims;
};

} // namespace frambolt
