/*
 * Paints the timeline's rows and playhead and finds what lies under the pointer. Data passes from
 * the frame into row plans and hit regions, then into one image per row, then into a layer of the
 * rows in view, which paintEvent lays on the widget with the zoom cues and the playhead. Each
 * stage is kept until something it was made from changes. Pointer events are matched against the
 * same plans that painting uses, then passed to the tools. Plans are indexed by row, so whoever
 * changes the frame's rows must call invalidateRows() before the canvas is painted or queried
 * again.
 */
#include "editor/ui/timeline/timeline_track_canvas.h"

#include "editor/editor_read_port.h"
#include "editor/ui/horizontal_scroll_sync.h"
#include "editor/model/timeline/timeline_clip_lists.h"
#include "editor/model/timeline/timeline_gestures.h"
#include "editor/model/timeline/timeline_screen_row.h"
#include "editor/model/timeline/timeline_waveforms.h"
#include "editor/editing_context/timeline_selection.h"
#include "editor/timeline/timeline_view_rows.h"
#include "editor/ui/editor_icons.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/timeline/timeline_paint.h"
#include "editor/ui/timeline/timeline_zoom_cue_paint.h"
#include "project/timeline_queries.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/preview/preview_controller.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <set>

namespace frambolt {

using namespace timeline_bar;
namespace palette = editor_palette;

namespace {

// An annotation row with more than 80 clips is drawn as plain bars without titles or trim handles;
// one with exactly 80 still gets full clips.
constexpr double kCompactRowThreshold = 80;
// A row's image reaches this far above and below the row: the drop marker of a layer
// reorder and the trim handle's shadow stand out of it.
constexpr double kRowImageOverhang = 3;
// The playhead's image: its line's column is this far from the image's left edge, and the
// knob's antialiased rim fits either side.
constexpr int kPlayheadSpriteLeft = 5;
// The image spans columns -5 to 6 about the line's column 0. The knob reaches from -3.5 to 4.5, so
// its soft rim stays inside.
constexpr int kPlayheadSpriteWidth = 12;

bool isScreenItem(const EditorTimelineClipItem& item)
{
    return item.selectionTarget && std::holds_alternative<selection::Screen>(*item.selectionTarget);
}

// There is one gap fewer than there are rows. No rows must give 0, as the formula alone would give
// minus one gap.
double rowsHeight(std::size_t count)
{
    const double n = double(count);
    return count == 0 ? 0 : kRowHeight * n + kRowSpacing * (n - 1);
}

} // namespace

// The reads, controller, frame, follower and tools are kept as references, so they must outlive
// the canvas.
TimelineTrackCanvas::TimelineTrackCanvas(const EditorReadPort& reads, TimelineController& timeline,
                                         const TimelineBarFrame& frame,
                                         HorizontalScrollFollower& follower, TimelineTools& tools,
                                         QWidget* parent)
    : QWidget(parent), m_reads(reads), m_timeline(timeline), m_frame(frame), m_follower(follower),
      m_tools(tools)
{
    setObjectName(QStringLiteral("timelineTrackCanvas"));
    // Moves must arrive with no button held too, since hover and the cursor's shape are worked out
    // from them.
    setMouseTracking(true);
    // Opaque (it lays what lies beneath it first): a playhead step repaints the canvas alone,
    // not the panes beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The plan survives a sideways scroll because its rectangles are in track coordinates; just
    // the composed layer is stale.
    connect(&follower, &HorizontalScrollFollower::originChanged, this, [this] {
        m_rowsLayerValid = false;
        update();
    });
}

// The plan is built again at the next paint or query, not here, so several calls in a row cost one
// rebuild. Row images are kept and compared with the new rows; use redrawRows() when that
// comparison can't notice the change.
void TimelineTrackCanvas::invalidateRows()
{
    m_planned = false;
    m_rowsLayerValid = false;
    update();
}

// Asks for a repaint of two narrow strips, the playhead's new place and the one it was last
// painted at. The painted place is recorded by paintEvent, not here: if the playhead goes from 100
// to 101 to 102 before a paint, both calls still include 100, so no old line is left behind.
void TimelineTrackCanvas::updatePlayhead()
{
    const double x = m_frame.playheadX() - m_follower.origin().x();
    if (x == m_paintedPlayheadX)
        return;
    m_lastPlayheadDirty = playheadRect(x).toAlignedRect();
    // Left of -10 the old image ended at -3 or further left, outside the widget, so there is
    // nothing to wipe.
    if (m_paintedPlayheadX >= -10)
        m_lastPlayheadDirty |= playheadRect(m_paintedPlayheadX).toAlignedRect();
    update(m_lastPlayheadDirty);
}

void TimelineTrackCanvas::setVerticalOffset(double offset)
{
    const double clamped = std::clamp(offset, 0.0, maximumVerticalOffset());
    // A listener that answers the signal by setting the same offset again stops here, so the two
    // can't call each other endlessly.
    if (clamped == m_verticalOffset)
        return;
    m_verticalOffset = clamped;
    m_rowsLayerValid = false;
    update();
    emit verticalOffsetChanged();
}

// Two heights are used: the natural one decides whether the rows scroll at all, the content height
// how far. The result is never negative, so it can serve as the upper bound of a clamp.
double TimelineTrackCanvas::maximumVerticalOffset() const
{
    const double natural = timelineRowsNaturalHeight(int(m_frame.rows.size()),
                                                     std::max(int(m_frame.rows.size()) - 3, 1));
    if (natural <= height())
        return 0;
    return std::max(timelineRowsContentHeight(int(m_frame.rows.size())) - height(), 0.0);
}

// Builds, once per invalidation, what each row draws and which regions take the pointer. Regions
// are in track coordinates and are listed in row order; which of several overlapping ones wins is
// settled in hitTest, not by the order they are added here, except between equals.
void TimelineTrackCanvas::planRows()
{
    if (m_planned)
        return;
    m_planned = true;
    m_plans.assign(m_frame.rows.size(), {});
    m_hits.clear();
    const double w = m_frame.trackWidth;
    for (std::size_t i = 0; i < m_frame.rows.size(); ++i) {
        const EditorTimelineTrackRow& row = m_frame.rows[i];
        RowPlan& plan = m_plans[i];
        const double top = timelineRowTop(int(i));
        // A hidden or empty row keeps its default plan: nothing rendered and no hit regions, so
        // the pointer passes through it.
        if (row.isHidden || !row.hasContent)
            continue;
        const bool annotationRow = isTimelineAnnotationRow(row.id);
        plan.zoomPrompt = shouldHideTextTimelineLayersForZoom(row, w, m_frame.duration);
        // Says whether the row takes the pointer over its full width. Annotation rows do unless
        // they show the zoom prompt; of the others just camera and audio do. The screen row
        // doesn't, since each of its layers gets a region of its own.
        plan.gestureLayer =
            annotationRow || plan.zoomPrompt
                ? !plan.zoomPrompt
                : row.id == timeline_row_id::camera() || row.id == timeline_row_id::audio();
        plan.compact = annotationRow && double(row.clips.size()) > kCompactRowThreshold;
        if (plan.zoomPrompt)
            continue;
        // Painting, hit testing and itemRect all read this list, so an item left out of it is
        // neither drawn nor found.
        plan.rendered =
            timelineRenderedVisualClips(row, w, m_frame.viewportWidth, m_frame.scrollOffset,
                                        m_frame.duration, m_frame.interaction);
        if (row.id == timeline_row_id::screen()) {
            for (const EditorTimelineClipItem& item : plan.rendered) {
                QRectF rect = timelineClipFrame(item, w, kRowHeight, m_frame.duration);
                // A very short layer is still 3 wide for the pointer, the same minimum paintClip
                // draws it with.
                rect.setWidth(std::max(rect.width(), 3.0));
                m_hits.push_back({TimelineHitKind::screenLayer, rect.translated(0, top), int(i),
                                  item.id, item.selectionTarget,
                                  timelineClipZIndex(item, row.id, m_frame.interaction),
                                  std::nullopt});
            }
            // Cue rectangles are relative to a clip, which is inset by 1 at the top and bottom of
            // its row. That is why the height is reduced by 2 and the result moved down by 1.
            for (const TimelineZoomCueHitRegion& cue :
                 m_timeline.zoomCues().timelineZoomCueHitRegions(row.clips, w, m_frame.duration,
                                                                 kRowHeight - 2))
                m_hits.push_back({TimelineHitKind::zoomCueMarker, cue.rect.translated(0, top + 1),
                                  int(i), QString(), selection::Screen{cue.clipID}, 0, std::nullopt,
                                  cue});
        }
        // Compact rows get no handles, and the screen row is left out because it is no gesture
        // layer; paintClip draws none there either.
        if (plan.gestureLayer && !plan.compact) {
            for (const EditorTimelineClipItem& item : plan.rendered) {
                if (!showsTrimHandle(item))
                    continue;
                const QRectF rect = timelineClipFrame(item, w, kRowHeight, m_frame.duration);
                const auto handle = timelineTrimHandleGeometry(TrimHandle::end, rect.x(),
                                                               rect.width(), kRowHeight - 2);
                if (!handle)
                    continue;
                // The region is a square of the hit size about the handle's centre, whatever
                // diameter the handle is drawn with. hitTest narrows it to a circle.
                const double half = timeline_gesture::kTrimHandleHitSize / 2;
                const QPointF centre = handle->centre + QPointF(0, top + 1);
                m_hits.push_back({TimelineHitKind::trimHandle,
                                  QRectF(centre - QPointF(half, half), QSizeF(2 * half, 2 * half)),
                                  int(i), item.id, item.selectionTarget,
                                  timelineClipZIndex(item, row.id, m_frame.interaction),
                                  TrimHandle::end});
            }
        }
        // The item ID stays empty because the region stands for the whole row; hitTest then looks
        // for the item under the pointer, and may find none in a gap.
        if (plan.gestureLayer)
            m_hits.push_back({TimelineHitKind::rowGesture, QRectF(0, top, w, kRowHeight), int(i),
                              QString(), std::nullopt, 0, std::nullopt});
    }
    // Comes last because it walks the rendered lists filled in above.
    planWaveforms();
}

// Chooses a waveform for each rendered item that can show one, and starts the loads still missing.
// With waveforms switched off the set of shown ones stays empty, so the call at the end keeps no
// load running.
void TimelineTrackCanvas::planWaveforms()
{
    std::set<QString> shown;
    if (m_reads.settings().preview().editorPreviewTimelineWaveformsEnabled()) {
        const TimelineWaveformLookups lookups =
            timelineWaveformLookups(m_reads.state().editorTimeline);
        // Clips cut from one file share an identity, so it is worked out once per file in each
        // planning.
        std::map<QUrl, QString> identities;
        for (std::size_t i = 0; i < m_plans.size(); ++i) {
            RowPlan& plan = m_plans[i];
            if (plan.compact || isTimelineAnnotationRow(m_frame.rows[i].id))
                continue;
            for (const EditorTimelineClipItem& item : plan.rendered) {
                if (item.isHidden)
                    continue;
                const QRectF rect =
                    timelineClipFrame(item, m_frame.trackWidth, kRowHeight, m_frame.duration);
                // Uses the width paintClip draws, with its minimum of 3, so the bars are counted
                // for the clip as it appears.
                const int bars = timelineWaveformBarCount(std::max(rect.width(), 3.0));
                if (bars == 0)
                    continue;
                std::optional<TimelineClip> source = timelineWaveformSourceClip(item, lookups);
                if (!source)
                    continue;
                auto identity = identities.find(source->sourceURL);
                if (identity == identities.end())
                    identity =
                        identities
                            .emplace(source->sourceURL, TimelineWaveformCacheService::cacheIdentity(
                                                            source->sourceURL.toLocalFile()))
                            .first;
                // A state in whatever phase counts as asked for, so planning again during a load
                // doesn't start a second one.
                if (!m_timeline.waveforms().timelineWaveformStates().contains(identity->second))
                    m_timeline.waveforms().ensureTimelineWaveformLoaded(source->sourceURL);
                shown.insert(identity->second);
                // The source is moved into the plan here, so whatever needs its URL has to come
                // before this line.
                plan.waveforms[item.id] = WaveformPlan{std::move(*source), identity->second, bars};
            }
        }
    }
    // Loads of waveforms no longer drawn are cancelled.
    m_timeline.waveforms().retainTimelineWaveformLoads(shown);
}

// Returns 0 for an item without a planned waveform, be it unknown, too narrow, or in a row that
// carries none.
int TimelineTrackCanvas::waveformBarCount(const QString& itemID)
{
    planRows();
    for (const RowPlan& plan : m_plans) {
        if (const auto found = plan.waveforms.find(itemID); found != plan.waveforms.end())
            return found->second.barCount;
    }
    return 0;
}

// Gives null until the waveform is ready, and the clip is then painted without it. The pointer
// leads into the cache, which a later call may empty, so it has to be used before the next call;
// paintClip paints with it at once.
const QImage* TimelineTrackCanvas::waveformImage(const WaveformPlan& plan, QSizeF size)
{
    const auto state = m_timeline.waveforms().timelineWaveformStates().find(plan.identity);
    if (state == m_timeline.waveforms().timelineWaveformStates().end() ||
        state->second.phase != TimelineWaveformState::Phase::ready)
        return nullptr;
    // The key names the audio, the part of it used, the drawn size and the number of bars. Sizes
    // are rounded to two decimals, so widths of 120.001 and 120.004 share one image.
    const QString key = QStringLiteral("%1|%2|%3|%4x%5|%6")
                            .arg(plan.identity)
                            .arg(plan.source.sourceStartOffset, 0, 'g', 12)
                            .arg(plan.source.duration, 0, 'g', 12)
                            .arg(size.width(), 0, 'f', 2)
                            .arg(size.height(), 0, 'f', 2)
                            .arg(plan.barCount);
    auto cached = m_waveformImages.find(key);
    if (cached == m_waveformImages.end()) {
        // Bound the cache: zooming makes a new size for every step.
        if (m_waveformImages.size() > 512)
            m_waveformImages.clear();
        const std::vector<double> levels =
            timelineWaveformDisplayLevels(plan.source, state->second.waveform, plan.barCount);
        cached =
            m_waveformImages.insert(key, timelineWaveformImage(levels, size, devicePixelRatioF()));
    }
    return &cached.value();
}

const std::vector<TimelineHitRegion>& TimelineTrackCanvas::hitRegions()
{
    planRows();
    return m_hits;
}

// For example, with the origin at 300 and a vertical offset of 20, the widget point (50, 10) is
// (350, 30) on the track. itemRect goes the other way.
QPointF TimelineTrackCanvas::toTrack(QPointF widgetPoint) const
{
    return widgetPoint + QPointF(m_follower.origin().x(), m_verticalOffset);
}

// Finds the region first and the item in it second. A hit without an item is a valid result: the
// pointer is then on a row that takes gestures, but between its items.
std::optional<TimelineCanvasHit> TimelineTrackCanvas::hitTest(QPointF widgetPoint)
{
    planRows();
    const QPointF point = toTrack(widgetPoint);
    // The kinds are tried in this order and the first with a match wins, so a trim handle takes
    // the pointer before the row it lies on, whatever their stacking order.
    for (TimelineHitKind kind : {TimelineHitKind::trimHandle, TimelineHitKind::zoomCueMarker,
                                 TimelineHitKind::screenLayer, TimelineHitKind::rowGesture}) {
        const TimelineHitRegion* best = nullptr;
        for (const TimelineHitRegion& region : m_hits) {
            if (region.kind != kind || !region.rect.contains(point))
                continue;
            // A trim handle takes the pointer in the circle of its square.
            if (kind == TimelineHitKind::trimHandle &&
                QLineF(region.rect.center(), point).length() > region.rect.width() / 2)
                continue;
            // Between equal ranks the later region wins. paintRow draws equal ranks in list order,
            // so the later one is also the one seen on top.
            if (!best || region.zIndex >= best->zIndex)
                best = &region;
        }
        if (!best)
            continue;
        TimelineCanvasHit hit{kind, best->rowIndex, std::nullopt, best->trimHandle, best->zoomCue};
        const EditorTimelineTrackRow& row = m_frame.rows[std::size_t(best->rowIndex)];
        const double top = timelineRowTop(best->rowIndex);
        double topZ = -1;
        for (const EditorTimelineClipItem& item : m_plans[std::size_t(best->rowIndex)].rendered) {
            // Trim handles and screen layers name their item, so the others are passed over. Cue
            // markers and whole rows name none and take the topmost item under the pointer.
            if (!best->itemID.isEmpty() && item.id != best->itemID)
                continue;
            QRectF rect = timelineClipFrame(item, m_frame.trackWidth, kRowHeight, m_frame.duration);
            rect.translate(0, top);
            // Must match the widening in planRows. A layer 1 wide at 100 has a region up to 103;
            // without this, a pointer at 102 would hit the region but find no item.
            rect.setWidth(std::max(rect.width(), 3.0));
            const double z = timelineClipZIndex(item, row.id, m_frame.interaction);
            if (kind == TimelineHitKind::trimHandle) {
                hit.item = item; // the handle's own item, wherever the pointer is on it
                break;
            }
            if (rect.contains(point) && z >= topZ) {
                topZ = z;
                hit.item = item;
            }
        }
        return hit;
    }
    return std::nullopt;
}

// The result is in widget coordinates and may lie outside the visible part. It is the item's true
// frame, without the minimum width of 3, and is empty when the item isn't in a rendered list.
std::optional<QRectF> TimelineTrackCanvas::itemRect(const QString& itemID)
{
    planRows();
    for (std::size_t i = 0; i < m_plans.size(); ++i) {
        for (const EditorTimelineClipItem& item : m_plans[i].rendered) {
            if (item.id != itemID)
                continue;
            const QRectF rect =
                timelineClipFrame(item, m_frame.trackWidth, kRowHeight, m_frame.duration);
            return rect.translated(-m_follower.origin().x(),
                                   timelineRowTop(int(i)) - m_verticalOffset);
        }
    }
    return std::nullopt;
}

// Answers from the last plan and makes none itself, so it is false before the first planning. A
// negative index turns into a huge unsigned one and fails the range check.
bool TimelineTrackCanvas::showsZoomPrompt(int rowIndex) const
{
    return std::size_t(rowIndex) < m_plans.size() && m_plans[std::size_t(rowIndex)].zoomPrompt;
}

// Like showsZoomPrompt, reads the last plan and returns false for an index out of range.
bool TimelineTrackCanvas::isCompact(int rowIndex) const
{
    return std::size_t(rowIndex) < m_plans.size() && m_plans[std::size_t(rowIndex)].compact;
}

// A line from 10.4 to 11.4 lies mostly in column 10, one from 10.6 in column 11. Rounding down
// rather than towards zero keeps this right left of the edge: -0.7 gives -1, not 0.
int TimelineTrackCanvas::playheadColumn(double x)
{
    // The column a one-point line from x covers most, as the ruler's own line does.
    return int(std::floor(x + 0.5));
}

QRectF TimelineTrackCanvas::playheadRect(double x) const
{
    return QRectF(playheadColumn(x) - kPlayheadSpriteLeft, 0, kPlayheadSpriteWidth, height());
}

// The image doesn't depend on where the playhead is along the track, so playback moves it without
// drawing it again. Vertical scrolling does redraw it, because the line and the knob scroll with
// the rows.
const QImage& TimelineTrackCanvas::playheadSprite()
{
    const double lineHeight = rowsHeight(m_frame.rows.size()) + 4;
    const qreal ratio = devicePixelRatioF();
    const auto key = std::make_tuple(m_verticalOffset, lineHeight, height(), ratio);
    if (m_playheadSpriteKey == key)
        return m_playheadSprite;
    m_playheadSpriteKey = key;
    // Sized in device pixels: at a ratio of 2 and a height of 200 it is 24 by 400. Setting the
    // ratio on the image then lets the drawing below work in points.
    m_playheadSprite = QImage((QSizeF(kPlayheadSpriteWidth, height()) * ratio).toSize(),
                              QImage::Format_ARGB32_Premultiplied);
    m_playheadSprite.setDevicePixelRatio(ratio);
    m_playheadSprite.fill(Qt::transparent);
    QPainter p(&m_playheadSprite);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(kPlayheadSpriteLeft, 0);
    // The line fills its column; the knob is centred on it.
    p.fillRect(QRectF(0, 4 - m_verticalOffset, 1, lineHeight), palette::white(0.82));
    p.setPen(Qt::NoPen);
    p.setBrush(palette::white(0.92));
    p.drawEllipse(QRectF(-3.5, 1 - m_verticalOffset, 8, 8));
    return m_playheadSprite;
}

void TimelineTrackCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A taller canvas has less to scroll, so an offset that was allowed before may now be too
    // large.
    m_verticalOffset = std::clamp(m_verticalOffset, 0.0, maximumVerticalOffset());
    m_rowsLayerValid = false;
}

