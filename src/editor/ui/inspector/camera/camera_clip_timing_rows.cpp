/*
 * Connects two timing rows to a shared CameraClipTiming, which supplies their models and carries
 * out their edits. A row asks for its model on refresh and shows either its controls or a note,
 * depending on whether a model came back. User input travels the other way: the slider's binding
 * and the track's signals call the timing commands, and the end call closes the edit. The rows do
 * not refresh themselves after an edit; their owner calls refresh().
 */
#include "editor/ui/inspector/camera/camera_clip_timing_rows.h"

#include "core/clock_text.h"
#include "editor/camera/camera_clip_timing.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/inspector/timing/range_track.h"
#include "editor/ui/inspector/timing/timing_row_parts.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace frambolt {

namespace {

// The note a row shows where it has nothing to edit.
QLabel* cameraTimingNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font;
    font.setPointSizeF(11);
    label->setFont(font);
    // Lets the sentence break over several lines in a narrow pane instead of forcing the pane
    // wider.
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, editor_palette::white(0.5));
    label->setPalette(p);
    return label;
}

QVBoxLayout* cameraTimingLayout(QWidget* row, int spacing)
{
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// --- start time ------------------------------------------------------------------------------

CameraStartTimeRow::CameraStartTimeRow(CameraClipTiming& timing, const QUuid& clipID,
                                       QWidget* parent)
    : QWidget(parent), m_timing(timing), m_clipID(clipID)
{
    setObjectName(QStringLiteral("cameraStartTimeRow"));
    auto* layout = cameraTimingLayout(this, 0);
    // The four functions are read, write, drag begin and drag end. A read without a model gives 0,
    // which is harmless because refresh() hides the slider row in that case.
    EditorBinding<double> start{[this] {
                                    const auto model = m_timing.startTimeModel(m_clipID);
                                    return model ? model->startTime : 0.0;
                                },
                                [this](double seconds) {
                                    m_timing.changeStartTime(m_clipID, seconds);
                                    // A key step or "Reset" is an edit of its own; a drag ends at
                                    // its release.
                                    if (!m_dragging)
                                        m_timing.endStartTimeEdit();
                                },
                                [this] { m_dragging = true; },
                                [this] {
                                    // Cleared so that a later key step closes its own edit again.
                                    // Over a drag with three moves, the write function runs three
                                    // times without closing, and the edit is closed once here.
                                    m_dragging = false;
                                    m_timing.endStartTimeEdit();
                                }};
    // The range 0 to 1 and the reset value 0 only stand in until the refresh() at the end of the
    // constructor sets those of the clip's segment.
    m_row = new InspectorSliderRow(
        QStringLiteral("Start time"), std::move(start), 0, 1, 0,
        [](double seconds) { return formattedTime(seconds); }, this);
    m_row->slider().setObjectName(QStringLiteral("cameraStartTimeSlider"));
    m_placeholder =
        cameraTimingNote(QStringLiteral("No screen segment available for camera timing"), this);
    layout->addWidget(m_row);
    layout->addWidget(m_placeholder);
    refresh();
}

void CameraStartTimeRow::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto model = m_timing.startTimeModel(m_clipID);
    m_row->setVisible(model.has_value());
    m_placeholder->setVisible(!model);
    // The slider keeps its previous range while hidden; it is set again once a model returns.
    if (!model)
        return;
    // Reset and the slider's left end are both the segment's start. A 5 s clip in a segment from
    // 10 s to 30 s gets a slider from 10 to 25, since a later start would push its end past 30.
    // With a 20 s clip both ends are 10 and nothing can move.
    m_row->setResetValue(model->segmentStart);
    m_row->setRange(model->segmentStart, model->latestStart());
    m_row->slider().setEnabled(model->canMove());
    m_row->resetButton().setEnabled(model->canReset());
}

// --- trim ------------------------------------------------------------------------------------

CameraTrimRow::CameraTrimRow(CameraClipTiming& timing, const QUuid& clipID, QWidget* parent)
    : QWidget(parent), m_timing(timing), m_clipID(clipID)
{
    setObjectName(QStringLiteral("cameraTrimRow"));
    auto* layout = cameraTimingLayout(this, 8);
    m_header = new TimingRowHeader(QStringLiteral("Trim"), this);
    m_track = new RangeTrack(this);
    m_track->setObjectName(QStringLiteral("cameraTrimTrack"));
    m_placeholder =
        cameraTimingNote(QStringLiteral("Camera source unavailable for trimming"), this);
    layout->addWidget(m_header);
    layout->addWidget(m_track);
    layout->addWidget(m_placeholder);
    // Clip and handle are passed only here, and the moves that follow carry just a delta. The
    // timing object therefore has to hold the drag between start and finish, and the three signals
    // must arrive in that order.
    connect(m_track, &RangeTrack::dragStarted, this, [this](RangeHandle handle) {
        m_timing.beginTrimDrag(m_clipID,
                               handle == RangeHandle::start ? TrimHandle::start : TrimHandle::end);
    });
    connect(m_track, &RangeTrack::dragMoved, this,
            [this](RangeHandle, double delta) { m_timing.moveTrimDrag(delta); });
    connect(m_track, &RangeTrack::dragFinished, this, [this] { m_timing.endTrimDrag(); });
    refresh();
}

void CameraTrimRow::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto model = m_timing.trimModel(m_clipID);
    m_header->setVisible(model.has_value());
    m_track->setVisible(model.has_value());
    m_placeholder->setVisible(!model);
    if (!model)
        return;
    m_header->setValue(formattedTime(model->timelineLength()));
    // The bar spans the whole recording, from 0 to its duration, with the handles at the trim
    // points in the recording's time. The header above shows the length on the timeline instead,
    // which is a separate value of the model.
    m_track->setValues(0, model->sourceDuration, model->trimStart, model->trimEnd);
}

} // namespace frambolt
