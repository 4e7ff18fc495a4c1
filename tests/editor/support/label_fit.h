#pragma once

// Finds the texts of a shown pane that are not drawn whole: every visible label whose text
// needs more room than its contents rect (on one line, or on the lines its word wrap gives
// it), every segment label of a segmented strip that does not fit between its separators, and
// every caption preset tile whose title does not fit on its two lines. Texts drawn apart from a
// label (the titles of a general segmented control, a fitted button's, a wallpaper tile's
// name) count when cut without their tooltip naming them whole, and a wallpaper tile when the
// picker's row shows only part of it.

#include "editor/ui/fitted_text_button.h"
#include "editor/ui/inspector/annotation/caption_preset_picker.h"
#include "editor/ui/inspector/general/background_pickers.h"
#include "editor/ui/inspector/layout/general_segmented_control.h"
#include "editor/ui/inspector/rows/inspector_segmented_strip.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTextDocument>

namespace frambolt::test {

inline QStringList cutTexts(const QWidget& root)
{
    QStringList cut;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&root) || label->text().isEmpty())
            continue;
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich)
            continue;
        const int margin = label->margin();
        const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect needed = QFontMetrics(label->font()).boundingRect(room, flags, label->text());
        if (needed.width() > room.width() || needed.height() > room.height())
            cut << QStringLiteral("label \"%1\" needs %2x%3 in %4x%5")
                       .arg(label->text())
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(room.width())
                       .arg(room.height());
    }
    for (const InspectorSegmentedStrip* strip : root.findChildren<InspectorSegmentedStrip*>()) {
        if (!strip->isVisibleTo(&root))
            continue;
        for (int index = 0; index < strip->count(); ++index)
            if (!strip->labelFits(index))
                cut << QStringLiteral("segment \"%1\" of a %2 px strip")
                           .arg(strip->labelText(index))
                           .arg(strip->width());
    }
    for (const CaptionPresetTile* tile : root.findChildren<CaptionPresetTile*>())
        if (tile->isVisibleTo(&root) && !tile->titleLayout().fits)
            cut << QStringLiteral("preset tile \"%1\" %2 px wide")
                       .arg(tile->accessibleName())
                       .arg(tile->width());
    for (const auto* control : root.findChildren<GeneralSegmentedControl*>()) {
        if (!control->isVisibleTo(&root))
            continue;
        for (int index = 0; index < control->count(); ++index) {
            const FittedText shown = control->fittedTitle(index);
            if (!shown.whole && !shown.text.isEmpty())
                cut << QStringLiteral("segment \"%1\" of \"%2\", %3 px wide")
                           .arg(shown.text, control->accessibleName())
                           .arg(control->width());
        }
    }
    for (const auto* button : root.findChildren<FittedTextButton*>())
        if (button->isVisibleTo(&root) && !button->shownText().whole &&
            button->toolTip() != button->text())
            cut << QStringLiteral("button \"%1\" %2 px wide")
                       .arg(button->text())
                       .arg(button->width());
    for (const auto* picker : root.findChildren<WallpaperPresetPicker*>()) {
        if (!picker->isVisibleTo(&root))
            continue;
        const QWidget* viewport = picker->row().viewport();
        const int scrolled = picker->row().horizontalScrollBar()->value();
        for (const QWidget* tile : picker->tiles()) {
            const QRect onRow = tile->geometry().translated(-scrolled, 0);
            const bool partly = onRow.right() >= 0 && onRow.left() < viewport->width() &&
                                !viewport->rect().contains(onRow);
            if (partly)
                cut << QStringLiteral("wallpaper tile \"%1\" cut by the row's edge")
                           .arg(tile->accessibleName());
            if (!wallpaperTileName(tile->accessibleName()).whole)
                cut << QStringLiteral("wallpaper name \"%1\"").arg(tile->accessibleName());
        }
    }
    return cut;
}

} // namespace frambolt::test