// Collects the images of the rows in view first, because that shows whether one of them was
// painted anew. Only then is it decided whether the layer has to be composed again.
void TimelineTrackCanvas::paintRowsLayer()
{
    planRows();
    const qreal ratio = devicePixelRatioF();
    const double ox = m_follower.origin().x();

    // The rows in view, each from its own image (painted again only when its row changed).
    const int rowPaintsBefore = m_rowImagePaints;
    std::vector<std::pair<int, const QImage*>> rows;
    // The list gathered below holds pointers into this one, so it gets its final size before the
    // first is taken and must not be resized until they have been drawn.
    m_rowImages.resize(m_frame.rows.size());
    for (std::size_t i = 0; i < m_frame.rows.size(); ++i) {
        const double top = timelineRowTop(int(i));
        if (top > m_verticalOffset + height() || top + kRowHeight < m_verticalOffset)
            continue;
        // The image goes on a whole point, and the fraction is handed to rowImage so the row
        // itself stays in its exact place. With a row top of 60 and an offset of 10.4, y is 46 and
        // the image starts 3.6 above the row, which puts the row at 49.6.
        const double y = std::floor(top - kRowImageOverhang - m_verticalOffset);
        rows.emplace_back(int(y), &rowImage(int(i), y + m_verticalOffset - top));
    }
    const RowsLayerKey key{QPointF(ox, m_verticalOffset),
                           size(),
                           ratio,
                           m_frame.trackWidth,
                           m_frame.duration,
                           m_frame.viewportWidth,
                           m_frame.rows.size(),
                           maximumVerticalOffset() > 0 ? 18.0 : 0.0};
    // Recorded before the early return below; otherwise paintEvent would find another origin and
    // come back here at each paint.
    m_layerOrigin = key.origin;
    m_rowsLayerValid = true;
    // Rows built again to the same images over the same guides: the layer already shows them.
    if (m_rowsLayerKey == key && m_rowImagePaints == rowPaintsBefore)
        return;
    m_rowsLayerKey = key;

    if (m_rowsLayer.size() != size() * ratio) {
        m_rowsLayer = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_rowsLayer.setDevicePixelRatio(ratio);
    }
    m_rowsLayer.fill(Qt::transparent);
    ++m_rowsLayerPaints;
    QPainter p(&m_rowsLayer);

    // Guide lines of the ruler behind the rows, one pixel wide on whole pixels. Ticks never
    // share a place, so each is written straight into the cleared layer.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const double guideHeight = std::max(rowsHeight(m_frame.rows.size()) + 14, 0.0);
    const int guideTop = int(std::lround(6 - m_verticalOffset));
    const int guidePixels = int(std::lround(guideHeight));
    // Guides use the playhead's rounding, so the playhead covers a guide exactly when it stands on
    // a tick.
    const auto drawGuides = [&](const std::vector<TimelineRulerTick>& ticks, double opacity) {
        const QColor color = palette::white(opacity);
        for (const TimelineRulerTick& tick : ticks) {
            if (tick.x + 1 < ox || tick.x > ox + width())
                continue;
            p.fillRect(QRect(playheadColumn(tick.x - ox), guideTop, 1, guidePixels), color);
        }
    };
    drawGuides(m_frame.ruler.minorTicks, 0.03);
    drawGuides(m_frame.ruler.majorTicks, 0.07);
    // Rows must be blended: in source mode the clear parts of their images would wipe out the
    // guides, and the overhang of one row would erase the edge of its neighbour.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    for (const auto& [y, image] : rows)
        p.drawImage(QPoint(0, y), *image);
    // The fade changes the whole layer, so it runs after the last row is drawn and the painter has
    // let go of the image.
    p.end();

    fadeLayerEdges(m_rowsLayer, timelineEdgeFades(ox, m_frame.viewportWidth, m_frame.trackWidth),
                   key.bottomFade);
}

