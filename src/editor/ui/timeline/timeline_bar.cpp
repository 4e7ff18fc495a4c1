/*
 * Puts together the timeline's controls, scrub strip, row labels, track canvas and scroll bar, and
 * keeps them in step with the editor's state. Editor changes, resizes and tool callbacks lead to
 * refresh(), which fills the shared m_frame from that state, rebuilds the rows when needed and
 * then updates the parts that draw from it. Horizontal scrolling runs through two followers bound
 * to one offset in the editor's state, so strip and tracks move together. The handle on the top
 * edge changes the bar's height through the workspace controller.
 */
#include "editor/ui/timeline/timeline_bar.h"
#include "editor/editor_change_follow.h"

#include "editor/editor_read_port.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/timeline/timeline_row_labels.h"
#include "editor/ui/timeline/timeline_scrub_controls.h"
#include "editor/ui/timeline/timeline_scrub_strip.h"
#include "editor/ui/timeline/timeline_track_canvas.h"
#include "editor/ui/timeline/tools/timeline_tools.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

namespace frambolt {

using namespace timeline_bar;
namespace palette = editor_palette;

namespace {

// Strip and tracks join the same group under this name; with different names they would not be
// tied to each other.
const QString kSyncGroup = QStringLiteral("editor_timeline_horizontal");
constexpr int kScrollBarHeight = 8;

} // namespace

TimelineResizeHandle::TimelineResizeHandle(WorkspaceController& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("timelineResizeHandle"));
    setCursor(Qt::SizeVerCursor);
}

void TimelineResizeHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, width(), 1), palette::white(0.08));
    const bool resizing = m_workspace.state().isResizingTimelineBar;
    // A running drag takes precedence over hover, and at opacity 0 the grip is not drawn at all.
    const double opacity = resizing ? 0.34 : m_hovered ? 0.24 : 0;
    if (opacity > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette::white(opacity));
        // Centres a grip 70 wide: in a handle 1000 wide it starts at x = 465.
        p.drawRoundedRect(QRectF((width() - 70) / 2.0, 0, 70, 4), 2, 2);
    }
}

void TimelineResizeHandle::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // During a drag the hover flag is left alone here and in leaveEvent(), so the grip keeps its
    // state when the pointer runs off the handle, which is only 6 high.
    if (!m_workspace.state().isResizingTimelineBar) {
        m_hovered = true;
        update();
    }
}

void TimelineResizeHandle::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!m_workspace.state().isResizingTimelineBar) {
        m_hovered = false;
        update();
    }
}

void TimelineResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_startHeight = m_workspace.state().timelineBarHeight;
    // Measured in global coordinates because the handle moves with the edge being dragged; a local
    // y would shift along with it.
    m_startY = event->globalPosition().y();
    m_hovered = true;
    // Emitted before the resizing flag is set, so listeners can clear their hover state while the
    // workspace is not yet resizing.
    emit resizeStarting();
    m_workspace.setResizingTimelineBar(true);
    update();
}

void TimelineResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_workspace.state().isResizingTimelineBar)
        return;
    // Computed from the values at the press and not from the last move, so rounding does not add
    // up during a long drag. The height goes into the workspace state, from which
    // EditorWorkspace::followPanels() sizes the frame around the bar.
    m_workspace.setTimelineBarHeight(
        timelineResizedBarHeight(m_startHeight, event->globalPosition().y() - m_startY));
}

void TimelineResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button during the drag does not end it.
    if (event->button() != Qt::LeftButton || !m_workspace.state().isResizingTimelineBar)
        return;
    m_workspace.setResizingTimelineBar(false);
    update();
}

