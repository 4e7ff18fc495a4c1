/*
 * Draws one preset as a small plate with its title and reports clicks on it. titleFont picks the
 * starting font, and titleLayout shrinks it until the title fits a given width. paintEvent draws
 * that result at the tile's own width, while other callers can ask about a width the tile does not
 * have yet and read `fits`.
 */
#include "editor/ui/inspector/annotation/caption_preset_tile.h"

#include "editor/model/annotation_look/caption_preset_tile_look.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/fitted_text.h"
#include "core/main_thread_check.h"
#include "render/text/text_defaults.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace frambolt {

namespace palette = editor_palette;

CaptionPresetTile::CaptionPresetTile(CaptionStylePreset preset, CaptionStyleSettings style,
                                     TextFontResolver resolveFont, QWidget* parent)
    : QWidget(parent), m_preset(preset), m_style(std::move(style)),
      m_resolveFont(std::move(resolveFont))
{
    setObjectName(QStringLiteral("captionPresetTile:") + title(preset));
    setCursor(Qt::PointingHandCursor);
    setToolTip(title(preset));
    setAccessibleName(title(preset));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(62);
}

void CaptionPresetTile::setSelected(bool selected)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QFont CaptionPresetTile::titleFont() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double size = captionStylePresetPreviewPointSize(m_style);
    // The font is looked for in three steps: the resolver's answer, then the preset's family by
    // name, then the widget's own font in the preview size and weight.
    if (m_resolveFont) {
        if (auto resolved = m_resolveFont(m_style.fontName, size,
                                          fontWeightOption(m_style.fontWeight).appKitWeight)) {
            // Sets the preview size on whatever font the resolver returned, since titleLayout
            // takes this size as its 100 %.
            resolved->setPointSizeF(size);
            return *resolved;
        }
    }
    QFont font = this->font();
    // A named family without a resolver result is set at a fixed 10.5 points, and neither the
    // preview size nor the preview weight is applied to it.
    if (m_style.fontName && !m_style.fontName->isEmpty()) {
        font.setFamily(*m_style.fontName);
        font.setPointSizeF(10.5);
        return font;
    }
    font.setPointSizeF(size);
    font.setWeight(captionStylePresetPreviewFontWeight(m_style.fontWeight));
    return font;
}

namespace {

// The plate inside the tile's outline.
QRectF plateRect(const QRect& tile)
{
    return QRectF(tile).adjusted(3, 3, -3, -3);
}

bool fitsTwoLines(const QFont& font, const QRectF& rect, int flags, const QString& text)
{
    // Wrapping cannot narrow a single word wider than the rectangle, so the width test is what
    // rejects it. The height test counts lines: at a line spacing of 14 the limit is 35, which
    // lets two lines of 28 pass and stops three of 42.
    const QFontMetricsF metrics(font);
    const QRectF needed = metrics.boundingRect(rect, flags, text);
    // Fewer than three lines: the measured height of two lines may round up past twice the
    // line spacing.
    return needed.width() <= rect.width() + 0.5 && needed.height() < metrics.lineSpacing() * 2.5;
}

} // namespace

CaptionPresetTile::TitleLayout CaptionPresetTile::titleLayout(int width) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    TitleLayout layout;
    // The plate takes 3 pixels off each side and the text margin 8 more, so a tile 60 wide leaves
    // 60 - 6 - 16 = 38 for the title.
    layout.rect = plateRect(QRect(0, 0, width, height())).adjusted(8, 2, -8, -2);
    const QFont font = titleFont();
    const QString text = title(m_preset);
    layout.font = font;
    layout.text = text;
    // Lines break between words only: a word is never split over two lines.
    layout.flags = Qt::AlignCenter | Qt::TextWordWrap;
    // Each step scales the starting font, not the previous step's, so the sizes fall evenly: 10
    // points goes 10, 9.5, 9 and so on to 4. The first size that fits is the largest of them.
    for (int step = 0; step <= 12; ++step) { // 100 % down to 40 % by 5 %
        layout.font.setPointSizeF(font.pointSizeF() * (1.0 - 0.05 * step));
        if (fitsTwoLines(layout.font, layout.rect, layout.flags, text)) {
            layout.fits = true;
            return layout;
        }
    }
    // Past that, one line ending after a whole word; the tile's tooltip names it whole.
    const FittedText line = fitTextToWidth(text, layout.font, layout.rect.width());
    // The wrap flag is dropped because the fitted text is a single line. `fits` stays false on
    // this path, even if the line happens to hold the whole title.
    layout.flags = Qt::AlignCenter;
    layout.font = line.font;
    layout.text = line.text;
    return layout;
}

void CaptionPresetTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(2, 2, -2, -2);
    // The miniature: the preset's plate and border, its title in its colour and font.
    const CaptionPresetTileLook look = captionStylePresetTileLook(m_style);
    const QRectF plate = plateRect(rect());
    QPainterPath plateShape;
    plateShape.addRoundedRect(plate, look.cornerRadius, look.cornerRadius);
    painter.fillPath(plateShape, look.fill);
    painter.strokePath(plateShape, QPen(look.border, look.borderWidth));
    const TitleLayout layout = titleLayout(width());
    const QString& text = layout.text;
    painter.setFont(layout.font);
    // The shadow is the same text drawn 1 pixel lower, and has to be painted before the title so
    // that the title covers it.
    if (look.shadowRadius > 0) {
        painter.setPen(palette::black(look.shadowOpacity));
        painter.drawText(layout.rect.translated(0, 1), layout.flags, text);
    }
    painter.setPen(look.text);
    painter.drawText(layout.rect, layout.flags, text);
    // The tile's outline: indigo and glowing when selected.
    QPainterPath outline;
    outline.addRoundedRect(outer, 12, 12);
    if (m_selected) {
        // The wide, faint stroke goes down first as the glow, and the thin, brighter one is drawn
        // over its middle.
        painter.strokePath(outline, QPen(palette::rgb(0.45, 0.48, 1.0, 0.18), 4));
        painter.strokePath(outline, QPen(palette::rgb(0.54, 0.58, 1.0, 0.76), 1.3));
    } else {
        painter.strokePath(outline, QPen(palette::white(0.10), 1));
    }
}

void CaptionPresetTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // letting go outside the tile cancels the click.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace frambolt