// Returns the row's kept image, or paints it again when the key or the row's contents differ.
// Whatever paintRow reads has to be in the key, in the row or covered by the generation number; a
// new input left out would leave an old picture on screen.
const QImage& TimelineTrackCanvas::rowImage(int index, double imageTop)
{
    RowImageKey key;
    key.interaction = m_frame.interaction;
    // The handle and the interaction are those of the whole timeline, so a change of hover or
    // selection paints each row in view again, not just the one concerned.
    key.hoveredTrimHandle = m_tools.hover().hoveredTrimHandle();
    if (const auto& trim = m_tools.edgeTrim().drag())
        key.trimmedHandle = trim->handle;
    key.trackWidth = m_frame.trackWidth;
    key.duration = m_frame.duration;
    key.viewportWidth = m_frame.viewportWidth;
    key.scrollOffset = m_frame.scrollOffset;
    key.originX = m_follower.origin().x();
    key.imageTop = imageTop;
    // The extra 1 makes room for the fraction from paintRowsLayer: the image starts between 3 and
    // 4 above the row, not always at 3.
    key.size = QSize(width(), int(std::ceil(kRowHeight + 2 * kRowImageOverhang)) + 1);
    key.pixelRatio = devicePixelRatioF();
    key.waveforms = m_reads.settings().preview().editorPreviewTimelineWaveformsEnabled();
    key.generation = m_rowImageGeneration;
    const EditorTimelineTrackRow& row = m_frame.rows[std::size_t(index)];
    // Just the screen row draws the reorder preview, so the other rows keep their images while a
    // layer is dragged.
    if (row.id == timeline_row_id::screen())
        key.dragPreview = m_tools.layerReorder().preview();

    RowImage& cached = m_rowImages[std::size_t(index)];
    if (cached.key == key && cached.row == row)
        return cached.image;
    // The local key is moved from here on; the lines below must read the cached one.
    cached.key = std::move(key);
    cached.row = row;
    const QSize pixels = (QSizeF(cached.key->size) * cached.key->pixelRatio).toSize();
    if (cached.image.size() != pixels) {
        cached.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        cached.image.setDevicePixelRatio(cached.key->pixelRatio);
    }
    cached.image.fill(Qt::transparent);
    // paintRowsLayer compares this count before and after to learn that the layer is out of date.
    ++m_rowImagePaints;
    QPainter p(&cached.image);
    p.setRenderHint(QPainter::Antialiasing);
    // Shifts the painter so that paintRow can draw in track coordinates, as if the image were a
    // window onto the track.
    p.translate(-cached.key->originX, -(timelineRowTop(index) + imageTop));
    paintRow(p, index);
    return cached.image;
}