TimelineBar::TimelineBar(const EditorReadPort& reads, TimelineController& timeline,
                         WorkspaceController& workspace, PreviewController& preview,
                         LaneRecordingController& recording, UndoRedoCommands& undoRedo,
                         QWidget* parent)
    : QWidget(parent), m_reads(reads), m_timeline(timeline)
{
    setObjectName(QStringLiteral("timelineBar"));
    // Both followers read and write the offset in the editor's state, so neither holds a position
    // of its own that could drift from the other.
    const HorizontalScrollBinding binding{
        [&reads] { return reads.state().timelineViewport.timelineHorizontalScrollOffset; },
        [&timeline](double offset) { timeline.view().setTimelineHorizontalScrollOffset(offset); }};
    m_stripFollower = std::make_unique<HorizontalScrollFollower>(
        &m_registry, HorizontalScrollFollower::Options{kSyncGroup, true}, binding);
    m_trackFollower = std::make_unique<HorizontalScrollFollower>(
        &m_registry, HorizontalScrollFollower::Options{kSyncGroup, false}, binding);

    // The tools come first because the controls, strip and canvas take them in their constructors.
    // The callbacks therefore look up m_canvas and m_controls when called and test them for null.
    m_tools = std::make_unique<TimelineTools>(
        reads, timeline, workspace, preview, m_frame,
        [this](int row, double x) { return m_canvas ? m_canvas->rowItemAt(row, x) : std::nullopt; },
        [this] {
            invalidateRows();
            if (m_controls)
                m_controls->updateHover();
        });
    m_controls =
        new TimelineScrubControls(reads, timeline, preview, undoRedo, m_tools->hover(), this);
    m_strip = new TimelineScrubStrip(m_frame, *m_stripFollower, *m_tools, this);
    m_labels = new TimelineRowLabels(timeline, workspace, recording, m_frame, this);
    m_canvas = new TimelineTrackCanvas(reads, timeline, m_frame, *m_trackFollower, *m_tools, this);
    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->setObjectName(QStringLiteral("timelineHorizontalScroller"));
    m_scrollBar->setStyleSheet(QStringLiteral(
        "QScrollBar{background:transparent;height:8px;}"
        "QScrollBar::handle{background:rgba(255,255,255,70);border-radius:3px;min-width:24px;}"
        "QScrollBar::add-line,QScrollBar::sub-line{width:0;}"
        "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}"));
    m_handle = new TimelineResizeHandle(workspace, this);
    // The handle is raised last, so its strip along the top edge gets the mouse even where another
    // part reaches under it.
    m_controls->raise();
    m_handle->raise();
    connect(m_handle, &TimelineResizeHandle::resizeStarting, this, [this] {
        TimelineHoverTool& hover = m_tools->hover();
        hover.setHoveredClip(std::nullopt);
        if (const auto& control = hover.controlHover().hovered())
            hover.leaveControl(*control);
    });

    connect(m_scrollBar, &QScrollBar::valueChanged, this,
            [this](int value) { m_trackFollower->userScrolled(QPointF(value, 0)); });
    connect(m_trackFollower.get(), &HorizontalScrollFollower::originChanged, this, [this] {
        // Blocked so that a value coming from the follower does not return as a user scroll. An
        // origin of 120.4 shows as 120, and without the blocker that rounded value would be sent
        // back to the follower.
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setValue(int(std::lround(m_trackFollower->origin().x())));
    });
    connect(m_canvas, &TimelineTrackCanvas::verticalOffsetChanged, this,
            [this] { m_labels->setVerticalOffset(m_canvas->verticalOffset()); });

    const auto rowsChanged = [this] {
        // Set before refresh(), which rebuilds the rows only if it finds this flag or another
        // reason.
        m_rowsDirty = true;
        refresh();
    };
    // What the rows draw from the look (the annotations' items, the zoom cues) is announced as
    // the timeline too: a look change the timeline does not draw (a colour) builds no rows.
    followEditorChanges(reads, EditorChange::timeline | EditorChange::selection, this, rowsChanged);
    // New waveforms change the drawing but not the rows, so the canvas redraws without a rebuild.
    connect(&timeline.waveforms(), &TimelineWaveformLoader::timelineWaveformsChanged, m_canvas,
            &TimelineTrackCanvas::redrawRows);
    // The playhead shows the running time.
    followEditorChanges(reads, EditorChange::everything(), this, &TimelineBar::refresh);
    followEditorChanges(reads, EditorChange::panels, m_handle, qOverload<>(&QWidget::update));
    // The record buttons follow the lane recording.
    followEditorChanges(reads, EditorChange::everythingButTime(), m_labels,
                        qOverload<>(&QWidget::update));
    // Fills m_frame and places the parts once, without waiting for a first change or resize.
    refresh();
}

// Child widgets left to the QWidget destructor would be deleted after this class's own members,
// and so after the tools and followers these parts were given.
TimelineBar::~TimelineBar()
{
    // The parts that use the tools go first.
    delete m_canvas;
    delete m_strip;
    delete m_controls;
    // With the canvas null, the row lookup passed to the tools answers with no item instead of
    // reaching a deleted widget.
    m_canvas = nullptr;
    m_strip = nullptr;
    m_controls = nullptr;
}

void TimelineBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

