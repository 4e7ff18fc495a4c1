#include "editor/ui/inspector/inspector_panel.h"

#include "editor/frambolt_editor_view.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/annotation/annotation_pane.h"
#include "editor/ui/inspector/general/general_pane.h"

#include <QBoxLayout>
#include <QLabel>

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
    r.add(InspectorPlace::annotationPane,
          [](InspectorPaneContext& c) { return new AnnotationPane(c); });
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
    m_choice = inspectorPaneChoice(editor.state());
    rebuild();
    connect(&editor, &FramboltEditorView::stateChanged, this, &InspectorPanel::follow);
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
    setWidget(frame); // deletes the previous frame and its pane
}

} // namespace frambolt
