#pragma once

// One shipped cover style in the cover pane: its picture in a 112 × 72 rounded area,
// outlined in indigo while it is the project's style, and "Style N" below. Clicking it
// chooses the style.
//
// Thread contract: main thread only.

#include <QAbstractButton>
#include <QImage>
#include <QUrl>

namespace frambolt {

class CoverStyleTile : public QAbstractButton {
    Q_OBJECT
public:
    // `index`: the style's 0-based place in the list.
    CoverStyleTile(QUrl url, int index, bool selected, QWidget* parent = nullptr);

    const QUrl& url() const { return m_url; }
    bool isSelectedStyle() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUrl m_url;
    int m_index = 0;
    bool m_selected = false;
    QImage m_image;
};

} // namespace frambolt