// For changes that neither the key nor the row shows, such as a waveform that has finished
// loading: the key carries just the waveform setting. The new generation makes each image's key
// differ, so each row is painted again when next in view.
void TimelineTrackCanvas::redrawRows()
{
    ++m_rowImageGeneration;
    invalidateRows();
}

// Needs a current plan, which paintRowsLayer makes sure of. After the background a row shows just
// one thing: its empty text, nothing when hidden, the zoom prompt, compact bars or full clips.
void TimelineTrackCanvas::paintRow(QPainter& p, int index)
{
    const EditorTimelineTrackRow& row = m_frame.rows[std::size_t(index)];
    const RowPlan& plan = m_plans[std::size_t(index)];
    const double top = timelineRowTop(index);
    const double ox = m_follower.origin().x();
    // The background capsule, drawn over the visible part only.
    const QRectF background(0, top, m_frame.trackWidth, kRowHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::white(0.08));
    p.drawRoundedRect(background, kRowHeight / 2, kRowHeight / 2);
    // Tested before the hidden state, so an empty row keeps its text even while hidden.
    if (!row.hasContent) {
        p.setFont(timelineFont(10, QFont::Medium));
        p.setPen(palette::white(0.35));
        p.drawText(QRectF(8, top, std::max(m_frame.trackWidth - 8, 0.0), kRowHeight),
                   Qt::AlignVCenter | Qt::AlignLeft, row.emptyStateText);
        return;
    }
    if (row.isHidden)
        return;
    if (plan.zoomPrompt) {
        const double promptWidth = std::min(std::max(m_frame.viewportWidth - 16, 0.0), 128.0);
        // The prompt follows the scrolled view at 8 from its left edge, but stops 8 before the
        // track's end. On a track of 1000 with a prompt of 128, an origin of 300 puts it at 308,
        // and one of 900 at 864 instead of 908.
        const double x =
            std::min(std::max(m_frame.trackWidth - promptWidth - 8, 8.0), std::max(ox + 8, 8.0));
        p.setFont(timelineFont(10, QFont::Medium));
        p.setPen(palette::white(0.38));
        const QRectF box(x, top, promptWidth, kRowHeight);
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(QStringLiteral("Zoom to see layers"), Qt::ElideRight,
                                              int(promptWidth)));
        return;
    }
    if (plan.compact) {
        paintCompactRow(p, index);
        return;
    }
    // Back to front by stacking order; equal ranks keep drawing order.
    std::vector<std::pair<double, const EditorTimelineClipItem*>> order;
    order.reserve(plan.rendered.size());
    for (const EditorTimelineClipItem& item : plan.rendered)
        order.emplace_back(timelineClipZIndex(item, row.id, m_frame.interaction), &item);
    std::ranges::stable_sort(order, {}, &std::pair<double, const EditorTimelineClipItem*>::first);
    p.save();
    // From here the row's top is 0, which paintClip and the drag preview rely on.
    p.translate(0, top);
    for (const auto& [z, item] : order)
        paintClip(p, row, *item);
    // Drawn after the clips, so the carried layer and the drop marker lie over them.
    if (row.id == timeline_row_id::screen())
        paintScreenLayerDragPreview(p, row);
    p.restore();
}

