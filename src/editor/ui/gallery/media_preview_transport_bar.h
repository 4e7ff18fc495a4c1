#pragma once

// The transport over the library preview's movie or sound: volume, back 10 s, play/pause,
// forward 10 s, the position, the scrubber and the duration. It reads the preview controller
// and the workspace's scrubber binding and calls their commands.
//
// Thread contract: main thread only.

#include <QWidget>

class QLabel;
class QSlider;

namespace frambolt {

class EditorReadPort;
class WorkspaceController;
class MediaGalleryPreviewController;
class MediaPreviewSymbolButton;

class MediaPreviewTransportBar : public QWidget {
    Q_OBJECT
public:
    MediaPreviewTransportBar(const EditorReadPort& reads,
                             MediaGalleryPreviewController& mediaGalleryPreview,
                             WorkspaceController& workspace, QWidget* parent = nullptr);

    // Reads the controller again (position, duration, play state, volume).
    void refresh();

    QSlider* scrubber() const { return m_scrubber; }
    QSlider* volumeSlider() const { return m_volume; }
    MediaPreviewSymbolButton* playButton() const { return m_play; }
    QLabel* timeLabel() const { return m_time; }
    QLabel* durationLabel() const { return m_duration; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MediaGalleryPreviewController& controller() const;

    MediaGalleryPreviewController& m_mediaGalleryPreview;
    WorkspaceController& m_workspace;
    MediaPreviewSymbolButton* m_volumeIcon = nullptr;
    QSlider* m_volume = nullptr;
    MediaPreviewSymbolButton* m_back = nullptr;
    MediaPreviewSymbolButton* m_play = nullptr;
    MediaPreviewSymbolButton* m_forward = nullptr;
    QLabel* m_time = nullptr;
    QSlider* m_scrubber = nullptr;
    QLabel* m_duration = nullptr;
};

// A round-cornered button showing one symbol; `primary` is the larger, brighter one.
class MediaPreviewSymbolButton : public QWidget {
    Q_OBJECT
public:
    MediaPreviewSymbolButton(const QString& symbol, const QString& label, bool primary,
                             QWidget* parent = nullptr);
    void setSymbol(const QString& symbol, const QString& label);
    const QString& symbol() const { return m_symbol; }
    // A plain icon, no background and no clicks (the volume icon).
    void setDecorative(double side, double opacity);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_symbol;
    bool m_primary = false;
    bool m_decorative = false;
    double m_opacity = 1;
};

} // namespace frambolt
