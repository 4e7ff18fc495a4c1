// The annotation inspector in a real editor window under Xvfb, on a project made from a
// generated 10 s 1080p recording with a caption, a text, a rectangle, a blur box, an HTML box
// and a drawing: the pane the window registers, the application's fonts reaching the canvas
// and the text box measurer, and "Delete" undone, read back from the saved file. Set
// FRAMBOLT_SCREENSHOT_DIR to keep pictures of the window on each tab.

#include "app/windows/editor/editor_window.h"
#include "app/model/editor_window_notices.h"

#include "app/model/editor_session_builder.h"
#include "app/services/font_catalog.h"
#include "app/services/system_sleep_monitor.h"
#include "app/windows/shell/window_navigator.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/inspector/annotation/annotation_pane.h"
#include "editor/ui/inspector/annotation/annotation_shape_sections.h"
#include "editor/ui/inspector/annotation/annotation_tab_build.h"
#include "editor/ui/inspector/annotation/rect_fill_media_preview.h"
#include "editor/ui/inspector/inspector_panel.h"
#include "editor/ui/inspector/rows/inspector_segmented_strip.h"
#include "editor/ui/preview/live_preview_stage_widget.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/import/import_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Each test gets a temporary home with two generated movies, opens the recording in a window, adds
// the six layers, then selects a layer and drives the pane the inspector shows. The tests fetch
// the pane from the inspector anew after steps that may have replaced it, so an old pointer is not
// relied on.
class AnnotationInspectorWindowTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        // As the application does at its start: the shipped families join the font list.
        FramboltFontCatalog::registerBundledFonts();
        video = home.filePath(QStringLiteral("Talk take.mp4"));
        test::GeneratedVideo recording;
        recording.width = 1920;
        recording.height = 1080;
        recording.seconds = 10;
        ASSERT_TRUE(test::generateVideo(video, recording));
        // A small silent clip, used as the video fill of the rectangle; it is separate from the
        // recording the project is made from.
        fillMovie = home.filePath(QStringLiteral("fill.mp4"));
        test::GeneratedVideo fill;
        fill.width = 160;
        fill.height = 90;
        fill.seconds = 2;
        fill.withAudio = false;
        ASSERT_TRUE(test::generateVideo(fillMovie, fill));
    }
    void TearDown() override
    {
        // The windows were built with the fixture's settings, notices and sleepMonitor, so they
        // are deleted here, while those members still exist.
        for (QWidget* w : navigator.editorWindows())
            delete w;
    }

    // The static_cast holds because the navigator's factory below creates nothing but
    // EditorWindow. The wait uses EXPECT, since a gtest ASSERT cannot be used in a function that
    // returns a value; after a timeout the window is still returned.
    EditorWindow* open()
    {
        EditorSession session = buildEditorSession(QUrl::fromLocalFile(video), std::nullopt);
        auto* window = static_cast<EditorWindow*>(navigator.openEditorWindow(session));
        EXPECT_TRUE(test::waitFor(
            [&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        return window;
    }

    // The six kinds of layer, all visible at 1 s.
    void addLayers(FramboltEditorView& editor)
    {
        // Every layer runs from 0.5 s to 6.5 s, so the playhead set to 1 s at the end of addLayers
        // falls inside all of them.
        const auto make = [](EditorTool tool, AnnotationGeometry geometry) {
            EditorAnnotation a;
            a.id = QUuid::createUuid();
            a.tool = tool;
            a.geometry = std::move(geometry);
            a.color = {1, 0.23, 0.19, 1};
            a.lineWidth = 4;
            a.startTime = 0.5;
            a.duration = 6;
            return a;
        };
        caption = make(EditorTool::text, AnnotationGeometry::text({0.5, 0.85}, "Captions here"));
        // The caption and the plain text share the text tool; this role is what tells them apart.
        caption.roleRawValue = QStringLiteral("caption");
        caption.color = {1, 1, 1, 1};
        text = make(EditorTool::text, AnnotationGeometry::text({0.5, 0.4}, "Frambolt"));
        text.color = {1, 1, 1, 1};
        text.fontSize = 140;
        rectangle = make(EditorTool::rectangle, AnnotationGeometry::rect({0.05, 0.05, 0.2, 0.2}));
        rectangle.rectFillStyleRawValue = QStringLiteral("color");
        rectangle.rectFillColor = RGBAColorData{0.2, 0.6, 1, 0.8};
        blur = make(EditorTool::blur, AnnotationGeometry::rect({0.75, 0.05, 0.2, 0.2}));
        html = make(EditorTool::html, AnnotationGeometry::rect({0.75, 0.7, 0.2, 0.2}));
        drawing = make(EditorTool::draw, AnnotationGeometry::path({{0.3, 0.7}, {0.4, 0.75}}));
        // The whole annotation list is replaced in one commit. The fixture keeps its own copies,
        // whose ids later serve to select the layers and to find them in the editor's state and
        // the saved file.
        editor.commitLook([&](EditorLookEdit& edit) {
            edit.annotations() = {caption, text, rectangle, blur, html, drawing};
        });
        editor.setPlaybackTime(1, false);
    }

    static InspectorPanel* inspector(EditorWindow* window)
    {
        return qobject_cast<InspectorPanel*>(
            window->workspace().slotWidget(WorkspaceSlot::inspector));
    }
    static LivePreviewStageWidget* canvas(EditorWindow* window)
    {
        return static_cast<LivePreviewStageWidget*>(
            window->workspace().slotWidget(WorkspaceSlot::canvas));
    }
    // A layer is addressed by the id of its timeline segment together with its own id; the first
    // segment is used, as the project starts from a single recording. The result is null when the
    // inspector shows some other kind of pane, so callers check it.
    AnnotationPane* select(EditorWindow* window, const EditorAnnotation& a)
    {
        FramboltEditorView& editor = window->editor();
        const QUuid segment = screenSegments(editor.state().editorTimeline).at(0).id;
        editor.selectTimelineClip(
            EditorTimelineSelectionTarget(selection::Annotation{segment, a.id}), false);
        // The inspector follows the selection through the event loop, so its pane is read after
        // this.
        test::settle();
        return qobject_cast<AnnotationPane*>(inspector(window)->pane());
    }
    void pressTab(AnnotationPane* pane, AnnotationInspectorTab tab)
    {
        // The tab must be one the pane offers: for a missing one the search gives the end, and the
        // index equals the number of tabs, one past the last segment. The strip's segments are
        // taken to be in the order of tabs().
        const auto tabs = pane->tabs();
        const int index = int(std::ranges::find(tabs, tab) - tabs.begin());
        // A press and release on the tab's segment.
        const QPointF at = pane->tabControl()->segmentRect(index).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // On the release the set of held buttons is empty, because Qt leaves the released
            // button out of buttons() and reports it in button() alone.
            QMouseEvent event(type, at, pane->tabControl()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(pane->tabControl(), &event);
        }
        test::settle();
    }
    // Without the environment variable this still settles the event loop, but saves nothing.
    void shoot(EditorWindow* window, const QString& name)
    {
        test::settle();
        if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty())
            window->grab().save(QDir(dir).filePath(QStringLiteral("textpane-window-") + name +
                                                   QStringLiteral(".png")));
    }
    // Reads the layer back from the project file, not from the editor's memory, so pending writes
    // must finish first. An empty result can mean that the layer is absent, or that the project
    // did not decode or has no timeline; a test of absence therefore needs a later successful read
    // beside it.
    std::optional<ZelAnnotation> savedAnnotation(FramboltEditorView& editor, const QUuid& id)
    {
        editor.waitForPendingWrites();
        QFile file(editor.document().projectFileURL()->toLocalFile());
        auto project = ZelProjectService().decodeProject(
            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        if (!project || !project->timeline)
            return std::nullopt;
        for (const TimelineClip& clip : screenSegments(*project->timeline))
            if (clip.editorState)
                for (const ZelAnnotation& a : clip.editorState->annotations)
                    if (a.id == id)
                        return a;
        return std::nullopt;
    }
    // The middle of the canvas's last frame, where the big text sits.
    static QImage textRegion(EditorWindow* window)
    {
        const QImage frame = canvas(window)->lastFrame();
        // For a 1920x1080 frame this is the rectangle at 480, 270, sized 960x270. Cropping keeps
        // changes elsewhere in the frame out of the comparison.
        return frame.copy(
            QRect(frame.width() / 4, frame.height() / 4, frame.width() / 2, frame.height() / 4));
    }

    QString video;
    QString fillMovie;
    EditorAnnotation caption, text, rectangle, blur, html, drawing;
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    EditorWindowNotices notices;
    SystemSleepMonitor sleepMonitor;
    // Declared last, so it is destroyed before the members its factory uses. The factory runs when
    // a window is opened, not here.
    WindowNavigator navigator{[this](const EditorSession& session) -> QWidget* {
        auto* window =
            new EditorWindow(session, nullptr, notices, MenuCommands{}, settings, sleepMonitor);
        // Keeps the navigator's record of which project a window holds up to date. The navigator
        // is the connection's context, so the connection ends with it.
        QObject::connect(window, &EditorWindow::projectFileURLChanged, &navigator,
                         [this, window](const QUrl& url) { navigator.setProjectURL(window, url); });
        return window;
    }};
};

TEST_F(AnnotationInspectorWindowTest, TheWindowShowsThePaneOnEachTabForEveryKind)
{
    EditorWindow* window = open();
    FramboltEditorView& editor = window->editor();
    addLayers(editor);
    AnnotationPane* pane = select(window, caption);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->tabs().size(), 3u);
    shoot(window, QStringLiteral("caption-style"));
    pressTab(pane, AnnotationInspectorTab::layout);
    shoot(window, QStringLiteral("caption-layout"));
    // Fetched again, so the next press reaches the current pane whether or not the tab change
    // replaced it.
    pane = qobject_cast<AnnotationPane*>(inspector(window)->pane());
    pressTab(pane, AnnotationInspectorTab::animation);
    shoot(window, QStringLiteral("caption-animation"));

    pane = select(window, rectangle);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->tabs().size(), 2u);
    shoot(window, QStringLiteral("rectangle-colour-fill"));
    // The binding acts on the selected rectangle, so the selection above has to come first. The
    // style becomes video before a file is picked for it.
    editor.controllers().inspectorBindings().shapes().selectedRectangleFillStyleBinding().set(
        QStringLiteral("video"));
    pickRectangleFillFile(editor.controllers().imports(), QUrl::fromLocalFile(fillMovie),
                          AnnotationRectFillStyle::video);
    // The import has to be finished, and the inspector settled, before the preview widget is
    // looked up; its picture may come later still, hence the wait below.
    editor.controllers().imports().waitForMediaImports();
    test::settle();
    pane = qobject_cast<AnnotationPane*>(inspector(window)->pane());
    auto* preview = pane->content()->findChild<RectFillMediaPreview*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(test::waitFor([&] { return preview->hasPicture(); }));
    shoot(window, QStringLiteral("rectangle-video-fill"));
    pane = qobject_cast<AnnotationPane*>(inspector(window)->pane());
    pressTab(pane, AnnotationInspectorTab::animation);
    shoot(window, QStringLiteral("rectangle-animation"));

    pane = select(window, html);
    ASSERT_NE(pane, nullptr);
    shoot(window, QStringLiteral("html-style"));
    // Together with the caption, rectangle and HTML box above, these cover all six layers.
    for (const EditorAnnotation& other : {blur, drawing, text})
        EXPECT_NE(select(window, other), nullptr);
}

