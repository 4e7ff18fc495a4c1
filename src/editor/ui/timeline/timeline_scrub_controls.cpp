/*
 * Builds the row of playback, history and clip edit buttons with the zoom slider beneath it, and
 * keeps their symbols and enabled states in line with the editor. Clicks go straight to the
 * controllers captured at construction, which must therefore outlive the widget. The way back is
 * by polling: refresh() reads the state and has to be called after it changes. Hover lives in the
 * shared TimelineHoverTool, not in the buttons: they report entering and leaving by id, and ask
 * the tool again when they paint.
 */
#include "editor/ui/timeline/timeline_scrub_controls.h"

#include "editor/editor_read_port.h"
#include "editor/timeline/undo_redo_commands.h"
#include "editor/model/timeline/timeline_view_geometry.h"
#include "editor/ui/editor_icons.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/timeline/timeline_paint.h"
#include "editor/ui/timeline/tools/timeline_hover_tool.h"
#include "editor/preview/preview_controller.h"
#include "editor/timeline/timeline_controller.h"

#include <QMouseEvent>
#include <QPainter>

namespace frambolt {

namespace palette = editor_palette;

namespace {

// One id for the widget's name and for both hover reports; entering and leaving must use the same
// one, or the hover would not end.
const QString kZoomControlID = QStringLiteral("timeline_zoom");

} // namespace

TimelineIconButton::TimelineIconButton(TimelineHoverTool& hover, QString controlID,
                                       double symbolSize, QWidget* parent)
    : QAbstractButton(parent), m_hover(hover), m_controlID(std::move(controlID)),
      m_symbolSize(symbolSize)
{
    // Takes the member, because the parameter of nearly the same name has already been moved from.
    setObjectName(m_controlID);
    // A focused button would answer the Space key itself, which the play button's tooltip gives as
    // the playback shortcut. Without focus a click leaves the keyboard where it was.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(18, 18);
}

void TimelineIconButton::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

// Once a direction is set, paintEvent() draws the trim icon and no longer looks at the symbol.
void TimelineIconButton::setTrimDirection(TimelineTrimIconDirection direction)
{
    m_trimDirection = int(direction);
    update();
}

bool TimelineIconButton::isHovered() const
{
    return m_hover.controlHover().isHovered(m_controlID);
}

// Disabled wins over hovered: a disabled button under the pointer stays at 0.36 and gets no
// highlight either.
double TimelineIconButton::tintOpacity() const
{
    return !isEnabled() ? 0.36 : isHovered() ? 0.94 : 0.76;
}

bool TimelineIconButton::showsHighlight() const
{
    return isEnabled() && isHovered();
}

void TimelineIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (showsHighlight()) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette::white(0.12));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const double opacity = tintOpacity();
    if (m_trimDirection) {
        const QSizeF icon(15, 15);
        // The trim icon is drawn from the origin at a given size, so the origin is moved to centre
        // it: (18 - 15) / 2 = 1.5 on each side.
        p.translate((width() - icon.width()) / 2, (height() - icon.height()) / 2);
        paintTimelineTrimToPlayheadIcon(p, TimelineTrimIconDirection(*m_trimDirection), opacity,
                                        icon);
        return;
    }
    const double s = m_symbolSize;
    editor_icons::drawIcon(p, m_symbol, QRectF((width() - s) / 2, (height() - s) / 2, s, s),
                           palette::white(opacity));
}

void TimelineIconButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // Only reports the change; the repaint that shows it can come from updateHover().
    m_hover.enterControl(m_controlID);
}

void TimelineIconButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hover.leaveControl(m_controlID);
}

TimelineZoomControl::TimelineZoomControl(TimelineController& timeline, TimelineHoverTool& hover,
                                         QWidget* parent)
    : QWidget(parent), m_timeline(timeline), m_hover(hover)
{
    setObjectName(kZoomControlID);
    // Wide enough for the percentage on the left and the slider, which runs from 43 to 43 + 80.
    setFixedSize(123, 10);
}

QRectF TimelineZoomControl::sliderRect() const
{
    return QRectF(43, 0, 80, 10);
}

void TimelineZoomControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double zoom = m_timeline.view().timelineEffectiveZoomPercent();
    p.setFont(timelineFont(8, QFont::DemiBold, true));
    p.setPen(palette::white(0.62));
    p.drawText(QRectF(0, 0, 38, 10), Qt::AlignVCenter | Qt::AlignLeft,
               timelineZoomPercentText(zoom));
    const QRectF slider = sliderRect();
    const double w = slider.width();
    const double f = timelineZoomSliderFraction(zoom, m_timeline.view().timelineDuration());
    p.setPen(Qt::NoPen);
    p.setBrush(palette::white(0.18));
    p.drawRoundedRect(QRectF(slider.left(), 4, w, 2), 1, 1);
    p.setBrush(palette::white(0.42));
    // Even at the lowest zoom 2 points of the track stay filled.
    p.drawRoundedRect(QRectF(slider.left(), 4, std::max(w * f, 2.0), 2), 1, 1);
    // The knob is 8 wide, so 4 is taken off to centre it on the fraction, and it is then kept
    // inside the track. At 0.5 it starts at 40 - 4 = 36; at 1 it would start at 76 and is held at
    // 72.
    const double knob = std::min(std::max(w * f - 4, 0.0), w - 8);
    p.setBrush(palette::black(0.22));
    // The knob's shadow: the same circle half a point lower, drawn first so that the knob covers
    // most of it.
    p.drawEllipse(QRectF(slider.left() + knob, 1.5, 8, 8));
    p.setBrush(palette::white(0.9));
    p.drawEllipse(QRectF(slider.left() + knob, 1, 8, 8));
}

// Takes a widget coordinate, so the slider's left edge at 43 becomes position 0. During a drag the
// pointer may be beyond either end, and the position is passed on unclamped.
void TimelineZoomControl::zoomTo(double x)
{
    const QRectF slider = sliderRect();
    m_timeline.view().setTimelineZoomPercent(timelineZoomPercentForSliderPosition(
        x - slider.left(), slider.width(), m_timeline.view().timelineDuration()));
    update();
}

void TimelineZoomControl::mousePressEvent(QMouseEvent* event)
{
    // A press on the percentage text starts no drag. A press on the track moves the zoom there at
    // once, before any movement.
    if (event->button() != Qt::LeftButton || !sliderRect().contains(event->position()))
        return;
    m_dragging = true;
    zoomTo(event->position().x());
}

void TimelineZoomControl::mouseMoveEvent(QMouseEvent* event)
{
    // The first move without the left button ends the drag, so a release that went unnoticed
    // cannot leave the slider following the pointer.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        zoomTo(event->position().x());
    else
        m_dragging = false;
}

void TimelineZoomControl::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hover.enterControl(kZoomControlID);
}

void TimelineZoomControl::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hover.leaveControl(kZoomControlID);
}

