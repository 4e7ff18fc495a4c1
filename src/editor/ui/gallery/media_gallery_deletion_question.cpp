/*
 * Asks in a modal warning box named after the item's file and reduces the answer to a bool. It
 * deletes nothing itself, so the caller must act on the result.
 */
#include "editor/ui/gallery/media_gallery_deletion_question.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace frambolt {

bool confirmMediaGalleryDeletion(const MediaGalleryItem& item, QWidget* parent)
{
    const QString title =
        QStringLiteral("Delete \"%1\"?").arg(QFileInfo(item.url.path()).fileName());
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("mediaGalleryDeleteConfirmation"));
    box.setInformativeText(QStringLiteral("This file will also be deleted from the Media folder "
                                          "and might affect other projects that use this file."));
    QPushButton* remove = box.addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(remove);
    box.exec();
    // Compares the button rather than the role, so Cancel, Escape and closing the box all give
    // false.
    return box.clickedButton() == remove;
}

} // namespace frambolt