// Brings all parts up to date from the editor's state. It runs for playback steps as well, so
// rows, ruler, scroll range and layout are each redone only when their inputs have changed.
void TimelineBar::refresh()
{
    // Stands before the guard so that a nested call still passes on the current width.
    m_timeline.view().updateTimelineTrackViewportWidth(timelineTrackViewportWidth(width()));
    if (m_refreshing)
        return;
    // Steps below may change the editor's state and so lead back here through a change notice; the
    // flag makes such a nested call return early.
    m_refreshing = true;
    const double duration = m_timeline.view().timelineDuration();
    const double viewport = m_reads.state().timelineViewport.timelineTrackViewportWidth;
    const double trackWidth = m_timeline.view().zoomedTimelineTrackWidth();
    const double offset = m_reads.state().timelineViewport.timelineHorizontalScrollOffset;
    // The ruler depends on the duration and the zoomed width alone, so scrolling and playhead
    // steps keep it. The same two values also shape the rows, hence the dirty flag.
    if (duration != m_frame.duration || trackWidth != m_frame.trackWidth) {
        m_frame.ruler = timelineRulerLayout(duration, trackWidth);
        m_rowsDirty = true;
    }
    m_frame.duration = duration;
    m_frame.viewportWidth = viewport;
    m_frame.trackWidth = trackWidth;
    m_frame.playbackTime = m_reads.state().playbackTime;
    const auto window = timelineClipRenderWindow(trackWidth, viewport, offset, duration);
    // Scrolling within the window already built reuses the rows; crossing into another window
    // rebuilds them. Until the editor has started, each full pass rebuilds.
    const bool rebuilt = !m_reads.hasStarted() || m_rowsDirty || window != m_builtWindow;
    if (rebuilt)
        rebuildRows();
    // Needed even when the rows were kept, since a scroll inside the same window changes just the
    // offset.
    m_frame.scrollOffset = offset;

    for (HorizontalScrollFollower* follower : {m_stripFollower.get(), m_trackFollower.get()}) {
        follower->setGeometry(trackWidth, viewport);
        follower->refresh();
    }
    // A track of 2400.4 in a viewport of 800 gives a maximum of 1600; a track shorter than the
    // viewport gives 0.
    const int maximum = int(std::lround(std::max(trackWidth - viewport, 0.0)));
    if (maximum != m_scrollBar->maximum() || int(viewport) != m_scrollBar->pageStep()) {
        // Changing the range can clamp the value and emit valueChanged, which would pass for a
        // scroll by the user.
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setRange(0, maximum);
        m_scrollBar->setPageStep(int(viewport));
        m_scrollBar->setSingleStep(40);
        m_scrollBar->setValue(int(std::lround(m_trackFollower->origin().x())));
        // The slack of one pixel keeps the bar hidden for rounding differences: with a viewport of
        // 800, a track of 800.6 shows no bar and one of 802 does.
        m_scrollBar->setVisible(viewport + 1 < trackWidth);
    }
    // Compared in whole pixels, so a playhead step or a scroll does not lay the parts out again.
    const QSize laidOut(int(std::lround(viewport)), height());
    if (laidOut != m_laidOutSize) {
        m_laidOutSize = laidOut;
        layoutParts();
    }
    // A playhead step of running playback leaves the trim and split states as they are.
    const bool playing = m_reads.state().playback.isPlaybackActive;
    // The first pass after playback starts still passes true, because m_wasPlaying is false then;
    // the following steps pass false unless the rows were rebuilt.
    m_controls->refresh(rebuilt || !playing || playing != m_wasPlaying);
    m_wasPlaying = playing;
    m_strip->update();
    m_canvas->updatePlayhead();
    m_refreshing = false;
}

void TimelineBar::invalidateRows()
{
    m_rowsDirty = true;
    refresh();
}

// Relies on the track width, viewport width and duration that refresh() has just written to
// m_frame, so calling it from elsewhere could build rows for outdated sizes.
void TimelineBar::rebuildRows()
{
    const double offset = m_reads.state().timelineViewport.timelineHorizontalScrollOffset;
    m_builtWindow = timelineClipRenderWindow(m_frame.trackWidth, m_frame.viewportWidth, offset,
                                             m_frame.duration);
    m_frame.scrollOffset = offset;
    // Stored before the rows are requested, since they are built for this interaction and for the
    // window above.
    m_frame.interaction = m_tools->interaction(m_timeline.view().timelineItemInteraction());
    m_frame.rows = m_timeline.view().timelineRows(m_builtWindow, m_frame.interaction);
    m_rowsDirty = false;
    // Canvas and labels are told last, when the new rows are already in m_frame.
    m_canvas->invalidateRows();
    m_labels->update();
}

void TimelineBar::layoutParts()
{
    const int viewport = int(std::lround(m_frame.viewportWidth));
    const int tracksTop = int(kVerticalPadding + kTopRowHeight + kTopRowSpacing);
    const int tracksHeight = int(timelineTracksHeight(height()));
    // Strip, canvas and scroll bar share this left edge and the viewport width, so a given time
    // lies at the same x in the strip and in the tracks.
    const int trackLeft = int(kHorizontalPadding + kLeftColumnWidth + kColumnSpacing);
    m_handle->setGeometry(0, 0, width(), 6);
    m_controls->move(int(kHorizontalPadding), int(kVerticalPadding));
    m_strip->setGeometry(trackLeft, int(kVerticalPadding), viewport, int(kTopRowHeight));
    m_labels->setGeometry(int(kHorizontalPadding), tracksTop, int(kLeftColumnWidth), tracksHeight);
    m_canvas->setGeometry(trackLeft, tracksTop, viewport, tracksHeight);
    // Covers the lowest 8 pixels of the canvas instead of taking room from it: with tracksTop at
    // 60 and a height of 140 it starts at y = 192.
    m_scrollBar->setGeometry(trackLeft, tracksTop + tracksHeight - kScrollBarHeight, viewport,
                             kScrollBarHeight);
    // Passed on again because the canvas has just been resized, which can change how far it is
    // scrolled.
    m_labels->setVerticalOffset(m_canvas->verticalOffset());
}

} // namespace frambolt