void TimelineTrackCanvas::paintScreenLayerDragPreview(QPainter& p,
                                                      const EditorTimelineTrackRow& row)
{
    const auto& preview = m_tools.layerReorder().preview();
    if (!preview)
        return;
    const auto carried = std::ranges::find(row.clips, std::optional(preview->sourceClipID),
                                           &EditorTimelineClipItem::sourceClipID);
    // The carried layer may no longer be in the row; then neither ghost nor marker is drawn.
    if (carried == row.clips.end())
        return;
    const double w = m_frame.trackWidth;
    const QColor tint = carried->mediaType == EditorMediaType::video ? palette::indigo(1)
                                                                     : palette::rgb(0, 0.48, 1);
    // The ghost of the carried layer under the pointer.
    const double g =
        std::max(w * std::min(std::max(carried->duration / m_frame.duration, 0.005), 1.0), 3.0);
    // Keeps the whole ghost on the track: one 20 wide on a track of 1000 has its centre between 10
    // and 990. The upper bound is raised to half the ghost's width when the track is narrower than
    // the ghost, because clamp needs its bounds in order.
    const double centre = std::clamp(preview->currentX, g / 2, std::max(w - g / 2, g / 2));
    const QRectF ghost(centre - g / 2, 1, g, kRowHeight - 2);
    QLinearGradient fill(ghost.topLeft(), ghost.bottomRight());
    QColor from = tint;
    from.setAlphaF(0.95f);
    QColor to = tint;
    to.setAlphaF(0.8f);
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    const double radius = std::min(ghost.width(), ghost.height()) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(palette::black(0.34 * 0.5));
    p.drawRoundedRect(ghost.translated(0, 2), radius, radius);
    p.setBrush(fill);
    p.setPen(QPen(palette::white(0.92), 1));
    p.drawRoundedRect(ghost, radius, radius);
    if (g > 72) {
        p.setFont(timelineFont(10, QFont::DemiBold));
        p.setPen(palette::white(0.94));
        const QRectF label = ghost.adjusted(8, 0, -4, 0);
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(carried->title, Qt::ElideRight, int(label.width())));
    }
    // The drop marker at the slot.
    const double x = screenLayerInsertionX(row.clips, preview->insertionIndex, w, m_frame.duration);
    // Reaches 2 above and below the row, which fits in the 3 the row's image leaves on each side.
    p.fillRect(QRectF(x - 1, -2, 2, kRowHeight + 4), palette::white(0.92));
}

