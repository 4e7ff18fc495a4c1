#pragma once

// The live preview's picture of an HTML annotation: a transparent view that draws the page's
// snapshot from the shared snapshot cache. It asks for a snapshot only when the normalised
// document changes, so re-renders with the same HTML cost nothing; the cache renders off the
// GUI thread and says when a picture is ready.
//
// Thread contract: main thread only.

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

class HTMLAnnotationView : public QWidget {
    Q_OBJECT
public:
    // The cached picture of a normalised document at a size (points) and scale, or nothing
    // while it is not rendered yet; it never blocks. `request` starts the rendering of a
    // document; the cache calls snapshotReady() when one is done.
    struct SnapshotCache {
        std::function<std::optional<QImage>(const QString& document, QSizeF size, double scale)>
            lookup;
        std::function<void(const QString& document, QSizeF size, double scale)> request;
    };

    explicit HTMLAnnotationView(SnapshotCache cache = {}, QWidget* parent = nullptr);

    void setSnapshotCache(SnapshotCache cache);
    // The annotation's HTML as the user wrote it, a fragment or a whole document.
    void setHtml(const QString& html);
    // The document last handed to the cache (empty before the first).
    const QString& lastLoadedDocument() const { return m_lastLoadedDocument; }
    int loadCount() const { return m_loadCount; }

public slots:
    // A snapshot finished rendering: draw it if it is this view's.
    void snapshotReady();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void requestSnapshot();
    double scale() const;

    SnapshotCache m_cache;
    QString m_lastLoadedDocument;
    int m_loadCount = 0;
};

class HTMLSnapshotCache;

// Shows the pictures of the editor's shared snapshot cache in the view, which redraws when one
// arrives.
void useSharedSnapshotCache(HTMLAnnotationView& view, std::shared_ptr<HTMLSnapshotCache> cache);

} // namespace frambolt
