/*
 * Builds the inspector blocks that edit the timing of the selected screen or camera clip and wires
 * them to the layer timing controller. Neither block stores the clip: handlers that need it look
 * it up when they fire and pass the edit to the controller, and editor changes come back through
 * refresh(), which rereads the state into the widgets. Each constructor builds its child rows
 * first, then subscribes to editor changes, then refreshes once. The read port, the controller and
 * the bindings are used by reference, so they must outlive the widgets.
 */
#include "editor/ui/inspector/timing/clip_timing_rows.h"
#include "editor/editor_change_follow.h"

#include "editor/editing_context/timeline_editing_context.h"
#include "editor/editor_read_port.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/rows/inspector_button_flow.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/inspector/timing/timing_row_parts.h"
#include "editor/model/timeline/editor_timeline.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/timing/layer_timing_controller.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace frambolt {

namespace palette = editor_palette;

namespace {

// The opacity goes into the label's own palette as a translucent white for WindowText, so it dims
// the text alone and leaves the label's background as it was.
QLabel* clipRowLabel(const QString& text, double pointSize, QFont::Weight weight, double opacity,
                     QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont font;
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, palette::white(opacity));
    l->setPalette(p);
    return l;
}

// Passing the block to the layout's constructor installs the layout on it, so rows added later
// become children of the block. The margins are zero because the outer padding is left to the pane
// around it; the 16 separates one row from the next.
QVBoxLayout* clipBlockLayout(QWidget* block)
{
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    return layout;
}

// A prominent small button of the camera layout row.
QPushButton* cameraActionButton(const QString& title, const QString& tint, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    QFont font;
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    // The tint fills %1 in the enabled rule only. The disabled colours are fixed, so the buttons
    // look alike when they cannot be used, whatever their tint.
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border-radius: 6px;"
                       " padding: 4px 10px; } QPushButton:disabled { color: rgba(255,255,255,90);"
                       " background: rgba(255,255,255,26); }")
            .arg(tint));
    return button;
}

} // namespace

// The radius of 10 is half the indicator's height of 20, which rounds the ends fully; change the
// two together to keep the pill shape.
void styleMuteSwitch(QCheckBox& box)
{
    box.setStyleSheet(
        QStringLiteral("QCheckBox::indicator { width: 34px; height: 20px; border-radius: 10px;"
                       " background: rgba(255,255,255,50); }"
                       " QCheckBox::indicator:checked { background: rgba(88,86,214,255); }"));
}

namespace {

// Gives a copy of the selected screen clip, so a caller can go on using it after an edit has
// changed the timeline. The result is empty when nothing is selected and also when the selected id
// matches no clip on the current screen track, so callers have one case to test for both.
std::optional<TimelineClip> shownScreenClip(const EditorReadPort& reads)
{
    const auto& id = reads.state().selection.selectedScreenClipID;
    if (!id)
        return std::nullopt;
    for (const TimelineClip* clip : currentScreenTrackClips(reads.state().editorTimeline))
        if (clip->id == *id)
            return *clip;
    return std::nullopt;
}

} // namespace

// Caption and start directory are left empty for Qt to choose. Stills and movies share one filter
// entry, so the user need not switch the file type to find either.
QUrl chooseClipMediaFile(QWidget* parent)
{
    return QFileDialog::getOpenFileUrl(
        parent, {}, {},
        QStringLiteral("Images and movies (*.png *.jpg *.jpeg *.heic *.tif *.tiff *.webp *.gif "
                       "*.bmp *.mov *.mp4 *.m4v)"));
}

// --- replace row -------------------------------------------------------------------------

ClipReplaceFileRow::ClipReplaceFileRow(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(inspector_rows::kLineSpacing);
    // This inner layout has no parent until addLayout() below hands it to the column; the labels
    // are given the row as their parent directly.
    auto* line = new QHBoxLayout;
    line->addWidget(clipRowLabel(QStringLiteral("Replace file"), 11, QFont::Medium, 0.82, this));
    m_fileName = clipRowLabel(QStringLiteral("--"), 11, QFont::Normal, 0.62, this);
    m_fileName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Ignored drops the text's own width from the layout calculation, so a long file name cannot
    // widen the inspector. The stretch of 1 then gives the label whatever the title leaves free.
    m_fileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(m_fileName, 1);
    m_button = new QPushButton(QStringLiteral("Replace file"), this);
    m_button->setObjectName(QStringLiteral("replaceFileButton"));
    QFont font;
    font.setPointSizeF(11);
    font.setWeight(QFont::Medium);
    m_button->setFont(font);
    m_button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    layout->addLayout(line);
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    // The click is passed on as a signal because the row knows a file name but no clip; the block
    // that owns the row decides what gets replaced.
    connect(m_button, &QPushButton::clicked, this, &ClipReplaceFileRow::replaceRequested);
}