// Expects the painter at the row's top. Draws the clip and then its trim handle, so the handle
// lies over the clip's edge.
void TimelineTrackCanvas::paintClip(QPainter& p, const EditorTimelineTrackRow& row,
                                    const EditorTimelineClipItem& item)
{
    const double w = m_frame.trackWidth;
    const double t = m_frame.duration;
    const double x = w * std::clamp(item.startTime / t, 0.0, 1.0);
    // Start and end are clamped separately, so a clip running past the end is cut there. On a
    // track of 1000 for 10 seconds, a clip from 8 lasting 5 starts at 800 and is 200 wide, not
    // 500.
    const double raw = w * std::clamp((item.startTime + item.duration) / t, 0.0, 1.0) - x;
    // Annotations may shrink to nothing and are then skipped below; other clips stay visible at 3.
    const double clipWidth =
        std::max(std::max(raw, 0.0), isTimelineAnnotationRow(row.id) ? 0.0 : 3.0);
    const double ox = m_follower.origin().x();
    if (x > ox + width() || x + clipWidth < ox || clipWidth <= 0)
        return;
    TimelineClipLook look;
    look.rect = QRectF(x, 1, clipWidth, kRowHeight - 2);
    look.selected = isTimelineItemSelected(m_frame.interaction.selection, item.selectionTarget);
    // Selection comes first: a selected clip under the pointer isn't drawn as hovered.
    look.hovered = !look.selected && m_frame.interaction.hoveredClipID == item.id;
    look.hidden = item.isHidden;
    look.screen = isScreenItem(item);
    look.video = item.mediaType == EditorMediaType::video;
    look.annotation = isTimelineAnnotationRow(row.id);
    look.tint = row.tint;
    look.title = timelineClipTitleLayout(item, row.id, clipWidth);
    // The caller passes no row index, so the waveform is looked for by item ID in each row's plan.
    for (const RowPlan& plan : m_plans) {
        if (const auto found = plan.waveforms.find(item.id); found != plan.waveforms.end()) {
            look.waveform = waveformImage(found->second, look.rect.size());
            break;
        }
    }
    paintTimelineClip(p, look);
    if (look.screen || !showsTrimHandle(item))
        return;
    if (const auto handle =
            timelineTrimHandleGeometry(TrimHandle::end, x, clipWidth, kRowHeight - 2)) {
        const bool hovered =
            m_tools.hover().hoveredTrimHandle() == TimelineTrimHandleID{item.id, TrimHandle::end};
        const auto& trim = m_tools.edgeTrim().drag();
        // Compares what is being trimmed rather than the item's ID, so the handle is drawn active
        // for an item that stands for the same target.
        const bool active = trim && trim->handle == TrimHandle::end &&
                            timelineTrimTarget(item.selectionTarget) == trim->target;
        paintTimelineTrimHandle(p, handle->centre + QPointF(0, 1), handle->diameter, hovered,
                                active);
    }
}

