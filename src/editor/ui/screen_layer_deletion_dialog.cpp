/*
 * Builds the modal question asked before a layer is deleted and turns the button that ended it
 * into a bool. confirmDeletingScreenLayer() takes the box from makeScreenLayerDeletionDialog(),
 * runs it and judges the answer by the clicked button's role.
 */
#include "editor/ui/screen_layer_deletion_dialog.h"

#include <QPushButton>

namespace frambolt {

std::unique_ptr<QMessageBox> makeScreenLayerDeletionDialog(QWidget* parent,
                                                           const TimelineClip& clip,
                                                           const ScreenLayerDeletionImpact& impact)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Warning);
    box->setWindowModality(Qt::ApplicationModal);
    box->setText(screenLayerDeletionMessageText(clip));
    box->setInformativeText(screenLayerDeletionInformativeText(impact));
    // Wide enough for the sentence about the dependents to read in two or three lines.
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 360px; }"));
    box->addButton(QStringLiteral("Delete Layer"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Return and Escape both lead to Cancel, so a stray key press cannot delete anything.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return box;
}

bool confirmDeletingScreenLayer(QWidget* parent, const TimelineClip& clip,
                                const ScreenLayerDeletionImpact& impact)
{
    const std::unique_ptr<QMessageBox> box = makeScreenLayerDeletionDialog(parent, clip, impact);
    box->exec();
    // The role is compared, so the button's text can change freely; Cancel has RejectRole and
    // gives false.
    return box->buttonRole(box->clickedButton()) == QMessageBox::DestructiveRole;
}

} // namespace frambolt