// Shows the name of the clip's current file, or the placeholder when there is none. The button
// needs both the caller's consent and a name, so passing true with an empty name still leaves it
// disabled.
void ClipReplaceFileRow::showFile(const QString& fileName, bool enabled)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QString shown = fileName.isEmpty() ? QStringLiteral("--") : fileName;
    // One line, shortened in the middle.
    m_fileName->setText(m_fileName->fontMetrics().elidedText(shown, Qt::ElideMiddle,
                                                             std::max(m_fileName->width(), 120)));
    // The tooltip carries the whole name, since the label may show a shortened one. An empty name
    // clears it.
    m_fileName->setToolTip(fileName);
    m_button->setEnabled(enabled && !fileName.isEmpty());
}

// --- screen clip -------------------------------------------------------------------------

ScreenTimingRows::ScreenTimingRows(const EditorReadPort& reads, LayerTimingController& layerTiming,
                                   InspectorBindingsController& bindings, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_layerTiming(layerTiming)
{
    setObjectName(QStringLiteral("screenTimingRows"));
    auto* layout = clipBlockLayout(this);
    // The lambdas below capture this reference by reference, which binds them to the controller
    // itself and not to a local of the constructor. They stay valid after it returns for as long
    // as the controller lives.
    LayerTimingController& timing = layerTiming;

    auto* trim = new QWidget(this);
    auto* trimLayout = new QVBoxLayout(trim);
    trimLayout->setContentsMargins(0, 0, 0, 0);
    trimLayout->setSpacing(inspector_rows::kLineSpacing);
    m_trimHeader = new TimingRowHeader(QStringLiteral("Trim"), trim);
    m_trimPlaceholder =
        clipRowLabel(QStringLiteral("Select a layer to trim"), 11, QFont::Normal, 0.5, trim);
    m_trimTrack = new RangeTrack(trim);
    m_trimTrack->setObjectName(QStringLiteral("screenTrimTrack"));
    trimLayout->addWidget(m_trimHeader);
    trimLayout->addWidget(m_trimPlaceholder);
    trimLayout->addWidget(m_trimTrack);
    layout->addWidget(trim);
    // One press maps to one begin, any number of moves and one end. The track sends a move of 0
    // straight after the start, so the controller gets a move even for a click without motion.
    // Each delta is the total since the press, not the step since the last move, so deltas must
    // not be added up.
    connect(m_trimTrack, &RangeTrack::dragStarted, this,
            [&timing](RangeHandle handle) { timing.beginScreenClipTrim(handle); });
    connect(m_trimTrack, &RangeTrack::dragMoved, this,
            [&timing](RangeHandle, double delta) { timing.moveScreenClipTrim(delta); });
    connect(m_trimTrack, &RangeTrack::dragFinished, this,
            [&timing] { timing.endScreenClipTrim(); });

    auto* mute = new QWidget(this);
    auto* muteLayout = new QHBoxLayout(mute);
    muteLayout->setContentsMargins(0, 0, 0, 0);
    muteLayout->addWidget(clipRowLabel(QStringLiteral("Mute"), 11.5, QFont::Medium, 0.82, mute));
    muteLayout->addStretch(1);
    m_mute = new QCheckBox(mute);
    m_mute->setObjectName(QStringLiteral("screenMuteSwitch"));
    styleMuteSwitch(*m_mute);
    muteLayout->addWidget(m_mute);
    layout->addWidget(mute);
    // The clip is looked up at the moment of the toggle, so the edit goes to the current selection
    // and is dropped if there is none. refresh() blocks the box's signals, which keeps its own
    // setChecked() from arriving here as an edit.
    connect(m_mute, &QCheckBox::toggled, this, [this, &timing](bool muted) {
        if (const auto clip = shownScreenClip(m_reads))
            timing.setScreenClipMuted(clip->id, muted);
    });

    m_replace = new ClipReplaceFileRow(this);
    layout->addWidget(m_replace);
    connect(m_replace, &ClipReplaceFileRow::replaceRequested, this, [this, &timing] {
        if (!shownScreenClip(m_reads))
            return;
        const QUrl file = m_chooser(this);
        if (!file.isEmpty())
            timing.replaceSelectedScreenClipSource(file);
    });

    // The transition row asks for its model on every refresh and at the start of a drag, so the
    // hook computes it from the current selection each time. An empty model makes the row show its
    // placeholder and disables its track.
    TransitionRangeRow::Hooks transition;
    transition.model = [this]() -> std::optional<LayerTransitionModel> {
        const auto clip = shownScreenClip(m_reads);
        if (!clip)
            return std::nullopt;
        return resolvedLayerTransitionModel(clip->startTime, clip->duration,
                                            m_reads.timelineContext().currentEditorState(), false,
                                            false);
    };
    // Both values are measured from the start of the trimmed range, not from the start of the
    // timeline. This runs on each move of a drag, with the clip fetched again each time so that it
    // reflects the writes before it.
    transition.apply = [this, &timing](double in, double out) {
        if (const auto clip = shownScreenClip(m_reads))
            timing.applyScreenLayerTransitionRange(*clip, in, out);
    };
    transition.beginGesture = [&timing] { timing.beginTransitionGesture(); };
    transition.endGesture = [&timing] { timing.endTransitionGesture(); };
    m_transition = new TransitionRangeRow(std::move(transition), this);
    layout->addWidget(m_transition);

    // The options are given as a function because the picker asks for them again on each refresh
    // and rebuilds its list when they differ.
    m_timing = new TimingPickerRow(
        QStringLiteral("Animation Timing"), 132,
        [] { return AnimationBindings::zoomAnimationTimingOptions(); },
        bindings.animation().selectedScreenLayerAnimationTimingBinding(), this);
    layout->addWidget(m_timing);

    // refresh() dereferences every child row, so the subscription and the first call come after
    // the last row is built. The direct call fills the rows without waiting for an edit. Changes
    // of time alone are left out, as nothing shown here is read from the playhead.
    followEditorChanges(reads, EditorChange::everythingButTime(), this, &ScreenTimingRows::refresh);
    refresh();
}

void ScreenTimingRows::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::optional<TimelineClip> clip = shownScreenClip(m_reads);
    const std::optional<ScreenClipTrimModel> model = m_layerTiming.activeScreenClipTrimModel();
    if (model) {
        // The header shows how long the trimmed part plays, so the source span is divided by the
        // playback rate: a trim from 2 to 8 at rate 2 reads as 3 seconds. The floor of 0.05 keeps
        // a collapsed trim from showing zero or less.
        m_trimHeader->setValue(formattedTimingText(
            std::max((model->trimEnd - model->trimStart) / model->playbackRate, 0.05)));
        // The track works in source seconds from 0 to the whole source, without the playback rate.
        // Drag deltas are therefore source seconds too and do not match the header's figure when
        // the rate is not 1.
        m_trimTrack->setValues(0, model->sourceDuration, model->trimStart, model->trimEnd);
    } else {
        m_trimHeader->setValue(QStringLiteral("--"), 0.45);
    }
    m_trimPlaceholder->setVisible(!model);
    m_trimTrack->setVisible(model.has_value());
    {
        // Without the blocker, switching to a clip with another mute state would emit toggled()
        // and write that state back as if the user had clicked.
        const QSignalBlocker block(m_mute);
        m_mute->setChecked(clip && clip->isMuted);
        m_mute->setEnabled(clip.has_value());
    }
    // Without a clip the empty name gives the placeholder and a disabled button.
    m_replace->showFile(clip ? QFileInfo(clip->sourceURL.toLocalFile()).fileName() : QString(),
                        clip.has_value());
    m_transition->refresh();
    m_timing->refresh();
}

