#pragma once

// The right sidebar: the inspector at the bottom and at most one overlay pane over it (editor
// performance, versions, assistant chat, publish). The inspector stays in place under an
// overlay, scroll position and pane kept, and shows again as it was when the overlay closes.
// Each overlay pane lies on a translucent backing: a frosted copy of the inspector under it,
// black at 30 % over that, and a 1-point edge of white at 8 %. Overlays fade in and out with
// an ease-in-out of 0.18 s.
//
// Thread contract: main thread only.

#include <QImage>
#include <QWidget>

#include <vector>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace frambolt {

// The backing of one overlay pane; it holds the pane and fills the sidebar.
class SidebarOverlayBacking : public QWidget {
    Q_OBJECT
public:
    SidebarOverlayBacking(QWidget* pane, QWidget* parent);
    QWidget* pane() const { return m_pane; }
    // Frosts a fresh picture of `under` (the inspector) as the backing's material.
    void takeMaterial(QWidget& under);
    const QImage& material() const { return m_material; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_pane = nullptr;
    QImage m_material;
};

class SidebarOverlayStack : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMilliseconds = 180;

    explicit SidebarOverlayStack(QWidget* base, QWidget* parent = nullptr);

    // Adds an overlay pane, hidden until `showOverlay` names it.
    void addOverlay(QWidget* pane);
    // Shows `pane` over the inspector (none: the inspector alone), fading between them.
    void showOverlay(QWidget* pane);
    QWidget* base() const { return m_base; }
    // The overlay pane shown or fading in, none when the inspector is alone.
    QWidget* currentOverlay() const;
    SidebarOverlayBacking* backingOf(QWidget* pane) const;
    bool isFading() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fade(SidebarOverlayBacking* backing, bool in);

    QWidget* m_base = nullptr;
    std::vector<SidebarOverlayBacking*> m_backings;
    SidebarOverlayBacking* m_current = nullptr;
    SidebarOverlayBacking* m_leaving = nullptr;
    QVariantAnimation* m_fade = nullptr;
};

} // namespace frambolt
