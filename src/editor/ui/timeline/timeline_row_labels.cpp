/*
 * Draws the label column for the rows of a shared TimelineBarFrame and turns presses on its lane
 * buttons into commands for a whole row. Painting, hit testing and tooltips each ask buttons() for
 * a freshly computed list, so all of them work from the same layout rule and no button rectangle
 * is stored. That list follows from the controller's lane controls, the hovered row and the
 * vertical offset. The frame is held by reference and only read: it must outlive the widget, and a
 * change to its rows shows up here only with the next repaint.
 */
#include "editor/ui/timeline/timeline_row_labels.h"

#include "editor/ui/editor_icons.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/timeline/timeline_paint.h"
#include "editor/recording/lane_recording_controller.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace frambolt {

using namespace timeline_bar;
namespace palette = editor_palette;

namespace {

// The area that reacts to the pointer; the symbols drawn inside it are smaller.
constexpr double kButtonSize = 14;
constexpr double kButtonSpacing = 4;

} // namespace

TimelineRowLabels::TimelineRowLabels(TimelineController& timeline,
                                     const WorkspaceController& workspace,
                                     LaneRecordingController& recording,
                                     const TimelineBarFrame& frame, QWidget* parent)
    : QWidget(parent), m_timeline(timeline), m_workspace(workspace), m_recording(recording),
      m_frame(frame)
{
    setObjectName(QStringLiteral("timelineRowLabels"));
    // Without tracking, move events would arrive only while a mouse button is held, and the lane
    // buttons could not appear on hover.
    setMouseTracking(true);
}

void TimelineRowLabels::setVerticalOffset(double offset)
{
    if (offset == m_verticalOffset)
        return;
    // A larger offset moves the rows up: it is subtracted from each row's top wherever rows are
    // drawn or hit.
    m_verticalOffset = offset;
    update();
}

// Read from the controller on each call, so the answer is current. The index must belong to the
// frame's present rows; at() throws for any other.
TimelineLaneControls TimelineRowLabels::laneControls(int rowIndex) const
{
    return m_timeline.view().timelineLaneControls(m_frame.rows.at(std::size_t(rowIndex)));
}

// Works in two passes: the shown buttons are collected with empty rectangles, then placed, because
// right alignment needs their number first. The order of collection is the order from left to
// right.
std::vector<TimelineRowLabels::Button> TimelineRowLabels::buttons(int rowIndex) const
{
    const EditorTimelineTrackRow& row = m_frame.rows.at(std::size_t(rowIndex));
    const TimelineLaneControls controls = laneControls(rowIndex);
    // Compared by id rather than by index, so the hover stays with its row when rows are added or
    // removed. With nothing hovered the empty optional equals no id.
    const bool hovered = m_hoveredRowID == row.id;
    // These flags alone decide whether the optional controls below are dereferenced, so a flag may
    // be set only where its control exists.
    const TimelineLaneControlsShown shown = timelineLaneControlsShown(controls, row, hovered);
    const auto tint = [](bool enabled) { return palette::white(enabled ? 0.9 : 0.35); };
    std::vector<Button> list;
    if (shown.visibility)
        list.push_back({TimelineLaneButton::visibility,
                        {},
                        controls.visibility->isOn ? QStringLiteral("eye.slash.fill")
                                                  : QStringLiteral("eye.fill"),
                        controls.visibility->isEnabled,
                        controls.visibility->help,
                        tint(controls.visibility->isEnabled)});
    if (shown.record) {
        const auto& record = *controls.record;
        // A running recording shows the stop symbol whatever its kind; the kind matters only while
        // idle.
        const QString symbol = record.isRecording ? QStringLiteral("stop.circle.fill")
                               : record.kind == TimelineQuickRecordingKind::camera
                                   ? QStringLiteral("video.circle.fill")
                                   : QStringLiteral("mic.circle.fill");
        list.push_back(
            {TimelineLaneButton::record,
             {},
             symbol,
             record.isEnabled,
             record.help,
             record.isRecording ? palette::rgb(1, 0.23, 0.19, 0.95) : tint(record.isEnabled)});
    }
    if (shown.mute)
        list.push_back({TimelineLaneButton::mute,
                        {},
                        controls.mute->isOn ? QStringLiteral("speaker.slash.fill")
                                            : QStringLiteral("speaker.wave.2.fill"),
                        controls.mute->isEnabled,
                        controls.mute->help,
                        tint(controls.mute->isEnabled)});
    const double top = timelineRowTop(rowIndex) - m_verticalOffset + (kRowHeight - kButtonSize) / 2;
    // Three buttons take 3 * 14 + 2 * 4 = 50, so the first starts 50 from the right edge. The
    // empty case is separate because size() is unsigned and 0 - 1 would wrap to a huge number.
    double x = width() - list.size() * kButtonSize -
               (list.empty() ? 0 : (list.size() - 1) * kButtonSpacing);
    for (Button& button : list) {
        button.rect = QRectF(x, top, kButtonSize, kButtonSize);
        x += kButtonSize + kButtonSpacing;
    }
    return list;
}

