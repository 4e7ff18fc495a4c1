/*
 * Paints a rounded panel and, over it, the bars and optional playhead that
 * `mediaGalleryPreviewWaveformLayout` computes from the levels, the canvas size and the progress.
 * The setters store a value and schedule a repaint only when it differs from the one held. The
 * layout is computed afresh in each paint, so a resize needs no extra step.
 */
#include "editor/ui/gallery/media_preview_waveform_view.h"

#include "editor/model/media_gallery/media_preview_waveform.h"
#include "editor/ui/gallery/media_gallery_style.h"
#include "core/main_thread_check.h"

#include <QPainter>
#include <QPainterPath>

namespace frambolt {

MediaPreviewWaveformView::MediaPreviewWaveformView(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(164);
}

void MediaPreviewWaveformView::setLevels(std::vector<float> levels)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (levels == m_levels)
        return;
    m_levels = std::move(levels);
    update();
}

void MediaPreviewWaveformView::setProgress(double progress)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

void MediaPreviewWaveformView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so that the 1-wide outline, which is centred on its path, is
    // not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(editor_palette::white(0.08), 1));
    p.setBrush(editor_palette::white(0.04));
    p.drawRoundedRect(box, 18, 18);

    const QRectF canvas = QRectF(rect()).adjusted(16, 12, -16, -12);
    const std::span<const float> levels = m_levels.empty() ? mediaGalleryPreviewPlaceholderLevels()
                                                           : std::span<const float>(m_levels);
    const MediaPreviewWaveformLayout layout =
        mediaGalleryPreviewWaveformLayout(levels, canvas.width(), canvas.height(), m_progress);
    p.setPen(Qt::NoPen);
    p.save();
    // The layout is given only the canvas size, so its rectangles start at 0, 0 and have to be
    // shifted to the canvas corner.
    p.translate(canvas.topLeft());
    for (const MediaPreviewWaveformBar& bar : layout.bars) {
        p.setBrush(bar.lit ? media_gallery_style::green(0.96) : editor_palette::white(0.18));
        p.drawRoundedRect(bar.rect, 2, 2);
    }
    if (layout.playhead) {
        p.setBrush(editor_palette::white(0.78));
        p.drawRoundedRect(*layout.playhead, 1, 1);
    }
    p.restore();
}

} // namespace frambolt
