#pragma once

#include "project/editor_session.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointF>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QDrag;

namespace frambolt {

// The layer over the card's thumbnail: a click (travel under 4 points) runs `onTap`; a travel
// of 4 points starts a drag of the captured file (its URL, copy) and, however the drag ends,
// `onDragEnded` runs afterwards on the event loop.
//
// Thread contract: main thread only.
class CapturePreviewInteractionLayer : public QWidget {
    Q_OBJECT
public:
    // Runs a prepared drag offering `actions`; the default is QDrag::exec. Tests replace it.
    using DragRunner = std::function<Qt::DropAction(QDrag&, Qt::DropActions actions)>;

    explicit CapturePreviewInteractionLayer(QWidget* parent = nullptr);

    QUrl fileURL;
    QImage dragImage;
    std::function<void()> onTap;
    std::function<void()> onDragEnded;
    DragRunner dragRunner;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool beginFileDrag(QPointF anchorPoint);

    std::optional<QPointF> m_mouseDownPoint;
    bool m_didStartDrag = false;
};

// One of the card's actions: a symbol and a title on a rounded fill, 28 high.
class CapturePreviewActionButton : public QAbstractButton {
    Q_OBJECT
public:
    CapturePreviewActionButton(const QString& title, const QString& iconName, const QColor& fill,
                               QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    QColor m_fill;
};

// The card offered after a capture: the thumbnail (a play badge for a recording), a caption
// for a screenshot (only screenshots are copied): "Copied to Clipboard!" when the copy was
// written, "Not Copied to Clipboard" when it was not, "Open in Editor",
// "Add to Existing" when offered, "Save to Desktop", and a close button that discards.
//
// Thread contract: main thread only.
class CapturePreviewCardView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onOpenEditor;
        std::optional<std::function<void()>> onAddToExisting;
        std::function<void()> onSaveToDesktop;
        std::function<void()> onDiscard;
    };

    // `notice`, when given, is a line under the thumbnail about the take itself ("Microphone
    // lost from 0:05 to the end").
    CapturePreviewCardView(const EditorSession& session, const QImage& thumbnail,
                           double previewHeight, Actions actions, double cardRadius,
                           QWidget* parent = nullptr, const QString& notice = {},
                           bool copiedToClipboard = false);

    CapturePreviewInteractionLayer& interactionLayer() const { return *m_layer; }
    QAbstractButton* button(const QString& title) const;
    QAbstractButton& closeButton() const { return *m_close; }
    bool showsPlayBadge() const { return m_session.mediaType == EditorMediaType::video; }
    bool showsCaption() const { return m_session.mediaType == EditorMediaType::image; }
    // The caption's text; empty when none is shown.
    QString caption() const;
    const QImage& thumbnail() const { return m_thumbnail; }
    double cardRadius() const { return m_cardRadius; }
    QString notice() const { return m_notice; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorSession m_session;
    QImage m_thumbnail;
    double m_previewHeight;
    double m_cardRadius;
    QString m_notice;
    bool m_copiedToClipboard;
    CapturePreviewInteractionLayer* m_layer;
    QAbstractButton* m_close;
};

} // namespace frambolt
