#pragma once

// What lies over the sign-in window's artwork (and its shading): in the bottom-left corner the
// artwork series' hero word in a fading white and a caption card naming the series.
// Still, so it is painted once per size and reused on each frame of the artwork below; it
// takes no pointer events, so the artwork keeps tracking the pointer.
//
// Thread contract: main thread only.

#include <QPixmap>
#include <QWidget>

namespace frambolt {

class SignInArtworkCaption : public QWidget {
    Q_OBJECT
public:
    explicit SignInArtworkCaption(QWidget* parent = nullptr);

    static QString heroWord();
    static QString captionTitle();
    static QString captionDetail();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Draws the card and the word; returns the rectangle they cover.
    QRect paintLayer(QPainter& p) const;

    QPixmap m_layer;
    QRect m_drawn; // what m_layer holds that is not transparent
};

} // namespace frambolt
