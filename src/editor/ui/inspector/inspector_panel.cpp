#include "editor/ui/inspector/inspector_panel.h"
#include "editor/shell/editor_change_follow.h"

#include "editor/shell/frambolt_editor_view.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/audio/audio_clip_pane.h"
#include "editor/ui/inspector/camera/camera_clip_pane.h"
#include "editor/ui/inspector/annotation/annotation_pane.h"
#include "editor/ui/inspector/general/general_pane.h"
#include "editor/ui/inspector/screen/default_zoom_options.h"
#include "editor/ui/inspector/screen/screen_layer_pane.h"
#include "editor/ui/inspector/zoom/clip_speed_row.h"
#include "editor/ui/inspector/zoom/zoom_tab.h"
#include "editor/ui/inspector/timing/annotation_animation_rows.h"
#include "editor/ui/inspector/timing/clip_timing_rows.h"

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
    if (stepsWithWheel(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

} // namespace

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

InspectorPaneRegistry standardInspectorPanes()
{
    InspectorPaneRegistry r;
    r.add(InspectorPlace::generalPane, [](InspectorPaneContext& c) {
        return new GeneralPane(c.editor, c.backgroundPictures, c.registry);
    });
    r.add(InspectorPlace::screenClipPane,
          [](InspectorPaneContext& c) { return new ScreenLayerPane(c); });
    r.add(InspectorPlace::generalZoomOptions,
          [](InspectorPaneContext& c) { return new DefaultZoomOptions(c.editor); });
    r.add(InspectorPlace::screenZoomTab,
          [](InspectorPaneContext& c) { return new ZoomTab(c.editor); });
    r.add(InspectorPlace::cameraSpeedRow, [](InspectorPaneContext& c) -> QWidget* {
        const auto clip = c.editor.state().selection.selectedCameraClipID;
        return clip ? new ClipSpeedRow(c.editor, SpeedClipKind::camera, *clip) : nullptr;
    });
    r.add(InspectorPlace::cameraClipPane, [](InspectorPaneContext& c) -> QWidget* {
        return c.choice.itemID ? new CameraClipPane(c, *c.choice.itemID) : nullptr;
    });
    r.add(InspectorPlace::screenTimingRows,
          [](InspectorPaneContext& c) { return new ScreenTimingRows(c.editor); });
    r.add(InspectorPlace::cameraTimingRows,
          [](InspectorPaneContext& c) { return new CameraTimingRows(c.editor); });
    r.add(InspectorPlace::annotationAnimationRows,
          [](InspectorPaneContext& c) { return new AnnotationAnimationRows(c.editor); });
    r.add(InspectorPlace::annotationPane,
          [](InspectorPaneContext& c) { return new AnnotationPane(c); });
    r.add(InspectorPlace::audioClipPane, [](InspectorPaneContext& c) -> QWidget* {
        return c.choice.itemID ? new AudioClipPane(c.editor, AudioLevelClipKind::standaloneAudio,
                                                   *c.choice.itemID)
                               : nullptr;
    });
    r.add(InspectorPlace::screenAudioTab, [](InspectorPaneContext& c) -> QWidget* {
        const auto clip = c.editor.state().selection.selectedScreenClipID;
        return clip ? new AudioClipPane(c.editor, AudioLevelClipKind::screen, *clip) : nullptr;
    });
    r.add(InspectorPlace::cameraAudioTab, [](InspectorPaneContext& c) -> QWidget* {
        const auto clip = c.editor.state().selection.selectedCameraClipID;
        return clip ? new AudioClipPane(c.editor, AudioLevelClipKind::camera, *clip) : nullptr;
    });
    return r;
}

InspectorPanel::InspectorPanel(FramboltEditorView& editor, InspectorPaneRegistry registry,
                               std::shared_ptr<BackgroundPictures> pictures, QWidget* parent)
    : QScrollArea(parent), m_editor(editor), m_registry(std::move(registry)),
      m_pictures(std::move(pictures))
{
    setObjectName(QStringLiteral("inspectorPanel"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    // Every widget a pane adds, now or later, is watched from the viewport down.
    viewport()->installEventFilter(this);
    m_choice = inspectorPaneChoice(editor.state());
    rebuild();
    followEditorChanges(editor, EditorChange::everythingButTime(), this, &InspectorPanel::follow);
}

void InspectorPanel::follow()
{
    const InspectorPaneChoice choice = inspectorPaneChoice(m_editor.state());
    if (choice == m_choice)
        return;
    m_choice = choice;
    rebuild();
}

void InspectorPanel::rebuild()
{
    // The frame every pane gets: 16 points in at the top and sides, 20 at the bottom, the
    // content spanning the sidebar and aligned left.
    auto* frame = new QWidget;
    frame->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 20);
    const InspectorPlace place = inspectorPlace(m_choice.branch);
    InspectorPaneContext context{m_editor, m_pictures, m_choice, m_registry};
    m_pane = m_registry.build(place, context);
    if (!m_pane)
        m_pane = missingPaneNote(place);
    m_pane->setProperty("inspectorPlace", int(place));
    layout->addWidget(m_pane);
    layout->addStretch(1);
    // A pane's own button may have changed the selection: the old frame goes once that
    // button's signal has returned.
    if (QWidget* previous = takeWidget())
        previous->deleteLater();
    setWidget(frame);
}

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
    case QEvent::Polish: refuseWheelFocus(static_cast<QWidget*>(watched)); break;
    case QEvent::Wheel: {
        auto* widget = static_cast<QWidget*>(watched);
        if (stepsWithWheel(widget) && !widget->hasFocus()) {
            QCoreApplication::sendEvent(verticalScrollBar(), event);
            event->accept();
            return true;
        }
        break;
    }
    default: break;
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace frambolt