TimelineScrubControls::TimelineScrubControls(const EditorReadPort& reads,
                                             TimelineController& timeline,
                                             PreviewController& preview, UndoRedoCommands& undoRedo,
                                             TimelineHoverTool& hover, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_timeline(timeline)
{
    setObjectName(QStringLiteral("timelineScrubControls"));
    struct ControlButton {
        const char* id;
        double size;
        std::function<void()> action;
    };
    // The order is relied on below and in refresh(), which reach the buttons by index: 0 play, 1
    // undo, 2 redo, 3 trim left, 4 trim right, 5 split. A new button in the middle shifts the ones
    // after it.
    const std::vector<ControlButton> controls = {
        {"timeline_play", 10, [&preview] { preview.togglePlayback(); }},
        {"timeline_undo", 11, [&undoRedo] { undoRedo.undo(); }},
        {"timeline_redo", 11, [&undoRedo] { undoRedo.redo(); }},
        {"timeline_trim_left", 11,
         [&timeline] { timeline.edits().trimSelectedTimelineClipLeftToPlayhead(); }},
        {"timeline_trim_right", 11,
         [&timeline] { timeline.edits().trimSelectedTimelineClipRightToPlayhead(); }},
        {"timeline_split", 11,
         [&timeline] { timeline.edits().splitSelectedTimelineClipAtPlayhead(); }},
    };
    double x = 0.5;
    for (const ControlButton& control : controls) {
        auto* button =
            new TimelineIconButton(hover, QString::fromLatin1(control.id), control.size, this);
        // The cast drops the half point, so the buttons stand at 0, 21, 42, 63, 84 and 105, and
        // the last ends at 123, within the fixed width of 124.
        button->move(int(x), 2);
        x += 18 + 3;
        // Naming this widget as the context ends the connection when it is destroyed. The clicked
        // signal's argument is dropped, as the actions take none.
        connect(button, &QAbstractButton::clicked, this, control.action);
        m_buttons.push_back(button);
    }
    m_buttons[1]->setSymbol(QStringLiteral("arrow.uturn.backward"));
    m_buttons[1]->setToolTip(QStringLiteral("Undo (Ctrl+Z)"));
    m_buttons[2]->setSymbol(QStringLiteral("arrow.uturn.forward"));
    m_buttons[2]->setToolTip(QStringLiteral("Redo (Ctrl+Shift+Z)"));
    m_buttons[3]->setTrimDirection(TimelineTrimIconDirection::left);
    m_buttons[3]->setToolTip(QStringLiteral("Trim left to playhead (Q)"));
    m_buttons[4]->setTrimDirection(TimelineTrimIconDirection::right);
    m_buttons[4]->setToolTip(QStringLiteral("Trim right to playhead (E)"));
    m_buttons[5]->setSymbol(QStringLiteral("scissors"));
    m_buttons[5]->setToolTip(QStringLiteral("Split at playhead (C)"));
    m_zoom = new TimelineZoomControl(timeline, hover, this);
    // Below the buttons, which end at 2 + 18 = 20; the slider's 10 points then end at the fixed
    // height of 32.
    m_zoom->move(0, 22);
    setFixedSize(124, 32);
    // Comes last because it uses the buttons by index and the zoom control. The play button has no
    // symbol or tooltip until refresh() gives it one.
    refresh();
}

// Repaints all the buttons, since the tool's hover can pass from one to another and both then look
// different.
void TimelineScrubControls::updateHover()
{
    for (TimelineIconButton* button : m_buttons)
        button->update();
}

// Null for an unknown id, and also for the zoom control's, which is not among the buttons.
TimelineIconButton* TimelineScrubControls::button(const QString& controlID) const
{
    for (TimelineIconButton* button : m_buttons) {
        if (button->controlID() == controlID)
            return button;
    }
    return nullptr;
}

// Compares playback and zoom with what was last shown, so repeated calls repaint those parts only
// when something changed.
void TimelineScrubControls::refresh(bool includePlayheadEdits)
{
    const bool playing = m_reads.state().playback.isPlaybackActive;
    if (playing != m_shownPlaying) {
        m_shownPlaying = playing;
        TimelineIconButton* play = m_buttons[0];
        play->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
        // The text is never painted, as paintEvent() draws only the symbol; Qt offers it to
        // assistive tools as the button's name.
        play->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
        play->setToolTip(playing ? QStringLiteral("Pause (Space)")
                                 : QStringLiteral("Play (Space)"));
    }
    m_buttons[1]->setEnabled(m_reads.undoHistory().canUndo());
    m_buttons[2]->setEnabled(m_reads.undoHistory().canRedo());
    const double zoom = m_timeline.view().timelineEffectiveZoomPercent();
    if (zoom != m_shownZoom) {
        m_shownZoom = zoom;
        m_zoom->update();
    }
    // Whether a clip can be trimmed or split depends on the playhead. A caller may leave these
    // checks out, and the three buttons then keep the state of the last full refresh.
    if (!includePlayheadEdits)
        return;
    m_buttons[3]->setEnabled(m_timeline.edits().canTrimSelectedTimelineClipLeftToPlayhead());
    m_buttons[4]->setEnabled(m_timeline.edits().canTrimSelectedTimelineClipRightToPlayhead());
    m_buttons[5]->setEnabled(m_timeline.edits().canSplitAtPlayhead());
}

} // namespace frambolt
