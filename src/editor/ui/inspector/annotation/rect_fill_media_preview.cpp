/*
 * Shows the selected rectangle's fill picture and takes media dropped on it. Each editor notice is
 * boiled down to a request; only a request that differs from the last one starts a decode on the
 * thread pool, and the answer returns to the main thread, where it is kept if its request is still
 * the current one. Painting uses the stored picture and the drop flag, so it never waits for a
 * decode. A drop goes to the import controller together with the preview's kind.
 */
#include "editor/ui/inspector/annotation/rect_fill_media_preview.h"
#include "editor/editor_change_follow.h"

#include "editor/editing_context/timeline_editing_context.h"
#include "editor/editor_read_port.h"
#include "editor/ui/editor_palette.h"
#include "core/main_thread_check.h"
#include "export/stills/still_image_export.h"
#include "editor/import/import_controller.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace frambolt {

namespace palette = editor_palette;

namespace {

// One reader of fill pictures for every preview (it keeps the latest pictures).
const AnnotationFillPictureProvider& fillPictures()
{
    // Built on the first call, which comes from a pool thread; C++ guarantees that a local static
    // is initialised once even when several threads arrive together.
    static const AnnotationFillPictureProvider provider = fileAnnotationFillPictures();
    return provider;
}

bool carriesMedia(const QMimeData* data)
{
    // Only the offered formats are looked at, not whether they fit the preview's kind: any dragged
    // URL passes here, and the fit is left to the import controller at the drop.
    return data &&
           (data->hasUrls() || data->hasImage() || data->hasFormat(QStringLiteral("video/mp4")) ||
            data->hasFormat(QStringLiteral("video/quicktime")));
}

} // namespace

RectFillMediaPreview::RectFillMediaPreview(const EditorReadPort& reads, ImportController& imports,
                                           AnnotationRectFillStyle style, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_imports(imports), m_style(style)
{
    setObjectName(QStringLiteral("rectFillMediaPreview"));
    setAcceptDrops(true);
    setFixedHeight(112);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A fill video shows its frame at the playhead, which playback moves with a notice of the
    // time alone.
    followEditorChanges(reads, EditorChange::time, this, &RectFillMediaPreview::refresh);
    refresh();
}

// Answers still on their way hold this flag and return when they find it false, before they touch
// the widget.
RectFillMediaPreview::~RectFillMediaPreview()
{
    *m_alive = false;
}

QString RectFillMediaPreview::placeholderText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_style == AnnotationRectFillStyle::video ? QStringLiteral("Upload a fill video")
                                                     : QStringLiteral("Select a fill image");
}

QString RectFillMediaPreview::dropOverlayText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_style == AnnotationRectFillStyle::video ? QStringLiteral("Drop video to set fill")
                                                     : QStringLiteral("Drop image to set fill");
}

void RectFillMediaPreview::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorViewState& state = m_reads.state();
    std::optional<AnnotationRectFillRequest> request;
    // No selection, or a selected id that is no longer among the annotations, leaves the request
    // empty and so leads to the placeholder.
    if (const auto& id = state.selection.selectedAnnotationID) {
        const auto it = std::ranges::find(state.annotations, *id, &EditorAnnotation::id);
        if (it != state.annotations.end())
            request = annotationRectFillRequest(serializeAnnotation(*it), state.playbackTime,
                                                m_reads.timelineContext().timelineDuration());
    }
    // Playback calls this again and again; an equal request starts neither a decode nor a repaint.
    // A failed decode is not repeated either until the request has changed.
    if (request == m_request)
        return;
    // Set before the decode starts, because the answer is compared with it. The old picture stays
    // on screen until the new one arrives, which avoids a flash of the placeholder.
    m_request = request;
    if (!request) {
        // No decode follows, so the picture is cleared and announced here. An answer still under
        // way no longer matches the empty request and is dropped.
        m_picture = {};
        update();
        emit pictureChanged();
        return;
    }
    // The decode runs on the pool; only the answer to the latest request is shown.
    QPointer<RectFillMediaPreview> self(this);
    // The copy keeps the flag itself alive after the widget is gone.
    std::shared_ptr<bool> alive = m_alive;
    startOnPool(*QThreadPool::globalInstance(), [self, alive, request = *request] {
        std::optional<QImage> picture = fillPictures()(request);
        // Posted to the application object, which outlives the preview; the widget's members are
        // read and written only back on that thread.
        invokeOnThreadOf(QCoreApplication::instance(),
                         [self, alive, request, picture = std::move(picture)] {
                             // If the playhead asks for A and then B, a late answer for A finds B
                             // in m_request and is dropped, whichever decode ends first.
                             if (!*alive || !self || self->m_request != request)
                                 return;
                             // A failed decode becomes a null image, which paints as the
                             // placeholder.
                             self->m_picture = picture.value_or(QImage());
                             self->update();
                             emit self->pictureChanged();
                         });
    });
}

void RectFillMediaPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-point border on pixel centres and keeps it inside the
    // widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 10, 10);
    painter.save();
    painter.setClipPath(shape);
    if (!m_picture.isNull()) {
        // Scaled to fill, the overflow cut.
        const QSizeF source = m_picture.size();
        // The larger ratio covers the frame in both directions. A 1920 × 1080 picture in a 275 ×
        // 111 frame gives max(0.143, 0.103), so it is drawn about 275 × 155 and loses some 22
        // points at the top and at the bottom.
        const double cover =
            std::max(frame.width() / source.width(), frame.height() / source.height());
        const QSizeF drawn = source * cover;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            QRectF(frame.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn), m_picture);
    } else {
        painter.fillRect(frame, palette::white(0.05));
        QFont font = this->font();
        font.setPointSizeF(13);
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        painter.setPen(palette::white(0.6));
        painter.drawText(frame.adjusted(10, 0, -10, 0), Qt::AlignCenter | Qt::TextWordWrap,
                         placeholderText());
    }
    const double shadeHeight = std::min(frame.height(), 112.0);
    QLinearGradient shade(0, frame.bottom(), 0, frame.bottom() - shadeHeight);
    shade.setColorAt(0, palette::black(0.55));
    shade.setColorAt(1, palette::black(0));
    painter.fillRect(QRectF(frame.left(), frame.bottom() - shadeHeight, frame.width(), shadeHeight),
                     shade);
    if (m_dropTargeted) {
        painter.fillPath(shape, palette::black(0.28));
        QPen dashed(palette::white(0.45), 1.2);
        // Qt counts dashes in pen widths, so dividing by 1.2 gives dashes of 5 and gaps of 4
        // points. The clip is still set and hides the outer half of this stroke.
        dashed.setDashPattern({5 / 1.2, 4 / 1.2});
        painter.strokePath(shape, dashed);
        QFont font = this->font();
        font.setPointSizeF(11);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        const QString text = dropOverlayText();
        const QSizeF textSize = QFontMetricsF(font).size(Qt::TextSingleLine, text);
        const QRectF badge(frame.center() -
                               QPointF(textSize.width() / 2 + 10, textSize.height() / 2 + 6),
                           QSizeF(textSize.width() + 20, textSize.height() + 12));
        QPainterPath plate;
        plate.addRoundedRect(badge, 7, 7);
        painter.fillPath(plate, palette::black(0.35));
        painter.setPen(palette::white(0.9));
        painter.drawText(badge, Qt::AlignCenter, text);
    }
    // Drops the clip first, or the border would lose its outer half.
    painter.restore();
    painter.setPen(QPen(palette::white(0.14), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void RectFillMediaPreview::dragEnterEvent(QDragEnterEvent* event)
{
    // An enter event left unaccepted brings no leave or drop, so the flag may stay untouched.
    if (!carriesMedia(event->mimeData()))
        return;
    event->acceptProposedAction();
    m_dropTargeted = true;
    update();
}

void RectFillMediaPreview::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropTargeted = false;
    update();
}

void RectFillMediaPreview::dropEvent(QDropEvent* event)
{
    // Qt sends a drop in place of a leave, so the overlay has to be cleared here too, whether or
    // not the media is taken.
    m_dropTargeted = false;
    update();
    if (m_imports.handleAnnotationRectFillMediaDrop(*event->mimeData(), m_style))
        event->acceptProposedAction();
}

} // namespace frambolt
