#pragma once

#include <QTimer>
#include <QWidget>

#include <optional>

namespace frambolt {

class CameraPreviewController;

// The camera bubble above the bar: a 240-point rounded square showing the preview's newest
// picture aspect-filled, a shading strip with the camera's name at the top, and the
// controller's status ("Camera unavailable") in a pill at the bottom. A frameless,
// always-on-top tool window without focus on every workspace, dragged once the pointer moved 3
// points. It paints from its own timer, only when a new picture arrived.
//
// Thread contract: main thread only.
class CameraBubbleWidget : public QWidget {
    Q_OBJECT
public:
    CameraBubbleWidget(CameraPreviewController& controller, bool translucent,
                       QWidget* parent = nullptr);

    void setTitle(const QString& title);
    const QString& title() const { return m_title; }
    // Pictures painted so far (for tests and the benchmark).
    quint64 paintedFrames() const { return m_paintedFrames; }

signals:
    void dragged(QPointF delta, bool finished);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void pollFrame();

    CameraPreviewController& m_controller;
    bool m_translucent = false;
    QString m_title;
    QTimer m_poll;
    quint64 m_shownSerial = 0;
    quint64 m_paintedFrames = 0;
    std::optional<QPointF> m_pressGlobal;
    bool m_dragging = false;
};

} // namespace frambolt
