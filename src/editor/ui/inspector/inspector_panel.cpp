/*
 * Keeps the sidebar showing the pane that fits the selection. Editor changes lead to follow(),
 * which compares the new choice with the one shown and, when they differ, has rebuild() turn the
 * branch into a place, ask the registry for that place's pane and swap it in inside a fresh frame.
 * The standard registry holds one factory per place, for whole panes as well as for the rows and
 * tabs that panes borrow from it. An event filter spreads from the viewport to the widgets below
 * it and hands wheel turns over unfocused value controls to the scroll bar.
 */
#include "editor/ui/inspector/inspector_panel.h"
#include "editor/editor_change_follow.h"

#include "editor/editor_read_port.h"
#include "editor/shell/editor_controllers.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/audio/audio_clip_pane.h"
#include "editor/ui/inspector/camera/camera_clip_pane.h"
#include "editor/ui/inspector/annotation/annotation_pane.h"
#include "editor/ui/inspector/general/general_pane.h"
#include "editor/ui/inspector/screen/default_zoom_options.h"
#include "editor/ui/inspector/screen/screen_layer_pane.h"
#include "editor/screen/screen_layer_controller.h"
#include "editor/ui/inspector/zoom/clip_speed_row.h"
#include "editor/ui/inspector/zoom/zoom_tab.h"
#include "editor/ui/inspector/annotation/annotation_animation_rows.h"
#include "editor/ui/inspector/timing/clip_timing_rows.h"
#include "core/main_thread_check.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QChildEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>