// The last condition keeps the handle during a trim even when the pointer has left the clip.
// planRows bakes the answer into the hit regions, so a change of selection, hover or trim target
// needs invalidateRows() for the handle to take the pointer.
bool TimelineTrackCanvas::showsTrimHandle(const EditorTimelineClipItem& item) const
{
    const std::optional<TimelineTrimTarget> target = timelineTrimTarget(item.selectionTarget);
    if (!target)
        return false;
    const TimelineItemInteraction& interaction = m_frame.interaction;
    return isTimelineItemSelected(interaction.selection, item.selectionTarget) ||
           interaction.hoveredClipID == item.id || interaction.trimTarget == target;
}

// Sorts the clips into hidden and shown ones and paints each group in one colour. Shown bars go
// over hidden ones, and the outlines of selected and hovered clips come last so that no bar covers
// them.
void TimelineTrackCanvas::paintCompactRow(QPainter& p, int index)
{
    const EditorTimelineTrackRow& row = m_frame.rows[std::size_t(index)];
    const RowPlan& plan = m_plans[std::size_t(index)];
    const double top = timelineRowTop(index);
    const double ox = m_follower.origin().x();
    p.save();
    p.translate(0, top);
    std::vector<QRectF> shown;
    std::vector<QRectF> hidden;
    std::vector<std::pair<QRectF, bool>> highlighted;
    for (const EditorTimelineClipItem& item : plan.rendered) {
        const QRectF rect =
            timelineClipFrame(item, m_frame.trackWidth, kRowHeight, m_frame.duration);
        if (rect.right() < ox || rect.left() > ox + width())
            continue;
        (item.isHidden ? hidden : shown).push_back(rect);
        const bool selected =
            isTimelineItemSelected(m_frame.interaction.selection, item.selectionTarget);
        if (selected || m_frame.interaction.hoveredClipID == item.id)
            highlighted.emplace_back(rect, selected);
    }
    paintCompactBars(p, hidden, palette::rgb(0.5333, 0.5333, 0.5333, 0.42));
    paintCompactBars(p, shown, palette::rgb(0.5333, 0.5333, 0.5333, 0.92));
    for (const auto& [rect, selected] : highlighted) {
        // The corner never exceeds half of either side: a bar 4 wide gets a radius of 2, a wide
        // one at most 5.
        const double radius = std::min({rect.height() / 2, rect.width() / 2, 5.0});
        QPen pen(palette::white(selected ? 0.92 : 0.48), selected ? 1.1 : 0.9);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(rect, radius, radius);
    }
    p.restore();
    (void)row;
}

// Brings the rows layer up to date if needed, then lays backdrop, rows, zoom cues and playhead in
// that order, the first three just for the repainted area.
void TimelineTrackCanvas::paintEvent(QPaintEvent* event)
{
    if (!m_rowsLayerValid || m_layerOrigin != QPointF(m_follower.origin().x(), m_verticalOffset))
        paintRowsLayer();
    const QImage& backdrop = m_backdrop.of(*this);
    QPainter p(this);
    const QRect area = event->rect();
    // The target is in points but the source rectangle is in the image's own pixels: at a ratio of
    // 2, an area 12 wide from 10 reads 24 pixels from 20.
    p.drawImage(area, backdrop,
                QRectF(QPointF(area.topLeft()) * backdrop.devicePixelRatio(),
                       QSizeF(area.size()) * backdrop.devicePixelRatio()));
    p.drawImage(area, m_rowsLayer,
                QRectF(QPointF(area.topLeft()) * m_rowsLayer.devicePixelRatio(),
                       QSizeF(area.size()) * m_rowsLayer.devicePixelRatio()));
    // The playhead over everything; it takes no hits. Laid from its kept image on whole
    // pixels: a step of playback blends two small strips and draws nothing anew.
    const double x = m_frame.playheadX() - m_follower.origin().x();
    // updatePlayhead relies on this to know which strip to wipe at the next step.
    m_paintedPlayheadX = x;
    p.setRenderHint(QPainter::Antialiasing);
    // Cues are painted with the current playback time, so they are drawn at each paint and not
    // kept in the rows layer.
    paintZoomCues(p, area);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawImage(QPoint(playheadColumn(x) - kPlayheadSpriteLeft, 0), playheadSprite());
}

