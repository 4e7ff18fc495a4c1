#pragma once

// One cover ingredient in the cover pane: its picture (or "Empty") in a 154 × 88 rounded
// area, "Select Media" while the pointer is over it, a remove button in the corner while its
// file exists (never for the style), and its title below.
//
// Thread contract: main thread only.

#include "editor/model/publish/cover/cover_attachment_rules.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace frambolt {

class CoverAttachmentPicture;
class PublishCoverController;

class CoverAttachmentTile : public QWidget {
    Q_OBJECT
public:
    CoverAttachmentTile(CoverAttachment attachment, QString title, QWidget* parent = nullptr);
    // A tile of the cover's ingredient `attachment`, titled by the cover, whose buttons run the
    // cover's picker and removal.
    static CoverAttachmentTile* forCover(PublishCoverController& cover,
                                         const CoverAttachment& attachment, QWidget* parent);

    const CoverAttachment& attachment() const { return m_attachment; }
    bool fileExists() const { return m_exists; }
    QPushButton* selectMediaButton() const { return m_select; }
    QToolButton* removeButton() const { return m_remove; }

signals:
    void selectMediaRequested(const CoverAttachment& attachment);
    void removeRequested(const CoverAttachment& attachment);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CoverAttachment m_attachment;
    bool m_exists = false;
    CoverAttachmentPicture* m_picture = nullptr;
    QPushButton* m_select = nullptr;
    QToolButton* m_remove = nullptr;
};

} // namespace frambolt