namespace frambolt {

namespace {

// Heads the note for a place without a pane; a place not named here, such as one of the lent rows
// or tabs, reads as the background.
QString placeName(InspectorPlace place)
{
    switch (place) {
    case InspectorPlace::annotationPane: return QStringLiteral("Layer");
    case InspectorPlace::cameraClipPane: return QStringLiteral("Camera clip");
    case InspectorPlace::audioClipPane: return QStringLiteral("Audio clip");
    case InspectorPlace::screenClipPane: return QStringLiteral("Screen layer");
    default: return QStringLiteral("Background");
    }
}

// Shown where a branch has no pane in this build.
QWidget* missingPaneNote(InspectorPlace place)
{
    auto* note = new QWidget;
    note->setObjectName(QStringLiteral("inspectorMissingPane"));
    auto* layout = new QVBoxLayout(note);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* title = new QLabel(placeName(place), note);
    QFont font = title->font();
    font.setPointSizeF(12);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    auto* text = new QLabel(QStringLiteral("Its settings are not available in this version; "
                                           "press Escape for the background settings."),
                            note);
    text->setWordWrap(true);
    QPalette p = text->palette();
    p.setColor(QPalette::WindowText, editor_palette::white(0.58));
    text->setPalette(p);
    layout->addWidget(title);
    layout->addWidget(text);
    return note;
}

// A control whose value the mouse wheel steps.
bool stepsWithWheel(const QWidget* widget)
{
    return qobject_cast<const QSlider*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget);
}

// Such a control gets the focus from a click or Tab, never from the wheel.
void refuseWheelFocus(QWidget* widget)
{
    // WheelFocus contains the StrongFocus bits plus one for the wheel, so the whole mask is
    // compared. A control with a narrower policy, such as NoFocus or TabFocus, fails the test and
    // keeps it, where a test for any common bit would widen it to StrongFocus.
    if (stepsWithWheel(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

// Shared by the audio clip's own pane and the audio tabs of the screen and camera panes; `kind`
// tells the pane which sort of clip `clipID` names, so the two must match.
QWidget* audioPane(InspectorPaneContext& c, AudioLevelClipKind kind, const QUuid& clipID)
{
    EditorControllers& controllers = c.controllers;
    return new AudioClipPane(c.reads, controllers.clipAudio(), controllers.layerTiming(),
                             controllers.captionGeneration(), controllers.audioCleanup(), kind,
                             clipID);
}

} // namespace

// The switch has no default, so a compiler can warn when a new branch is left out; the return
// after it covers a value outside the enum.
InspectorPlace inspectorPlace(InspectorBranch branch)
{
    switch (branch) {
    case InspectorBranch::annotation: return InspectorPlace::annotationPane;
    case InspectorBranch::cameraClip: return InspectorPlace::cameraClipPane;
    case InspectorBranch::audioClip: return InspectorPlace::audioClipPane;
    case InspectorBranch::screenClip: return InspectorPlace::screenClipPane;
    case InspectorBranch::general: return InspectorPlace::generalPane;
    }
    return InspectorPlace::generalPane;
}

// The factories capture nothing: what a pane needs comes from the context passed at build time, so
// one registry serves any number of rebuilds. A factory returns null when the clip it is for is
// missing. For the panel's main pane, that null becomes the note with the place's name.
InspectorPaneRegistry standardInspectorPanes()
{
    InspectorPaneRegistry r;
    r.add(InspectorPlace::generalPane, [](InspectorPaneContext& c) {
        EditorControllers& controllers = c.controllers;
        // A copy, so that clearing the choice below leaves the caller's context as it was.
        InspectorPaneContext blocks = c;
        blocks.choice = {}; // the lent blocks are built for no selection
        return new GeneralPane(c.reads, controllers.backgroundLook(),
                               controllers.inspectorBindings(), controllers.workspace(),
                               controllers.captions(), controllers.imports(),
                               controllers.layoutPresets(), blocks);
    });
    r.add(InspectorPlace::screenClipPane, [](InspectorPaneContext& c) {
        return new ScreenLayerPane(c.reads, c.controllers.workspace(), c.controllers.captions(),
                                   c.controllers.screenLayer(), c.controllers.inspectorBindings(),
                                   c);
    });
    r.add(InspectorPlace::generalZoomOptions, [](InspectorPaneContext& c) {
        return new DefaultZoomOptions(c.reads, c.controllers.screenLayer(),
                                      c.controllers.inspectorBindings());
    });
    r.add(InspectorPlace::screenZoomTab, [](InspectorPaneContext& c) {
        return new ZoomTab(c.reads, c.controllers.inspectorBindings(), c.controllers.imports(),
                           c.controllers.screenLayer().cursor());
    });
    r.add(InspectorPlace::cameraSpeedRow, [](InspectorPaneContext& c) -> QWidget* {
        // The id comes from the live selection here, not from the context's choice; without a
        // selected camera clip there is no row.
        const auto clip = c.reads.state().selection.selectedCameraClipID;
        return clip ? new ClipSpeedRow(c.reads, c.controllers.inspectorBindings(),
                                       SpeedClipKind::camera, *clip)
                    : nullptr;
    });
    // The return type is spelled out because the two returns, a null pointer and a CameraClipPane
    // pointer, would not deduce to one type.
    r.add(InspectorPlace::cameraClipPane, [](InspectorPaneContext& c) -> QWidget* {
        if (!c.choice.itemID)
            return nullptr;
        return new CameraClipPane(c.reads, c.controllers.inspectorBindings(),
                                  c.controllers.layoutPresets(), c.controllers.timeline(), c,
                                  *c.choice.itemID);
    });
    r.add(InspectorPlace::screenTimingRows, [](InspectorPaneContext& c) {
        return new ScreenTimingRows(c.reads, c.controllers.layerTiming(),
                                    c.controllers.inspectorBindings());
    });
    r.add(InspectorPlace::cameraTimingRows, [](InspectorPaneContext& c) {
        return new CameraTimingRows(c.reads, c.controllers.layerTiming(),
                                    c.controllers.inspectorBindings());
    });
    r.add(InspectorPlace::annotationAnimationRows, [](InspectorPaneContext& c) {
        return new AnnotationAnimationRows(c.reads, c.controllers.layerTiming(),
                                           c.controllers.inspectorBindings());
    });
    r.add(InspectorPlace::annotationPane, [](InspectorPaneContext& c) {
        EditorControllers& controllers = c.controllers;
        return new AnnotationPane(c.reads, controllers.inspectorBindings(), controllers.captions(),
                                  controllers.imports(), controllers.workspace(),
                                  controllers.timeline(), c);
    });
    r.add(InspectorPlace::audioClipPane, [](InspectorPaneContext& c) -> QWidget* {
        return c.choice.itemID ? audioPane(c, AudioLevelClipKind::standaloneAudio, *c.choice.itemID)
                               : nullptr;
    });
    // Like the camera tab below, this takes its clip from the selection at build time, while the
    // standalone audio pane above takes it from the choice's item.
    r.add(InspectorPlace::screenAudioTab, [](InspectorPaneContext& c) -> QWidget* {
        const auto clip = c.reads.state().selection.selectedScreenClipID;
        return clip ? audioPane(c, AudioLevelClipKind::screen, *clip) : nullptr;
    });
    r.add(InspectorPlace::cameraAudioTab, [](InspectorPaneContext& c) -> QWidget* {
        const auto clip = c.reads.state().selection.selectedCameraClipID;
        return clip ? audioPane(c, AudioLevelClipKind::camera, *clip) : nullptr;
    });
    return r;
}

// The order matters: the filter sits on the viewport before the first rebuild(), so that the first
// frame is watched too, and m_choice is set before rebuild() reads it and before follow() can
// compare with it.
InspectorPanel::InspectorPanel(const EditorReadPort& reads, EditorControllers& controllers,
                               InspectorPaneRegistry registry,
                               std::shared_ptr<BackgroundPictures> pictures, QWidget* parent)
    : QScrollArea(parent), m_reads(reads), m_controllers(controllers),
      m_registry(std::move(registry)), m_pictures(std::move(pictures))
{
    setObjectName(QStringLiteral("inspectorPanel"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The frame is stretched to the viewport, so panes take the sidebar's width and a horizontal
    // bar is not needed.
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    // Every widget a pane adds, now or later, is watched from the viewport down.
    viewport()->installEventFilter(this);
    m_choice = inspectorPaneChoice(reads.state());
    rebuild();
    followEditorChanges(reads, EditorChange::everythingButTime(), this, &InspectorPanel::follow);
}

// An equal choice leaves the pane alone. Rebuilding on every change would replace the very control
// being edited, and its keyboard focus and the drag in progress would go with it.
void InspectorPanel::follow()
{
    const InspectorPaneChoice choice = inspectorPaneChoice(m_reads.state());
    if (choice == m_choice)
        return;
    m_choice = choice;
    rebuild();
}

// Rebuilds even though the choice is the same, because the pane on show was built from a context
// with the earlier pointer. A focused control in that pane is replaced as well.
void InspectorPanel::setHTMLSnapshots(std::shared_ptr<HTMLSnapshotCache> snapshots)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_htmlSnapshots = std::move(snapshots);
    rebuild();
}

// Builds the new frame completely before the old one is taken out. Afterwards m_pane points into
// the new frame, which owns the pane through its layout; a pointer got earlier from pane() dies
// with the old frame.
void InspectorPanel::rebuild()
{
    // The frame every pane gets: 16 points in at the top and sides, 20 at the bottom, the
    // content spanning the sidebar and aligned left.
    auto* frame = new QWidget;
    frame->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 20);
    const InspectorPlace place = inspectorPlace(m_choice.branch);
    // The context lives only until this function returns. A pane that needs it later, say to build
    // a tab on demand, must keep a copy and not a reference.
    InspectorPaneContext context{m_reads,  m_controllers, m_pictures,
                                 m_choice, m_registry,    m_htmlSnapshots};
    m_pane = m_registry.build(place, context);
    if (!m_pane)
        m_pane = missingPaneNote(place);
    // Set on the note as well, so the property names the place asked for even when no pane was
    // built for it.
    m_pane->setProperty("inspectorPlace", int(place));
    layout->addWidget(m_pane);
    // Takes up the spare height when a pane is shorter than the viewport, so its rows stay
    // together at the top.
    layout->addStretch(1);
    // A pane's own button may have changed the selection: the old frame goes once that
    // button's signal has returned.
    if (QWidget* previous = takeWidget())
        previous->deleteLater();
    // The scroll area owns the frame from here on. Moving it into the viewport raises ChildAdded
    // there, and through that the whole new pane gets watched, which is why watchWheelTargets() is
    // not called here. Had the old frame still been in place, setWidget() would have deleted it at
    // once, possibly while one of its buttons was still emitting.
    setWidget(frame);
}

// Children already present are found by the recursive search; those added later raise ChildAdded
// on a watched parent and come through here in turn. Meeting a widget twice does no harm, since Qt
// keeps a single entry for the same filter object.
void InspectorPanel::watchWheelTargets(QWidget* widget)
{
    widget->installEventFilter(this);
    refuseWheelFocus(widget);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->installEventFilter(this);
        refuseWheelFocus(child);
    }
}

bool InspectorPanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // A widget still being constructed: its type is known when it is polished.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
            watchWheelTargets(static_cast<QWidget*>(child));
        break;
    // Polish arrives before the widget is first shown, when its constructor has finished and the
    // casts see its real class. The static cast holds because the filter is installed on widgets
    // only.
    case QEvent::Polish: refuseWheelFocus(static_cast<QWidget*>(watched)); break;
    case QEvent::Wheel: {
        auto* widget = static_cast<QWidget*>(watched);
        // A focused control falls through and steps its value as usual. Widgets that do not step,
        // such as labels, fall through too, and their unused wheel events climb to the parents by
        // Qt's own rules.
        if (stepsWithWheel(widget) && !widget->hasFocus()) {
            // The bar is hidden by policy but still has its range and value, so the event scrolls
            // the pane.
            QCoreApplication::sendEvent(verticalScrollBar(), event);
            // At either end of its range the bar leaves the event ignored. Qt would then offer it
            // to the control's parents despite the true returned below, so it is accepted here
            // whatever the bar did.
            event->accept();
            return true;
        }
        break;
    }
    default: break;
    }
    // The base class filters the frame's events as well, to keep the scroll range in step with its
    // size, so whatever is not consumed above must reach it.
    return QScrollArea::eventFilter(watched, event);
}

} // namespace frambolt