// Looks along the row by its horizontal position alone; the hover tool is given this as its
// lookup. An index out of range, negative ones included, gives no item.
std::optional<EditorTimelineClipItem> TimelineTrackCanvas::rowItemAt(int rowIndex, double trackX)
{
    planRows();
    if (std::size_t(rowIndex) >= m_frame.rows.size())
        return std::nullopt;
    const EditorTimelineTrackRow& row = m_frame.rows[std::size_t(rowIndex)];
    return timelineRowItemAt(m_plans[std::size_t(rowIndex)].rendered, trackX, m_frame.trackWidth,
                             m_frame.duration, isTimelineAnnotationRow(row.id));
}

void TimelineTrackCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // During a press moves go straight to the tool without a hit test, so a drag continues when
    // the pointer leaves the item, and hover isn't updated meanwhile.
    if (m_tools.isPressed()) {
        m_tools.move(toTrack(event->position()));
        return;
    }
    const auto hit = hitTest(event->position());
    m_tools.hover().hoverAt(
        hit, [this](int row, double x) { return rowItemAt(row, x); },
        toTrack(event->position()).x());
    const bool marker = hit && hit->zoomCue;
    const bool handle =
        hit && hit->kind == TimelineHitKind::trimHandle && hit->item && hit->trimHandle;
    // The arrow also appears on a row that takes gestures when there is no item under the pointer.
    setCursor(marker             ? Qt::PointingHandCursor
              : handle           ? Qt::SizeHorCursor
              : hit && hit->item ? Qt::PointingHandCursor
                                 : Qt::ArrowCursor);
}

void TimelineTrackCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto hit = hitTest(event->position());
    // Empty stretches of camera, audio and annotation rows do give a hit, so a press there still
    // reaches the tools; one outside the regions is dropped.
    if (!hit)
        return;
    m_tools.press(*hit, toTrack(event->position()));
}

void TimelineTrackCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that hit nothing was never passed on, so its release must not be either.
    if (event->button() != Qt::LeftButton || !m_tools.isPressed())
        return;
    m_tools.release(toTrack(event->position()));
}

void TimelineTrackCanvas::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // No further moves arrive after the pointer has left, so a hover kept here would stay lit.
    m_tools.hover().clear();
}

// Paints the cues of the screen layers that touch the repainted area, given in widget coordinates.
void TimelineTrackCanvas::paintZoomCues(QPainter& p, const QRect& area)
{
    // The rows' builder found no cue on any layer: nothing to look up.
    if (!m_frame.interaction.screenRowContainsZoomCues)
        return;
    const double ox = m_follower.origin().x();
    const double w = m_frame.trackWidth;
    // Keeps the divisions below defined when the timeline is empty.
    const double d = std::max(m_frame.duration, 0.0001);
    for (std::size_t i = 0; i < m_frame.rows.size(); ++i) {
        const EditorTimelineTrackRow& row = m_frame.rows[i];
        if (row.id != timeline_row_id::screen() || row.isHidden || !row.hasContent)
            continue;
        // Only the layers under the repainted area, with room for a marker at either edge.
        std::vector<EditorTimelineClipItem> exposed;
        for (const EditorTimelineClipItem& item : m_plans[i].rendered) {
            const double x = w * std::clamp(item.startTime / d, 0.0, 1.0) - ox;
            const double width = std::max(w * std::clamp(item.duration / d, 0.005, 1.0), 3.0);
            // The 12 on each side allows for a marker standing out of its layer. A layer from 100
            // to 190 still counts for an area starting at 200, since 190 + 12 reaches 202.
            if (x + width + 12 >= area.left() && x - 12 <= area.right() + 1)
                exposed.push_back(item);
        }
        // When the repainted strip touches no screen layer, leaving here saves building the clip
        // list below.
        if (exposed.empty())
            continue;
        const std::vector<TimelineClip> clips =
            segmentsWithoutLooks(m_reads.state().editorTimeline);
        p.save();
        p.translate(-ox, timelineRowTop(int(i)) + 1 - m_verticalOffset);
        paintTimelineZoomCues(
            p, exposed,
            [&](const QUuid& id) -> std::optional<TimelineZoomCue> {
                const auto clip = std::ranges::find(clips, id, &TimelineClip::id);
                // A layer whose clip is no longer in the timeline simply gets no cue.
                return clip == clips.end() ? std::nullopt
                                           : m_timeline.zoomCues().timelineZoomCue(*clip);
            },
            TimelineZoomCuePaintFrame{m_frame.trackWidth, m_frame.duration, kRowHeight - 2,
                                      m_frame.playbackTime,
                                      m_tools.hover().hoveredZoomCueMarkerID()});
        p.restore();
    }
}

void TimelineTrackCanvas::wheelEvent(QWheelEvent* event)
{
    const QPointF delta = timelineWheelDelta(*event);
    // Scrolls sideways when the horizontal part is larger, when Shift is held, or when the rows
    // all fit and can't scroll vertically. Equal parts count as vertical.
    const bool horizontal = std::abs(delta.x()) > std::abs(delta.y()) ||
                            (event->modifiers() & Qt::ShiftModifier) ||
                            maximumVerticalOffset() <= 0;
    if (horizontal) {
        // With Shift or rows that fit, the vertical part drives the sideways scroll: a delta of
        // (0, -40) moves the origin 40 to the right.
        const double step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        m_follower.userScrolled(m_follower.origin() - QPointF(step, 0));
    } else {
        setVerticalOffset(m_verticalOffset - delta.y());
    }
    // Accepted even when the offset was already at its limit, so the wheel doesn't go on to scroll
    // a parent widget.
    event->accept();
}

} // namespace frambolt
