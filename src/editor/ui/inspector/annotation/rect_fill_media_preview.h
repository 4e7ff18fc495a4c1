#pragma once

// The preview of a rectangle's image or video fill, 112 points high: the fill picture at the
// playhead (a video's frame at the annotation's own time, its first frame before the
// annotation starts), else a faint plate with "Select a fill image" or "Upload a fill video";
// a dark gradient at the bottom; while a drag hovers, a dashed drop overlay. Files dropped on
// it go to the media library and, when of the preview's kind, become the selected
// rectangle's fill.
//
// Pictures are decoded on the thread pool; the preview shows the latest one asked for.
//
// Thread contract: main thread only.

#include "render/editor_options.h"
#include "render/text/annotation_painter.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace frambolt {

class EditorReadPort;
class ImportController;

class RectFillMediaPreview : public QWidget {
    Q_OBJECT
public:
    RectFillMediaPreview(const EditorReadPort& reads, ImportController& imports,
                         AnnotationRectFillStyle style, QWidget* parent = nullptr);
    ~RectFillMediaPreview() override;

    // Asks for the picture of the selected rectangle at the playhead.
    void refresh();
    // The text shown without a picture, and over a hovering drag.
    QString placeholderText() const;
    QString dropOverlayText() const;
    bool hasPicture() const { return !m_picture.isNull(); }
    bool isDropTargeted() const { return m_dropTargeted; }
    // The request of the picture shown or being decoded.
    const std::optional<AnnotationRectFillRequest>& request() const { return m_request; }

    QSize sizeHint() const override { return {276, 112}; }

signals:
    // A decoded picture arrived (or the decode failed).
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    const EditorReadPort& m_reads;
    ImportController& m_imports;
    AnnotationRectFillStyle m_style;
    std::optional<AnnotationRectFillRequest> m_request;
    QImage m_picture;
    bool m_dropTargeted = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace frambolt
