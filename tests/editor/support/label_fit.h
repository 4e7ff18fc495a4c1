#pragma once

// Finds the texts of a shown pane that are not drawn whole: every visible label whose text
// needs more room than its contents rect (on one line, or on the lines its word wrap gives
// it), every segment label of a segmented strip that does not fit between its separators, and
// every caption preset tile whose title does not fit on its two lines.

#include "editor/ui/inspector/annotation/caption_preset_picker.h"
#include "editor/ui/inspector/rows/inspector_segmented_strip.h"

#include <QFontMetrics>
#include <QLabel>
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
    return cut;
}

} // namespace frambolt::test