TEST_F(AnnotationInspectorWindowTest, AChosenFamilyShowsOnTheCanvasAndSizesTheBox)
{
    EditorWindow* window = open();
    FramboltEditorView& editor = window->editor();
    addLayers(editor);
    // The application's fonts reach the editor: its measurer and the picker's families.
    ASSERT_TRUE(editor.textFonts().resolveFont);
    // The measurer is called directly further down, so the test ends here if it is unset.
    ASSERT_TRUE(editor.timelineContext().services().measureTextBox);
    AnnotationPane* pane = select(window, text);
    ASSERT_NE(pane, nullptr);
    auto* font = pane->content()->findChild<QComboBox*>(annotationRowName(QStringLiteral("Font")));
    ASSERT_NE(font, nullptr);
    // "Bricolage Grotesque" whenever the caption typefaces are installed; on a machine without
    // them, a family that is not the system font's Inter.
    int bricolage = font->findText(QStringLiteral("Bricolage Grotesque"));
    const auto shipped = FramboltFontCatalog::bundledFontURLs();
    // One shipped file with this prefix makes the family compulsory in the picker; otherwise
    // findText may have returned -1 and the loop below looks for a substitute.
    if (std::ranges::any_of(shipped, [](const QUrl& url) {
            return url.fileName().startsWith(QStringLiteral("bricolage-grotesque"));
        })) {
        ASSERT_GE(bricolage, 0) << "the shipped Bricolage Grotesque is not offered";
    }
    // Entry 0 is passed over and the first suitable entry wins: if entries 1 and 2 start with
    // "Inter" and 3 does not, the index becomes 3. From here on the variable may stand for another
    // family.
    for (int i = 1; bricolage < 0 && i < font->count(); ++i)
        if (!font->itemText(i).startsWith(QStringLiteral("Inter")))
            bricolage = i;
    if (bricolage < 0)
        GTEST_SKIP() << "no family besides the system font is offered on this machine";
    ASSERT_GE(bricolage, 0) << font->count();

    // The comparison needs a real picture from before the change, and lastFrame is null until a
    // frame has been drawn.
    ASSERT_TRUE(test::waitFor([&] { return !canvas(window)->lastFrame().isNull(); }, 20000));
    test::settle();
    const QImage before = textRegion(window);
    const QSizeF boxBefore = editor.timelineContext().services().measureTextBox(
        text, QStringLiteral("Frambolt"), {1920, 1080}, 1);
    font->setCurrentIndex(bricolage);
    // QComboBox emits activated for a user's choice, not for setCurrentIndex, so the signal is
    // sent by hand to act as a pick from the list.
    emit font->activated(bricolage);
    test::settle();
    // The fixture's text still has the old font; the edited layer has to be looked up in the
    // editor's state.
    const auto live = std::ranges::find(editor.state().annotations, text.id, &EditorAnnotation::id);
    ASSERT_EQ(live->fontName, font->itemData(bricolage).toString());
    EXPECT_TRUE(test::waitFor([&] { return textRegion(window) != before; }, 10000));
    // The string, size and last argument match the first measurement, so a different box comes
    // from the changed layer.
    EXPECT_NE(editor.timelineContext().services().measureTextBox(*live, QStringLiteral("Frambolt"),
                                                                 {1920, 1080}, 1),
              boxBefore);
    EXPECT_EQ(savedAnnotation(editor, text.id)->fontName, live->fontName);
    shoot(window, QStringLiteral("text-bricolage"));

    // "Delete" then one undo: the layer is back, in the file too.
    const auto stored = savedAnnotation(editor, text.id);
    // The layer as saved with its new font was kept just above, so the undo is compared with that
    // state and not with the one addLayers made.
    qobject_cast<AnnotationPane*>(inspector(window)->pane())->deleteButton().click();
    test::settle();
    EXPECT_FALSE(savedAnnotation(editor, text.id));
    editor.undo();
    test::settle();
    // Compares the whole saved layer, not just its presence. It also shows that the file can be
    // read, so the empty result after the delete meant a missing layer.
    EXPECT_EQ(savedAnnotation(editor, text.id), stored);
}

} // namespace
} // namespace frambolt
