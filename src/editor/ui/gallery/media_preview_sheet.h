#pragma once

// The library preview sheet: one item shown large (the picture, the movie or the sound with
// its transport, or a mouse trace's summary) under a header with its kind, names and the
// delete, show-in-file-manager, add and close buttons, above a row of fact cards. It shows the
// preview controller's item and calls its commands; the picture is read on a worker.
//
// Thread contract: main thread only.

#include "editor/ui/gallery/cached_widget_painting.h"
#include "project/media_gallery_rules.h"

#include <QImage>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QStackedWidget;

namespace frambolt {

class CodeModeIconButton;
class EditorVideoPlayerView;
class EditorReadPort;
class MediaGalleryPreviewController;
class ImportController;
class TimelineController;
class WorkspaceController;
class MediaPreviewTransportBar;
class MediaPreviewWaveformView;

class MediaPreviewSheet : public QWidget {
    Q_OBJECT
public:
    MediaPreviewSheet(const EditorReadPort& reads,
                      MediaGalleryPreviewController& mediaGalleryPreview, ImportController& imports,
                      TimelineController& timeline, WorkspaceController& workspace,
                      QWidget* parent = nullptr);

    QSize sizeHint() const override { return {960, 760}; }

    // --- for tests and the bench ---
    CodeModeIconButton* deleteButton() const { return m_delete; }
    CodeModeIconButton* revealButton() const { return m_reveal; }
    CodeModeIconButton* addButton() const { return m_add; }
    CodeModeIconButton* closeButton() const { return m_close; }
    MediaPreviewTransportBar* transport() const { return m_transport; }
    MediaPreviewWaveformView* waveform() const { return m_waveform; }
    // The fact cards' values, in order: resolution, dimensions, FPS, file size, date.
    QStringList factValues() const;
    QString jsonSubtitle() const;
    // The content shown: "picture", "video", "sound", "json" or "unavailable".
    QString contentKind() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override; // absorbed
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The constructor's parts.
    QHBoxLayout* buildHeader();
    void addPreviewPages();
    void followItem();
    void refreshFacts();
    void refreshSound();
    void placeTransport();
    void showPicture(const QImage& picture);

    MediaGalleryPreviewController& m_mediaGalleryPreview;
    ImportController& m_imports;
    TimelineController& m_timeline;
    std::optional<MediaGalleryItem> m_item;
    QImage m_picture;
    quint64 m_pictureRequest = 0;
    bool m_contentHovered = false;
    // The sheet's and the content area's rounded panels, drawn once per size: a playing movie
    // repaints what lies under its frames at every frame.
    CachedWidgetPainting m_backdrop;
    CachedWidgetPainting m_contentBackdrop;

    QWidget* m_badge = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_fileName = nullptr;
    CodeModeIconButton* m_delete = nullptr;
    CodeModeIconButton* m_reveal = nullptr;
    CodeModeIconButton* m_add = nullptr;
    CodeModeIconButton* m_close = nullptr;
    QWidget* m_content = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_pictureView = nullptr;
    EditorVideoPlayerView* m_video = nullptr;
    QWidget* m_sound = nullptr;
    MediaPreviewWaveformView* m_waveform = nullptr;
    QWidget* m_json = nullptr;
    QLabel* m_jsonSubtitle = nullptr;
    QWidget* m_unavailable = nullptr;
    MediaPreviewTransportBar* m_transport = nullptr;
    QList<QLabel*> m_factValues;
};

} // namespace frambolt
