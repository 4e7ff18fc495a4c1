#pragma once

// The publish form's cover surface: the shown cover (a generated or chosen picture) in a
// rounded 16:9 frame that opens it in full on a click, or, while no cover is shown, the strip
// of the main cover ingredients whose pictures exist (window frame, background, camera frame)
// as tiles that pick from the media library or remove. Without either it takes no room.
// Pictures are read on a worker (loadCoverThumbnail), never on the main thread.
//
// Thread contract: main thread only.

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace frambolt {

class PublishCoverController;

class PublishCoverSurface : public QWidget {
    Q_OBJECT
public:
    PublishCoverSurface(PublishCoverController& publishCover, QWidget* parent = nullptr);

    // Follows the cover controller's shown cover and ingredients.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCover(const QString& path);
    void showStrip();

    PublishCoverController& m_publishCover;
    QLabel* m_picture = nullptr;
    QScrollArea* m_strip = nullptr;
    QWidget* m_stripRow = nullptr;
    QHBoxLayout* m_stripLayout = nullptr;
    QString m_shownCoverPath; // the cover asked for last; empty: the strip
    QStringList m_shownStrip; // the tiles of the strip, to rebuild only on a change
    int m_coverRequest = 0;   // drops pictures that arrive after a newer request
};

} // namespace frambolt