// Gives nothing for a button that is not shown at the moment, so the answer can change with the
// hovered row.
std::optional<QRectF> TimelineRowLabels::laneButtonRect(int rowIndex,
                                                        TimelineLaneButton button) const
{
    for (const Button& entry : buttons(rowIndex)) {
        if (entry.kind == button)
            return entry.rect;
    }
    return std::nullopt;
}

std::optional<int> TimelineRowLabels::rowAt(QPointF point) const
{
    for (std::size_t i = 0; i < m_frame.rows.size(); ++i) {
        const double top = timelineRowTop(int(i)) - m_verticalOffset;
        // The top edge belongs to the row and the bottom edge does not, so touching rows never
        // both claim a point. The x position plays no part, and a point between rows belongs to
        // none.
        if (point.y() >= top && point.y() < top + kRowHeight)
            return int(i);
    }
    return std::nullopt;
}

void TimelineRowLabels::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = timelineFont(10, QFont::Medium);
    for (std::size_t i = 0; i < m_frame.rows.size(); ++i) {
        const EditorTimelineTrackRow& row = m_frame.rows[i];
        const double top = timelineRowTop(int(i)) - m_verticalOffset;
        // Rows scrolled out of view are skipped before their lane controls are looked up.
        if (top > height() || top + kRowHeight < 0)
            continue;
        const std::vector<Button> shown = buttons(int(i));
        // The title gives way to the buttons: in a column 100 wide with three of them it ends at
        // 100 - 50 - 6 = 44 and is elided. In a very narrow column this turns negative, which is
        // why the rectangle's width is held at 0 or more.
        const double titleRight = shown.empty() ? width() : shown.front().rect.left() - 6;
        p.setFont(font);
        p.setPen(palette::white(row.isHidden ? 0.42 : 0.68));
        p.drawText(QRectF(0, top, std::max(titleRight, 0.0), kRowHeight),
                   Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(row.title, Qt::ElideRight, int(titleRight)));
        for (const Button& button : shown) {
            const double size = button.kind == TimelineLaneButton::record ? 10 : 9;
            const QPointF centre = button.rect.center();
            editor_icons::drawIcon(p, button.symbol,
                                   QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size),
                                   button.color);
        }
    }
}

void TimelineRowLabels::mouseMoveEvent(QMouseEvent* event)
{
    const auto row = rowAt(event->position());
    // Leaving a row for the space between rows clears the hover too, and with it the buttons that
    // hovering had brought up.
    setHoveredRowID(row ? std::optional(m_frame.rows[std::size_t(*row)].id) : std::nullopt);
    update();
}

// Both moving and leaving come through here. During a resize the last hovered row stays as it was,
// even if the pointer leaves, until a later move or leave event updates it.
void TimelineRowLabels::setHoveredRowID(const std::optional<QString>& rowID)
{
    if (!m_workspace.state().isResizingTimelineBar)
        m_hoveredRowID = rowID;
}

void TimelineRowLabels::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHoveredRowID(std::nullopt);
    update();
}

void TimelineRowLabels::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto row = rowAt(event->position());
    if (!row)
        return;
    for (const Button& button : buttons(*row)) {
        // Acts on the press, not on the release. A disabled button is passed over, so pressing it
        // does nothing.
        if (button.rect.contains(event->position()) && button.enabled) {
            runAction(*row, button.kind);
            return;
        }
    }
}

// QWidget has no separate handler for help events, so they are picked out here. Disabled buttons
// show their help as well, unlike in mousePressEvent().
bool TimelineRowLabels::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto row = rowAt(help->pos())) {
            for (const Button& button : buttons(*row)) {
                if (button.rect.contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), button.help, this);
                    return true;
                }
            }
        }
        QToolTip::hideText();
        // An ignored help event can go on to the parent widget, which may have a tooltip of its
        // own.
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void TimelineRowLabels::runAction(int rowIndex, TimelineLaneButton button)
{
    const QString id = m_frame.rows.at(std::size_t(rowIndex)).id;
    if (button == TimelineLaneButton::record) {
        // The control is looked up again at the time of the press; if the row has none by now,
        // nothing is recorded.
        if (const auto record = laneControls(rowIndex).record)
            m_recording.handleTimelineQuickRecordButton(record->kind);
        return;
    }
    // Record has returned above, so what is left is mute or visibility. The row's id picks the
    // group of layers to toggle, and an id outside those listed does nothing.
    const bool mute = button == TimelineLaneButton::mute;
    if (id == timeline_row_id::screen())
        mute ? m_timeline.lanes().toggleMuteAllScreenTimelineLayers()
             : m_timeline.lanes().toggleHideAllScreenTimelineLayers();
    else if (id == timeline_row_id::camera())
        mute ? m_timeline.lanes().toggleMuteAllCameraTimelineLayers()
             : m_timeline.lanes().toggleHideAllCameraTimelineLayers();
    else if (id == timeline_row_id::audio())
        mute ? m_timeline.lanes().toggleMuteAllStandaloneAudioTimelineLayers()
             : m_timeline.lanes().toggleHideAllStandaloneAudioTimelineLayers();
    else if (id == timeline_row_id::textAnnotations())
        m_timeline.lanes().toggleHideAllTextTimelineLayers();
    else if (id == timeline_row_id::shapeAnnotations())
        m_timeline.lanes().toggleHideAllShapeTimelineLayers();
}

} // namespace frambolt