// --- camera clip -------------------------------------------------------------------------

CameraTimingRows::CameraTimingRows(const EditorReadPort& reads, LayerTimingController& layerTiming,
                                   InspectorBindingsController& bindings, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_bindings(bindings)
{
    setObjectName(QStringLiteral("cameraTimingRows"));
    auto* layout = clipBlockLayout(this);
    LayerTimingController& timing = layerTiming;
    // The camera hooks capture this object by reference, so it has to stay alive as long as the
    // row does.
    CameraClipStyle& style = bindings.cameraClipStyle();

    TransitionRangeRow::Hooks transition;
    // The transition is resolved against the editor state of this camera clip, where the screen
    // block uses the current editor state of the timeline context.
    transition.model = [&style]() -> std::optional<LayerTransitionModel> {
        const auto clip = style.selectedCameraClip();
        if (!clip)
            return std::nullopt;
        return resolvedLayerTransitionModel(clip->startTime, clip->duration,
                                            style.cameraClipEditorState(*clip), false, false);
    };
    transition.apply = [&style, &timing](double in, double out) {
        if (const auto clip = style.selectedCameraClip())
            timing.applyCameraLayerTransitionRange(*clip, in, out);
    };
    transition.beginGesture = [&timing] { timing.beginTransitionGesture(); };
    transition.endGesture = [&timing] { timing.endTransitionGesture(); };
    m_transition = new TransitionRangeRow(std::move(transition), this);
    layout->addWidget(m_transition);

    m_replace = new ClipReplaceFileRow(this);
    layout->addWidget(m_replace);
    connect(m_replace, &ClipReplaceFileRow::replaceRequested, this, [this, &style, &timing] {
        // The clip is the one selected now. The dialog runs an event loop of its own: the
        // selection may change and this row go with its pane before it answers, so the dialog
        // hangs off the window and nothing of the row is used after it.
        const std::optional<TimelineClip> clip = style.selectedCameraClip();
        if (!clip)
            return;
        // A copy, because the member is destroyed with the row, which may happen while the chooser
        // is still running.
        const ClipMediaFileChooser chooser = m_chooser;
        const QUrl file = chooser(window());
        // The id comes from the copy taken before the dialog, so the file goes to the clip that
        // was selected at the click, even if another one is selected by now. An empty URL means
        // the user cancelled, and nothing is changed.
        if (!file.isEmpty())
            timing.replaceCameraClipSourceWithFile(clip->id, file);
    });

    // The three buttons wrap where the sidebar is too narrow for one line.
    auto* actions = new InspectorButtonFlow(8, this);
    actions->setObjectName(QStringLiteral("cameraLayoutActions"));
    m_applyToAll = cameraActionButton(QStringLiteral("Apply to all layers"),
                                      QStringLiteral("rgba(88,86,214,235)"), actions);
    m_reset = cameraActionButton(QStringLiteral("Reset all"),
                                 QStringLiteral("rgba(142,142,147,200)"), actions);
    m_delete = cameraActionButton(QStringLiteral("Delete"), QStringLiteral("rgba(255,59,48,220)"),
                                  actions);
    actions->addButton(m_applyToAll);
    actions->addButton(m_reset);
    actions->addButton(m_delete);
    layout->addWidget(actions);
    // These actions carry no clip; the controller works out the selected one itself. refresh()
    // sets which of the buttons can be pressed.
    connect(m_applyToAll, &QPushButton::clicked, this,
            [&timing] { timing.applySelectedCameraLayoutToAllCameraClips(); });
    connect(m_reset, &QPushButton::clicked, this,
            [&timing] { timing.resetSelectedCameraLayoutToDefaults(); });
    connect(m_delete, &QPushButton::clicked, this,
            [&timing] { timing.deleteSelectedCameraClip(); });

    followEditorChanges(reads, EditorChange::everythingButTime(), this, &CameraTimingRows::refresh);
    refresh();
}

void CameraTimingRows::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::optional<TimelineClip> clip = m_bindings.cameraClipStyle().selectedCameraClip();
    m_transition->refresh();
    m_replace->showFile(clip ? QFileInfo(clip->sourceURL.toLocalFile()).fileName() : QString(),
                        clip.has_value());
    // Copying a layout needs another camera clip to receive it, so a timeline with a single one
    // leaves the button disabled.
    m_applyToAll->setEnabled(editorCameraClips(m_reads.state().editorTimeline).size() >= 2);
    m_reset->setEnabled(clip.has_value());
    m_delete->setEnabled(clip.has_value());
}

} // namespace frambolt
