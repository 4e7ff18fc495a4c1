#pragma once

// One preset of the text annotation's "Presets" block: a miniature of the preset in its own
// plate, border, colour and font with the preset's title under it, outlined while selected.
// A click reports itself; the picker applies the preset.
//
// Thread contract: main thread only.

#include "render/text/caption_style_presets.h"
#include "render/text/text_layout.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace frambolt {

class CaptionPresetTile : public QWidget {
    Q_OBJECT
public:
    // `resolveFont` finds the preset's family (unset: the family by name alone).
    CaptionPresetTile(CaptionStylePreset preset, CaptionStyleSettings style,
                      TextFontResolver resolveFont, QWidget* parent = nullptr);
    CaptionStylePreset preset() const { return m_preset; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // The font the title is set in.
    QFont titleFont() const;
    // How the title is set in the tile when it is `width` wide: the font shrunk down to 60 %
    // until the title fits on two lines, breaking between words, or inside a word too long for
    // a line when even 60 % leaves it wider than the tile; `fits` is false when no way fits.
    struct TitleLayout {
        QFont font;
        int flags = 0; // for QPainter::drawText
        QRectF rect;
        QString text;      // as drawn: the title, or its start when it cannot fit
        bool fits = false; // the title whole on at most two lines, broken between words
    };
    TitleLayout titleLayout(int width) const;
    TitleLayout titleLayout() const { return titleLayout(width()); }

    QSize sizeHint() const override { return {60, 62}; }
    QSize minimumSizeHint() const override { return {30, 62}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CaptionStylePreset m_preset;
    CaptionStyleSettings m_style;
    TextFontResolver m_resolveFont;
    bool m_selected = false;
};

} // namespace frambolt
