// A real editor window under Xvfb, opened by the window navigator on a project made from a
// generated recording, saving into a temporary home.

#include "app/windows/editor/editor_window.h"

#include "app/model/editor_session_builder.h"
#include "app/services/system_sleep_monitor.h"
#include "app/windows/shell/application_quit.h"
#include "app/windows/shell/window_navigator.h"
#include "app/model/log/app_log.h"
#include "app/model/editor_window_notices.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/media_gallery/media_gallery_thumbnails.h"
#include "editor/media_gallery/media_preview_controller.h"
#include "editor/ui/gallery/media_gallery_card_painter.h"
#include "editor/ui/gallery/media_gallery_card_view.h"
#include "editor/ui/gallery/media_gallery_drawer.h"
#include "editor/ui/assistant/assistant_composer.h"
#include "editor/ui/editor_event_monitors.h"
#include "editor/ui/preview/live_preview_stage_widget.h"
#include "editor/ui/chrome_button.h"
#include "editor/ui/code/code_mode_window.h"
#include "editor/ui/editor_tool_rail.h"
#include "editor/ui/shell/editor_top_bar.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/export/export_options_panel.h"
#include "project/file_system.h"
#include "project/timeline_queries.h"
#include "project/zel_project_service.h"
#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "support/opened_links.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"
#include "support/widget_screenshots.h"
#include "editor/export/export_controller.h"
#include "editor/import/import_controller.h"
#include "editor/preview/preview_controller.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/versions/versions_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QShortcut>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

namespace frambolt {
namespace {

// Gives nullopt both for a file that cannot be opened and for one that does not decode, so one
// ASSERT_TRUE at the caller covers both. Tests use it to look at what reached the disk, which the
// editor's own state cannot prove.
std::optional<ZelProjectFile> readProject(const QUrl& url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto project = ZelProjectService().decodeProject(file.readAll());
    return project ? std::optional(*project) : std::nullopt;
}

// Activation goes through the window system and is not done when activateWindow returns, so this
// waits until Qt reports the window as the active one. Keys sent earlier would go to whichever
// window was active before. Callers assert the result, since the steps after it mean nothing in
// the wrong window.
bool activate(QWidget* window)
{
    window->raise();
    window->activateWindow();
    return test::waitFor([&] { return QApplication::activeWindow() == window; });
}

// A real click with xdotool at a widget's centre.
void click(QWidget* widget)
{
    // xdotool works in screen coordinates, hence the mapping to global. The exit code says only
    // that the click was sent; the application handles it later, when its event loop runs, so
    // callers wait or settle before they check an effect.
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    EXPECT_EQ(
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(at.x()),
                           QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}),
        0);
}

// A text field in the window's sidebar area, as a panel would have one.
QLineEdit* addTextField(EditorWindow* window, WorkspaceSlot slot = WorkspaceSlot::inspector)
{
    // The slot's widget is the parent and owns the field, so it goes with the window unless a test
    // deletes it earlier.
    auto* field = new QLineEdit(window->workspace().slotWidget(slot));
    field->setGeometry(10, 10, 200, 24);
    field->show();
    return field;
}

// Holds a key down with xdotool until the window system has repeated it `repeats` times
// (counted ahead of every other filter), then lets it go.
void holdKey(const QString& key, int repeats)
{
    // Qt hands a key press to the QWindow first and then to widgets, and an application filter
    // sees each of these deliveries. Counting at windows alone keeps one repeat from being counted
    // several times.
    struct RepeatCounter : QObject {
        int count = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && watched->isWindowType() &&
                static_cast<QKeyEvent*>(event)->isAutoRepeat())
                ++count;
            // False lets the event go on, so the editor handles the key as if nobody had watched.
            return false;
        }
    } counter;
    // The filter installed last runs first, so a repeat is counted even when another application
    // filter consumes it afterwards.
    qApp->installEventFilter(&counter);
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), key}), 0);
    // An EXPECT, not an ASSERT: if the repeats do not come within ten seconds, the code below
    // still releases the key, which would otherwise stay down for the tests that follow.
    EXPECT_TRUE(test::waitFor([&] { return counter.count >= repeats; }, 10000))
        << key.toStdString();
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), key}), 0);
    // Handles the release and any repeats still queued while the filter is in place, before the
    // local counter goes out of scope.
    test::settle();
    qApp->removeEventFilter(&counter);
}

// Opens real editor windows through a WindowNavigator and drives them by three routes: direct
// calls on the editor view, signals from the shared notices and sleep monitor, and keys and clicks
// from outside the process. Googletest makes a new fixture object for each test, so settings,
// notices and navigator start fresh; the recording alone is shared, because encoding it once per
// test would be slow.
class EditorWindowTest : public test::TempHomeTest {
protected:
    // One recording for every test of the suite: a 10 s 1920 × 1080 video with a tone.
    static void SetUpTestSuite()
    {
        s_media = new QTemporaryDir;
        const QString path = s_media->filePath(QStringLiteral("Talk take.mp4"));
        test::GeneratedVideo recording;
        recording.width = 1920;
        recording.height = 1080;
        recording.seconds = 10;
        // s_video is set only on success. If the generation fails it stays empty, and the check in
        // SetUp then fails each test at once.
        if (test::generateVideo(path, recording))
            s_video = path;
    }
    static void TearDownTestSuite()
    {
        delete s_media;
        s_media = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test opens a window on
        // a missing video.
        ASSERT_FALSE(s_video.isEmpty());
        video = s_video;
    }
    void TearDown() override
    {
        // The windows go here, while the fixture's members still exist: they were made with
        // notices, settings and sleepMonitor, and their signals lead to navigator. Members are
        // destroyed only after TearDown has returned.
        for (QWidget* window : navigator.editorWindows())
            delete window;
    }

    EditorWindow* open(std::optional<QUrl> projectFile = std::nullopt)
    {
        // A new session is built on each call, so two calls open two windows on the same video.
        // Without projectFile the project gets a default file at its first save; with one, the
        // window works on that file.
        EditorSession session = buildEditorSession(QUrl::fromLocalFile(video), std::nullopt);
        session.projectFileURL = projectFile;
        // The cast relies on the factory given to navigator below, which makes EditorWindow
        // objects and nothing else. Waiting for exposure matters because screen grabs and xdotool
        // clicks need a window that is really on screen.
        auto* window = static_cast<EditorWindow*>(navigator.openEditorWindow(session));
        EXPECT_TRUE(test::waitFor(
            [&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        return window;
    }
    static LivePreviewStageWidget* canvas(EditorWindow* window)
    {
        // The casts here, in topBarControl and in rail are unchecked: they rely on each slot
        // holding its real widget and not a placeholder.
        return static_cast<LivePreviewStageWidget*>(
            window->workspace().slotWidget(WorkspaceSlot::canvas));
    }
    static ChromeButton* topBarControl(EditorWindow* window, const QString& id)
    {
        return static_cast<EditorTopBar*>(window->workspace().slotWidget(WorkspaceSlot::topBar))
            ->control(id);
    }
    // An edit: the first segment split at 5 s.
    static bool splitTheSegmentAtFiveSeconds(FramboltEditorView& editor)
    {
        // The split works on the selected clip at the playhead, so both are set first. With the
        // untouched 10 s recording, 5 s lies in the middle and gives two segments. The result is
        // passed on for callers to assert, as a refused split would leave them without the edit
        // they need.
        editor.selectTimelineClip(EditorTimelineSelectionTarget(selection::Screen{
                                      screenSegments(editor.state().editorTimeline).at(0).id}),
                                  false);
        editor.setPlaybackTime(5, false);
        return editor.controllers().timeline().edits().splitSelectedTimelineClipAtPlayhead();
    }
    static EditorToolRail* rail(EditorWindow* window)
    {
        return static_cast<EditorToolRail*>(
            window->workspace().slotWidget(WorkspaceSlot::toolRail));
    }

    static inline QTemporaryDir* s_media = nullptr;
    static inline QString s_video;
    QString video;
    // An ini file of its own in the temporary home: what one test stores, such as the preview
    // quality, reaches neither the other tests nor the user's own settings.
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    EditorWindowNotices notices;
    SystemSleepMonitor sleepMonitor;
    // The factory the navigator calls for each session it opens. Two connections lead back to it:
    // a window that gets a project file reports the URL, so the navigator can find the window by
    // file, and a window that asks for another editor, as duplicating does, gets it opened the
    // same way. Declared last, navigator is built after the members the factory uses and destroyed
    // before them.
    WindowNavigator navigator{[this](const EditorSession& session) -> QWidget* {
        auto* window =
            new EditorWindow(session, nullptr, notices, MenuCommands{}, settings, sleepMonitor);
        QObject::connect(window, &EditorWindow::projectFileURLChanged, &navigator,
                         [this, window](const QUrl& url) { navigator.setProjectURL(window, url); });
        QObject::connect(window, &EditorWindow::openEditorWindowRequested, &navigator,
                         [this](const EditorSession& copy) { navigator.openEditorWindow(copy); });
        return window;
    }};
};

TEST_F(EditorWindowTest, OpensAtItsSizeShowsThePlayheadFrameAndSavesOnce)
{
    EditorWindow* window = open();
    EXPECT_EQ(window->centralWidget()->size(), QSize(1360, 900));
    ASSERT_TRUE(test::waitFor([&] { return !canvas(window)->lastFrame().isNull(); }, 20000));
    // The 16:9 recording fills a 16:9 stage: the frame is wider than high, not blank.
    const QImage frame = canvas(window)->lastFrame();
    // 1920 / 1080 is 1.778. The preview frame may be smaller than the recording and its sides are
    // whole pixels, so the ratio is compared with a small tolerance instead of the size.
    EXPECT_NEAR(double(frame.width()) / frame.height(), 16.0 / 9.0, 0.02);
    EXPECT_EQ(window->editor().state().canvasRatio, EditorCanvasRatio::ratio16x9);

    // The first save wrote the project into the projects folder; read it back.
    const auto file = window->projectFileURL();
    // No file was passed to open, so a URL here means that the first save has already chosen one.
    ASSERT_TRUE(file);
    // Finding the window by its file shows that projectFileURLChanged went through the factory's
    // connection into the navigator.
    EXPECT_EQ(navigator.editorWindow(*file), window);
    const auto project = readProject(*file);
    ASSERT_TRUE(project);
    const auto segments = screenSegments(*project->timeline);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_NEAR(segments[0].duration, 10, 0.1);
    // The title names the file; beside it the frame rate alone, no save status read into it.
    auto* status = window->findChild<QLabel*>(QStringLiteral("editorSaveStatus"));
    ASSERT_NE(status, nullptr);
    auto* title = window->findChild<QLabel*>(QStringLiteral("editorProjectTitle"));
    ASSERT_NE(title, nullptr);
    // The tool tip is filled when the save is reported, which may come after open returns, so it
    // is waited for. The status label stays hidden after a good save; the test of a failing save
    // shows the other side, where it becomes visible.
    EXPECT_TRUE(
        test::waitFor([&] { return title->toolTip() == "Saved to " + file->toLocalFile(); }));
    EXPECT_FALSE(status->isVisible());
    test::settle();
    test::saveWidgetScreenshot(*window, QStringLiteral("editor-window"));
}

TEST_F(EditorWindowTest, TheExpandedRailListsTheSegmentInItsLayersMenu)
{
    EditorWindow* window = open();
    EditorToolRail* toolRail = rail(window);
    // Collapsed, the rail's container is 44 wide; expanded, it is 200. The setting flips with the
    // click, while the width is waited for below, as it may follow later.
    EXPECT_EQ(toolRail->parentWidget()->width(), 44);
    toolRail->control(QStringLiteral("tool_layers_menu"))->click();
    EXPECT_TRUE(window->editor().settings().isLeftSidebarExpanded());
    ASSERT_TRUE(test::waitFor([&] { return toolRail->parentWidget()->width() == 200; }));
    ASSERT_TRUE(toolRail->layersMenu()->isVisible());
    const TimelineClip segment = screenSegments(window->editor().state().editorTimeline).at(0);
    // The time in the subtitle is not the length: this segment lasts 10 s and still reads 0:00.00.
    EXPECT_EQ(layerMenuSubtitle(segment), "video - 0:00.00");

    // Clicking the layer selects the segment.
    auto items = toolRail->layersMenu()->findChildren<ChromeButton*>();
    // One segment in the timeline gives one button in the menu, so items[0] below is that
    // segment's layer.
    ASSERT_EQ(items.size(), 1);
    items[0]->click();
    EXPECT_EQ(window->editor().state().selection.selectedScreenClipID, segment.id);
    ASSERT_TRUE(test::waitFor([&] { return !canvas(window)->lastFrame().isNull(); }, 20000));
    test::settle();
    test::saveWidgetScreenshot(*window, QStringLiteral("editor-rail-layers"));

    // Collapsing closes the menu; expanding again leaves it closed.
    toolRail->control(QStringLiteral("tool_sidebar_expand"))->click();
    // The state flag is checked after the collapse and the widget after the second expansion. A
    // menu that was merely hidden by the narrow rail, with its flag left set, would come back on
    // expanding.
    EXPECT_FALSE(window->editor().state().chrome.isLeftSidebarLayersMenuExpanded);
    toolRail->control(QStringLiteral("tool_sidebar_expand"))->click();
    EXPECT_FALSE(toolRail->layersMenu()->isVisible());
}

TEST_F(EditorWindowTest, TheRailButtonOpensTheMediaGalleryDrawerOverTheWorkspace)
{
    const QString images =
        FileSystem::framboltMediaDirectory(FramboltMediaFolder::images)->toLocalFile();
    // The pictures are written before the window opens, so the gallery finds them when it first
    // lists the folder. The hues run from 0 to 250 in steps of 50, which makes the six thumbnails
    // easy to tell apart in the screenshot.
    for (int i = 0; i < 6; ++i) {
        QImage picture(160, 100, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 50, 150, 210));
        ASSERT_TRUE(picture.save(images + QStringLiteral("/still-%1.png").arg(i)));
    }
    EditorWindow* window = open();
    EXPECT_FALSE(window->workspace().isPlaceholder(WorkspaceSlot::mediaGalleryDrawer));
    QWidget* drawer = window->workspace().slotWidget(WorkspaceSlot::mediaGalleryDrawer);
    EXPECT_FALSE(drawer->isVisible());
    rail(window)->control(QStringLiteral("tool_media_gallery"))->click();
    ASSERT_TRUE(drawer->isVisible());
    EXPECT_EQ(drawer->width(), 640);
    auto* range = drawer->findChild<QLabel*>(QStringLiteral("mediaGalleryRange"));
    ASSERT_NE(range, nullptr);
    // This also guards the wait that follows: all_of is true for an empty list, so without six
    // listed items the thumbnails would count as loaded before one was asked for.
    ASSERT_TRUE(test::waitFor([&] { return range->text() == "1-6 of 6 items"; }));
    ASSERT_TRUE(test::waitFor([&] {
        const auto& model = window->editor().controllers().imports().mediaGalleryModel();
        return std::all_of(model.state().items.begin(), model.state().items.end(),
                           [&](const MediaGalleryItem& item) {
                               return window->editor()
                                          .controllers()
                                          .imports()
                                          .mediaGalleryModel()
                                          .thumbnails()
                                          .thumbnail(item.id()) != nullptr;
                           });
    }));
    test::settle();
    test::saveWidgetScreenshot(*window, QStringLiteral("editor-media-gallery"));

    // A card's picture opens the preview sheet, its optimise button the optimisation sheet.
    auto& cards = static_cast<MediaGalleryDrawer*>(drawer)->cardView();
    // Sends mouse events straight to the card view's viewport, so nothing depends on the real
    // pointer. As in Qt's own events, button is the one that changed and buttons are those still
    // down: a release carries the left button in the first and none in the second.
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                           Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), cards.viewport()->mapToGlobal(QPointF(at)), button,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(cards.viewport(), &event);
    };
    // Clicks one part of the first card. The pointer moves to the middle of the picture first,
    // because a card shows its buttons while it is hovered; the target is worked out next, then
    // moved to, pressed and released. The ASSERT inside leaves just this lambda, so the test
    // itself goes on and fails at the sheet that does not open.
    const auto clickCard = [&](MediaGalleryCardPart part) {
        const QRectF card(cards.cardRect(0));
        const QPoint middle = MediaGalleryCard::previewRect(card).center().toPoint();
        mouse(QEvent::MouseMove, middle, Qt::NoButton, Qt::NoButton);
        ASSERT_TRUE(MediaGalleryCard::showsButtons(cards.hoverOf(0)));
        const QPoint target =
            part == MediaGalleryCardPart::preview
                ? middle
                : MediaGalleryCard::buttonRect(card, MediaGalleryAssetKind::image, part)
                      .center()
                      .toPoint();
        mouse(QEvent::MouseMove, target, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, target, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
    };
    FramboltEditorView& editor = window->editor();
    QWidget* previewSheet = window->workspace().slotWidget(WorkspaceSlot::mediaGalleryPreview);
    EXPECT_FALSE(window->workspace().isPlaceholder(WorkspaceSlot::mediaGalleryPreview));
    clickCard(MediaGalleryCardPart::preview);
    ASSERT_TRUE(test::waitFor([&] { return previewSheet->isVisible(); }));
    // The sheet must show the card that was clicked, and clickCard uses card 0, hence the front of
    // the list.
    EXPECT_EQ(editor.controllers().mediaGalleryPreview().item()->url, cards.items().front().url);
    test::settle();
    test::saveWidgetScreenshot(*window, QStringLiteral("gallery-window-preview-sheet"));
    editor.controllers().mediaGalleryPreview().dismiss();
    ASSERT_FALSE(previewSheet->isVisible());

    QWidget* optimization = window->workspace().slotWidget(WorkspaceSlot::mediaGalleryOptimization);
    EXPECT_FALSE(window->workspace().isPlaceholder(WorkspaceSlot::mediaGalleryOptimization));
    clickCard(MediaGalleryCardPart::optimize);
    ASSERT_TRUE(test::waitFor([&] { return optimization->isVisible(); }));
    auto* options = optimization->findChild<QWidget*>(QStringLiteral("mediaOptimizationOptions"));
    ASSERT_NE(options, nullptr);
    // A height below the size hint would mean that the sheet squeezes its options together.
    EXPECT_GE(options->height(), options->sizeHint().height());
    test::settle();
    test::saveWidgetScreenshot(*window, QStringLiteral("gallery-window-optimization-sheet"));
    editor.controllers().workspace().dismissMediaGalleryOptimization();
    ASSERT_FALSE(optimization->isVisible());

    // The rail button again closes it.
    rail(window)->control(QStringLiteral("tool_media_gallery"))->click();
    EXPECT_FALSE(drawer->isVisible());
}

TEST_F(EditorWindowTest, ThePerformanceToggleShowsItsPaneAndAnUnknownQualityReadsBalanced)
{
    // Stored before the window is made, so the editor starts with a name that stands for no
    // quality. The summary below then has to read as Balanced with 1280px media.
    settings.setValue(QStringLiteral("frambolt.editor.previewQuality"), QStringLiteral("ultra"));
    EditorWindow* window = open();
    topBarControl(window, QStringLiteral("top_editor_performance"))->click();
    // The performance pane and the inspector take turns in one sidebar: the toggle brings up the
    // pane and, pressed again, the inspector.
    EXPECT_EQ(window->workspace().visibleSidebarSlot(), WorkspaceSlot::performancePanel);
    QWidget* pane = window->workspace().slotWidget(WorkspaceSlot::performancePanel);
    ASSERT_TRUE(pane->isVisible());
    auto* summary = pane->findChild<QLabel*>(QStringLiteral("performanceSummary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), "Balanced uses 1280px preview media; all effects on.");
    ASSERT_TRUE(test::waitFor([&] { return !canvas(window)->lastFrame().isNull(); }, 20000));
    test::settle();
    test::saveWidgetScreenshot(*window, QStringLiteral("editor-performance"));

    // The toggle again shows the inspector.
    topBarControl(window, QStringLiteral("top_editor_performance"))->click();
    EXPECT_EQ(window->workspace().visibleSidebarSlot(), WorkspaceSlot::inspector);
}

TEST_F(EditorWindowTest, ARatioClickIsOneUndoStepAndOneSaveAndTheSelectedRatioNothing)
{
    EditorWindow* window = open();
    FramboltEditorView& editor = window->editor();
    int saves = 0;
    // Counts saves from here on, so the one made on opening is left out. The file is still
    // written, as reading it back below shows. The undo count is likewise taken as a starting
    // value, since opening may already have left entries.
    editor.document().setPersistHandler([&](const ZelProjectFile&) { ++saves; });
    const auto undo = editor.undoHistory().undoEntries().size();

    topBarControl(window, QStringLiteral("ratio_9:16"))->click();
    // Writes can still be pending after the click returns. Without this wait the save count and
    // the file read below could be those of the moment before.
    editor.waitForPendingWrites();
    EXPECT_EQ(editor.state().canvasRatio, EditorCanvasRatio::ratio9x16);
    EXPECT_EQ(editor.undoHistory().undoEntries().size(), undo + 1);
    EXPECT_EQ(saves, 1);
    const auto project = readProject(*window->projectFileURL());
    ASSERT_TRUE(project);
    EXPECT_EQ(project->editorState.canvasRatioRawValue, "9:16");
    // The ratio is stored twice, for the project and in each segment's own editor state. Both have
    // to change together, or the segments would still say 16:9.
    for (const TimelineClip& clip : screenSegments(*project->timeline))
        EXPECT_EQ(clip.editorState->canvasRatioRawValue, "9:16");
    EXPECT_TRUE(topBarControl(window, QStringLiteral("ratio_9:16"))->isSelected());

    // Clicking the ratio that is already selected changes nothing, so it must add neither an undo
    // step nor a save: both counts stay where the first click left them.
    topBarControl(window, QStringLiteral("ratio_9:16"))->click();
    editor.waitForPendingWrites();
    EXPECT_EQ(editor.undoHistory().undoEntries().size(), undo + 1);
    EXPECT_EQ(saves, 1);
    // The state changes with the click, the picture later. A frame that is higher than wide can
    // only be one of the new 9:16 canvas, because those before it were wide.
    ASSERT_TRUE(test::waitFor(
        [&] {
            const QImage frame = canvas(window)->lastFrame();
            return !frame.isNull() && frame.height() > frame.width();
        },
        20000));
}

// A text layer whose layout follows the stage's size: the frame of the new canvas arrives
// after the stage has been measured anew, and still nothing of the old stage stays drawn.
TEST_F(EditorWindowTest, AChangedCanvasLeavesNothingOfTheOldStageOnScreen)
{
    EditorWindow* window = open();
    FramboltEditorView& editor = window->editor();
    EditorAnnotation text;
    text.id = QUuid::createUuid();
    text.tool = EditorTool::text;
    text.geometry = AnnotationGeometry::text({0.5, 0.4}, "Hello, space test");
    text.color = {1, 1, 1, 1};
    text.fontSize = 120;
    text.startTime = 0;
    text.duration = 10;
    // The list is replaced, so this text is the one annotation. Starting at 0 and lasting 10 s, it
    // covers the playhead at 1 s set next.
    editor.commitLook([&](EditorLookEdit& edit) { edit.annotations() = {text}; });
    editor.setPlaybackTime(1, false);
    ASSERT_TRUE(test::waitFor([&] { return !canvas(window)->lastFrame().isNull(); }, 20000));
    // The wait above is also met by a frame made before the text was added. The extra half second
    // gives a frame with the text time to reach the stage.
    test::spinEventLoop(500);

    topBarControl(window, QStringLiteral("ratio_9:16"))->click();
    ASSERT_TRUE(test::waitFor(
        [&] {
            const QImage frame = canvas(window)->lastFrame();
            return !frame.isNull() && frame.height() > frame.width();
        },
        20000));

    // What the screen shows of the stage's area is what a fresh paint of it draws: nothing of
    // the wide picture stays around the narrow canvas.
    LivePreviewStageWidget* stage = canvas(window);
    // A portrait frame has arrived, but the screen may still be a paint behind it; the pause lets
    // the repaints finish before the grab.
    test::spinEventLoop(500);
    const QRect area(stage->mapToGlobal(QPoint(0, 0)), stage->size());
    const QImage onScreen =
        stage->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    // The stage is painted afresh into an image and brought to the size of the screen grab, so
    // that a point has the same coordinates in both.
    const QImage painted = stage->grab().toImage().scaled(onScreen.size());
    const QRectF narrow = livePreviewStageRect(QSizeF(stage->size()), EditorCanvasRatio::ratio9x16);
    int differing = 0;
    int compared = 0;
    // Looks at every sixth point in both directions, starting 4 pixels in from the edges. That is
    // enough to find a leftover strip of the old picture without comparing each pixel.
    for (int y = 4; y < onScreen.height() - 4; y += 6) {
        for (int x = 4; x < onScreen.width() - 4; x += 6) {
            if (narrow.adjusted(-12, -12, 12, 12).contains(QPointF(x, y)))
                continue; // the stage, its outline and shadow
            const QColor a = onScreen.pixelColor(x, y);
            const QColor b = painted.pixelColor(x, y);
            ++compared;
            // A point counts as stale when one of its colour channels differs by more than 24 of
            // 255; smaller differences can come from scaling and rounding.
            differing += std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                   std::abs(a.blue() - b.blue())}) > 24;
        }
    }
    // Keeps the limit below meaningful: it is a whole-number division, and with fewer than 100
    // points it would be 0, which no count can be under. With 5000 points, up to 49 may differ.
    ASSERT_GT(compared, 100);
    EXPECT_LT(differing, compared / 100)
        << differing << " of " << compared << " points around the stage are stale";
    if (const QString folder = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !folder.isEmpty())
        onScreen.save(folder + QStringLiteral("/editor-ratio-9x16-stage.png"));
}

// The window is named after its project file: the default file a new project gets at its
// first save, or the file it was opened from, whatever title the file stores (a copy made
// outside the application keeps the title of the file it was copied from).
TEST_F(EditorWindowTest, TheTitleIsTheProjectFilesOwnName)
{
    EditorWindow* made = open();
    ASSERT_TRUE(made->projectFileURL());
    const QString file = made->projectFileURL()->toLocalFile();
    EXPECT_EQ(made->windowTitle(), QFileInfo(file).fileName());
    EXPECT_TRUE(made->windowTitle().startsWith(QStringLiteral("edit-")))
        << made->windowTitle().toStdString();

    // A space and letters outside ASCII show that the title is the plain file name and not its
    // percent-encoded form from the URL.
    const QString copy = home.filePath(QStringLiteral("проект 1.zel"));
    // The copy holds the same bytes as the first file, so a different title can come from nothing
    // but the new file name.
    ASSERT_TRUE(QFile::copy(file, copy));
    EditorWindow* opened = open(QUrl::fromLocalFile(copy));
    EXPECT_EQ(opened->windowTitle(), QStringLiteral("проект 1.zel"));
}

TEST_F(EditorWindowTest, NotificationsReachOnlyTheirWindow)
{
    EditorWindow* first = open();
    EditorWindow* second = open();
    ASSERT_NE(first, second);
    ASSERT_NE(first->editorWindowNumber(), second->editorWindowNumber());
    // An edit in each that the version history has not seen yet.
    for (EditorWindow* window : {first, second})
        ASSERT_TRUE(splitTheSegmentAtFiveSeconds(window->editor()));

    // The menu's "Save to Version History" runs in the key window only.
    ASSERT_TRUE(activate(second));
    // Both windows are connected to the same notices object, so each one gets this signal and has
    // to decide whether it is meant.
    emit notices.saveFocusedEditorToVersionHistory();
    ASSERT_TRUE(test::waitFor([&] { return second->editor().state().exportMessage.has_value(); }));
    // Because of the split above the answer is this one, and not that the current state already
    // exists in the history.
    EXPECT_EQ(second->editor().state().exportMessage, "Saved to version history.");
    // Gives the first window time to react wrongly. Checked at once, an unwanted message could
    // still be on its way.
    test::settle();
    EXPECT_FALSE(first->editor().state().exportMessage);
    second->editor().controllers().exports().clearExportMessage();

    // Code mode opens in the window the number names, whichever window is the key one.
    ASSERT_TRUE(activate(first));
    // Here the number decides, not the focus: the first window is active while the second is
    // named.
    emit notices.showEditorCode(second->editorWindowNumber());
    EXPECT_TRUE(second->editor().state().panels.isCodeModeWindowPresented);
    EXPECT_FALSE(first->editor().state().panels.isCodeModeWindowPresented);
    // Each editor window owns one CodeModeWindow as a direct child. Its panel is null until code
    // mode has been shown, which is why the wait tests the pointer first and why a null panel
    // proves that the first window stayed out of it.
    const auto codeWindow = [](EditorWindow* window) {
        return window->findChild<CodeModeWindow*>(QString(), Qt::FindDirectChildrenOnly);
    };
    ASSERT_TRUE(test::waitFor([&] {
        const CodeModePanel* panel = codeWindow(second)->panel();
        return panel && panel->window()->isVisible();
    }));
    EXPECT_FALSE(codeWindow(first)->panel());
    // Sleep and wake from the monitor the windows were given reach every editor (logind is
    // faked by calling the monitor's handler).
    int sleeps = 0;
    int wakes = 0;
    for (EditorWindow* window : {first, second}) {
        window->editor().windowActionHooks().handleExportWillSleep = [&] { ++sleeps; };
        window->editor().windowActionHooks().handleExportDidWake = [&] { ++wakes; };
    }
    // True announces the sleep and false the wake, as in logind's PrepareForSleep signal. Two
    // windows with one call each give 2 and 2; a window without the monitor would leave both
    // counts at 1.
    sleepMonitor.prepareForSleep(true);
    sleepMonitor.prepareForSleep(false);
    EXPECT_EQ(sleeps, 2);
    EXPECT_EQ(wakes, 2);

    // A number that names no open window reaches none.
    emit notices.showEditorCode(second->editorWindowNumber() + 1);
    EXPECT_FALSE(first->editor().state().panels.isCodeModeWindowPresented);
}

TEST_F(EditorWindowTest, EscapeEndsTitleEditingThenClosesThePreviewThenDeselects)
{
    EditorWindow* window = open();
    FramboltEditorView& editor = window->editor();
    ASSERT_TRUE(activate(window));
    const QUuid segment = screenSegments(editor.state().editorTimeline).at(0).id;
    // The three things Escape can end are all set up before the first press, so each press has to
    // choose one and leave the rest. The checks after a press cover both what ended and what must
    // still be there.
    editor.selectTimelineClip(EditorTimelineSelectionTarget(selection::Screen{segment}), false);
    editor.controllers().workspace().setMediaGalleryPreviewShown(true);
    editor.document().beginProjectTitleEditing();
    ASSERT_TRUE(editor.document().titleField().isEditing);
    ASSERT_TRUE(window->workspace().slotWidget(WorkspaceSlot::mediaGalleryPreview)->isVisible());

    test::pressKeys(QStringLiteral("Escape"));
    test::settle();
    EXPECT_FALSE(editor.document().titleField().isEditing);
    EXPECT_TRUE(editor.controllers().workspace().state().hasMediaGalleryPreviewItem);
    test::pressKeys(QStringLiteral("Escape"));
    test::settle();
    EXPECT_FALSE(editor.controllers().workspace().state().hasMediaGalleryPreviewItem);
    EXPECT_FALSE(window->workspace().slotWidget(WorkspaceSlot::mediaGalleryPreview)->isVisible());
    // The press that closed the preview must not also clear the selection; that is left for the
    // third one.
    EXPECT_EQ(editor.state().selection.selectedScreenClipID, segment);
    test::pressKeys(QStringLiteral("Escape"));
    test::settle();
    EXPECT_EQ(editor.state().selection.selectedScreenClipID, std::nullopt);
}

TEST_F(EditorWindowTest, EscapeUndoesOneThingAtATimeInTheKeyWindowOnly)
{
    EditorWindow* first = open();
    EditorWindow* second = open();
    // Both windows get the same three things to undo. A key that leaked into the first window
    // would therefore show there at the same press.
    for (EditorWindow* window : {first, second}) {
        FramboltEditorView& editor = window->editor();
        const QUuid segment = screenSegments(editor.state().editorTimeline).at(0).id;
        editor.selectTimelineClip(EditorTimelineSelectionTarget(selection::Screen{segment}), false);
        editor.controllers().workspace().setMediaGalleryPreviewShown(true);
        editor.document().beginProjectTitleEditing();
    }
    const auto titleEditing = [](EditorWindow* w) {
        return w->editor().document().titleField().isEditing;
    };
    const auto previewShown = [](EditorWindow* w) {
        return w->editor().controllers().workspace().state().hasMediaGalleryPreviewItem;
    };
    const auto selected = [](EditorWindow* w) {
        return w->editor().state().selection.selectedScreenClipID.has_value();
    };
    // Each press in the second window: the title edit, then the preview, then the selection.
    const std::vector<std::array<bool, 3>> afterPress = {
        {false, true, true}, {false, false, true}, {false, false, false}};
    // Each row gives the second window's title edit, preview and selection after one press. After
    // the second press, {false, false, true} means that only the selection is left.
    ASSERT_TRUE(activate(second));
    for (const auto& expected : afterPress) {
        test::pressKeys(QStringLiteral("Escape"));
        test::settle();
        EXPECT_EQ(titleEditing(second), expected[0]);
        EXPECT_EQ(previewShown(second), expected[1]);
        EXPECT_EQ(selected(second), expected[2]);
        // After each press the first window must still have all three; losing a single one fails
        // the line.
        EXPECT_TRUE(titleEditing(first) && previewShown(first) && selected(first));
    }
    // The first window was left alone but not deaf: once active, its first Escape ends the title
    // edit and leaves the preview, just as in the other window.
    ASSERT_TRUE(activate(first));
    test::pressKeys(QStringLiteral("Escape"));
    test::settle();
    EXPECT_FALSE(titleEditing(first));
    EXPECT_TRUE(previewShown(first));
}

TEST_F(EditorWindowTest, ThePanelsButtonsExportTheSoundAndAStillThroughTheJob)
{
    test::OpenedLinks opened; // the reveal falls back to opening the folder
    EditorWindow* window = open();
    FramboltEditorView& editor = window->editor();
    const QString folder = home.filePath(QStringLiteral("Exports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Sends the output into a folder made for this test, so exportWith can check where the file
    // landed.
    editor.controllers().exports().setExportDirectory(QUrl::fromLocalFile(folder));
    // With a density of x1 the still comes out in the canvas's own size, which the last part
    // checks as 1920 × 1080.
    editor.controllers().workspace().changeStoredSettings([](EditorSettings& s) {
        s.setExportTarget(EditorExportTarget::video); // the audio button shows with video
        s.setExportImagePixelDensity(EditorImagePixelDensity::x1);
    });
    ASSERT_TRUE(activate(window));
    auto* panel = window->findChild<ExportOptionsPanel*>();
    ASSERT_NE(panel, nullptr);
    // Clicks the button in the panel the top bar opens; the file the job wrote.
    const auto exportWith = [&](const QString& button, const QString& suffix) -> QString {
        click(topBarControl(window, QStringLiteral("top_export_action")));
        EXPECT_TRUE(test::waitFor([&] { return panel->isVisible(); }));
        click(panel->button(button));
        EXPECT_TRUE(test::waitFor(
            [&] {
                const auto& written = editor.controllers().exports().lastExportOutputURL();
                return written && written->toLocalFile().endsWith(suffix) &&
                       !editor.state().exportProgress.isExporting;
            },
            60000))
            << button.toStdString();
        // If the wait timed out there may be no URL at all; the empty one then makes the folder
        // check fail in the ordinary way.
        const QString written =
            editor.controllers().exports().lastExportOutputURL().value_or(QUrl()).toLocalFile();
        EXPECT_EQ(QFileInfo(written).absolutePath(), folder);
        return written;
    };

    const QString sound = exportWith(QStringLiteral("Export Audio Only"), QStringLiteral(".m4a"));
    // The file is judged by ffprobe and not by its suffix: an AAC stream, no video stream, and the
    // 10 s of the recording to within 0.05 s.
    const QJsonObject probe = test::probeWithFfprobe(sound);
    EXPECT_EQ(test::ffprobeStream(probe, "audio")["codec_name"].toString(), "aac");
    EXPECT_TRUE(test::ffprobeStream(probe, "video").isEmpty());
    EXPECT_NEAR(probe["format"].toObject()["duration"].toString().toDouble(), 10, 0.05);

    // The target changes what the panel exports: the audio button above went with the video
    // target, and Export Now writes a PNG with this one.
    editor.controllers().workspace().changeStoredSettings(
        [](EditorSettings& s) { s.setExportTarget(EditorExportTarget::image); });
    const QString still = exportWith(QStringLiteral("Export Now"), QStringLiteral(".png"));
    EXPECT_EQ(QImage(still).size(), QSize(1920, 1080));
    // Neither the sound nor the still is a video, so the last exported video stays unset after
    // both.
    EXPECT_FALSE(editor.state().exportProgress.lastExportedVideoURL);
}

TEST_F(EditorWindowTest, ALayerCopiedInOneWindowIsPastedIntoAnotherWithTheKeys)
{
    EditorWindow* first = open();
    EditorWindow* second = open();
    ASSERT_NE(first, second);
    FramboltEditorView& source = first->editor();
    const QUuid segment = screenSegments(source.state().editorTimeline).at(0).id;
    source.selectTimelineClip(EditorTimelineSelectionTarget(selection::Screen{segment}), false);
    ASSERT_TRUE(activate(first));
    test::pressKeys(QStringLiteral("ctrl+c"));
    // The key press is handled later, so the copy is waited for by its own clipboard format.
    // Pasting earlier would find whatever the clipboard held before, or nothing.
    ASSERT_TRUE(test::waitFor([] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasFormat(QStringLiteral("application/x-frambolt-editor-layer"));
    }));

    FramboltEditorView& target = second->editor();
    ASSERT_TRUE(activate(second));
    test::pressKeys(QStringLiteral("ctrl+v"));
    ASSERT_TRUE(
        test::waitFor([&] { return screenSegments(target.state().editorTimeline).size() == 2; }));
    const auto segments = screenSegments(target.state().editorTimeline);
    // The pasted segment has an id of its own. Sharing the source's id would make the two
    // impossible to tell apart by selection, which goes by id.
    EXPECT_NE(segments[1].id, segment);
    EXPECT_EQ(target.state().selection.selectedScreenClipID, segments[1].id);
    // Copying takes nothing away from the source, and the paste did not land there as well.
    EXPECT_EQ(screenSegments(source.state().editorTimeline).size(), 1u);
}

TEST_F(EditorWindowTest, KeysActOnlyInTheKeyWindowAndTextFieldsKeepAllButEscape)
{
    EditorWindow* first = open();
    EditorWindow* second = open();
    for (EditorWindow* window : {first, second}) {
        const QUuid segment = screenSegments(window->editor().state().editorTimeline).at(0).id;
        window->editor().selectTimelineClip(
            EditorTimelineSelectionTarget(selection::Screen{segment}), false);
    }
    auto isSelected = [](EditorWindow* window) {
        return window->editor().state().selection.selectedScreenClipID.has_value();
    };
    auto isPlaying = [](EditorWindow* window) {
        return window->editor().state().playback.isPlaybackActive;
    };
    // One counter per window, so a key that reached the wrong editor would show in the other
    // count. Delete and Backspace end in the same hook, which is why 2 is expected after one press
    // of each.
    int firstRemoves = 0;
    int secondRemoves = 0;
    first->editor().windowActionHooks().removeFocusedItem = [&] { ++firstRemoves; };
    second->editor().windowActionHooks().removeFocusedItem = [&] { ++secondRemoves; };

    ASSERT_TRUE(activate(second));
    // Space toggles, so each press is waited for before the next. Two presses checked only at the
    // end would look the same as none.
    test::pressKeys(QStringLiteral("space"));
    ASSERT_TRUE(test::waitFor([&] { return isPlaying(second); }));
    test::pressKeys(QStringLiteral("space"));
    ASSERT_TRUE(test::waitFor([&] { return !isPlaying(second); }));
    test::pressKeys(QStringLiteral("Delete"));
    test::pressKeys(QStringLiteral("BackSpace"));
    ASSERT_TRUE(test::waitFor([&] { return secondRemoves == 2; }));
    test::pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(test::waitFor([&] { return !isSelected(second); }));
    // The first window must show no reaction, so time is allowed for a late one before it is
    // checked.
    test::settle();
    EXPECT_TRUE(isSelected(first));
    EXPECT_FALSE(isPlaying(first));
    EXPECT_EQ(firstRemoves, 0);

    // A focused text field types Space and Backspace itself; Escape is still the editor's.
    ASSERT_TRUE(activate(first));
    QLineEdit* field = addTextField(first);
    field->setFocus();
    ASSERT_TRUE(test::waitFor([&] { return field->hasFocus(); }));
    // The text grows to "a", "a " and "a b", and Backspace brings it back to "a ". That result
    // needs both Space and Backspace to have reached the field; the checks below show that neither
    // did anything in the editor.
    for (const char* key : {"a", "space", "b", "BackSpace"})
        test::pressKeys(QString::fromLatin1(key));
    ASSERT_TRUE(test::waitFor([&] { return field->text() == QStringLiteral("a "); }));
    // Escape skips the field: the selection goes while the typed text stays.
    test::pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(test::waitFor([&] { return !isSelected(first); }));
    EXPECT_FALSE(isPlaying(first));
    EXPECT_EQ(firstRemoves, 0);
    EXPECT_EQ(field->text(), QStringLiteral("a "));

    // A closed window takes its monitor with it; the other editor goes on.
    QPointer<EditorWindow> closed = first;
    first->close();
    ASSERT_TRUE(test::waitFor([&] { return closed.isNull(); }));
    // The second editor lost its selection to Escape earlier, so it needs a new one for the next
    // Escape to have something to clear.
    second->editor().selectTimelineClip(
        EditorTimelineSelectionTarget(
            selection::Screen{screenSegments(second->editor().state().editorTimeline).at(0).id}),
        false);
    ASSERT_TRUE(activate(second));
    test::pressKeys(QStringLiteral("Escape"));
    EXPECT_TRUE(test::waitFor([&] { return !isSelected(second); }));
}

TEST_F(EditorWindowTest, AClickOutsideTheSidebarTextInputsEndsTheirFocus)
{
    EditorWindow* window = open();
    FramboltEditorView& editor = window->editor();
    ASSERT_TRUE(activate(window));
    // The chat opens with its field focused.
    editor.controllers().workspace().togglePanel(EditorSidePanel::chat);
    // The chat's focus exists twice, as a flag in the workspace state and as Qt's keyboard focus.
    // Both are waited for here and both have to end together after the click on the canvas.
    ASSERT_TRUE(test::waitFor(
        [&] { return editor.controllers().workspace().state().isProjectChatFieldFocused; }));
    auto* composer = window->findChild<AssistantComposer*>();
    ASSERT_NE(composer, nullptr);
    QWidget* chatField = composer->field();
    ASSERT_TRUE(test::waitFor([&] { return chatField->hasFocus(); }));

    click(chatField); // into a text input: nothing ends
    test::settle();
    EXPECT_TRUE(editor.controllers().workspace().state().isProjectChatFieldFocused);
    EXPECT_TRUE(chatField->hasFocus());

    click(window->workspace().slotWidget(WorkspaceSlot::canvas));
    ASSERT_TRUE(test::waitFor(
        [&] { return !editor.controllers().workspace().state().isProjectChatFieldFocused; }));
    EXPECT_FALSE(chatField->hasFocus());

    // Without a sidebar focus, a click leaves the keyboard where it is.
    QLineEdit* field = addTextField(window);
    field->setFocus();
    ASSERT_TRUE(test::waitFor([&] { return field->hasFocus(); }));
    // This plain field sets no sidebar focus flag, so the same click on the canvas has nothing to
    // end and the field keeps the keyboard.
    click(window->workspace().slotWidget(WorkspaceSlot::canvas));
    test::settle();
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(EditorWindowTest, AProjectThatCannotBeSavedSaysSoAndClosingOffersAnotherFile)
{
    // The project file's folder is a plain file: every write fails, whoever runs the test.
    const QString blocker = home.filePath(QStringLiteral("blocker"));
    // The temporary QFile closes at the end of this statement and leaves an empty file. A path
    // below it needs a folder of that name, so talk.zel cannot be created.
    QFile(blocker).open(QIODevice::WriteOnly);
    EditorWindow* window = open(QUrl::fromLocalFile(blocker + QStringLiteral("/talk.zel")));
    FramboltEditorView& editor = window->editor();
    // Read without a wait: by the time open returns, the first save has been tried and has failed.
    EXPECT_FALSE(editor.document().saveStatus().saved);
    auto* status = window->findChild<QLabel*>(QStringLiteral("editorSaveStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(status->text().startsWith("Not saved: ")) << status->text().toStdString();
    test::settle();
    test::saveWidgetScreenshot(*window, QStringLiteral("editor-not-saved"));

    // Keeping the window open keeps it; choosing another file saves there and closes.
    const QUrl elsewhere = QUrl::fromLocalFile(home.filePath(QStringLiteral("rescued.zel")));
    std::vector<QString> reasons;
    // Takes the place of the question to the user and records the reason for each call. A default
    // decision keeps the window open: calls 1 and 2, from close and from quit, get that, and call
    // 3 gets the other file.
    window->setUnsavedCloseChooser([&](const QString& reason) {
        reasons.push_back(reason);
        return reasons.size() <= 2
                   ? UnsavedCloseDecision{}
                   : UnsavedCloseDecision{UnsavedCloseDecision::Kind::saveElsewhere, elsewhere};
    });
    // A refused close returns false and leaves the window as it was.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    // Quitting asks the same: kept open, the application does not quit.
    AppLog log;
    ApplicationQuit quit(navigator, log);
    int quits = 0;
    // Counts instead of ending the process, which would take the whole test run with it.
    quit.setQuitAction([&] { ++quits; });
    quit.requestQuit();
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(quit.isQuitting());
    // One question came from the close and one from the quit. A third here would shift the
    // chooser's answers and save elsewhere too early.
    ASSERT_EQ(reasons.size(), 2u);
    EXPECT_TRUE(window->close());
    ASSERT_EQ(reasons.size(), 3u);
    EXPECT_FALSE(reasons[0].isEmpty());
    const auto project = readProject(elsewhere);
    ASSERT_TRUE(project);
    // The same project id shows that the rescued file holds this project and not a fresh one made
    // for the new place.
    EXPECT_EQ(project->projectID, editor.state().currentProjectID);
}

TEST_F(EditorWindowTest, TheFocusedEditorAnswersItsKeyCommands)
{
    EditorWindow* first = open();
    EditorWindow* second = open();
    FramboltEditorView& editor = second->editor();
    const QUuid segment = screenSegments(editor.state().editorTimeline).at(0).id;
    const auto select = [&] {
        editor.selectTimelineClip(EditorTimelineSelectionTarget(selection::Screen{segment}), false);
    };
    const auto segments = [&] { return screenSegments(editor.state().editorTimeline).size(); };
    ASSERT_TRUE(activate(second));

    // The timeline zoom steps by 50 % to a multiple of 25 %.
    editor.controllers().timeline().view().setTimelineZoomPercent(137);
    test::pressKeys(QStringLiteral("ctrl+equal"));
    ASSERT_TRUE(
        test::waitFor([&] { return editor.state().timelineViewport.timelineZoomPercent == 175; }));
    editor.controllers().timeline().view().setTimelineZoomPercent(137);
    test::pressKeys(QStringLiteral("ctrl+minus"));
    ASSERT_TRUE(
        test::waitFor([&] { return editor.state().timelineViewport.timelineZoomPercent == 100; }));

    // "c" splits at the playhead; Ctrl with Meta undoes, Ctrl-Shift-Z redoes.
    select();
    // The split needs a selected clip and the playhead inside it. From here the number of segments
    // goes 1, 2, 1, 2, 1 through split, undo, redo and undo, and each value is waited for so that
    // no key overtakes the one before.
    editor.setPlaybackTime(5, false);
    test::pressKeys(QStringLiteral("c"));
    ASSERT_TRUE(test::waitFor([&] { return segments() == 2; }));
    test::pressKeys(QStringLiteral("ctrl+super+z"));
    ASSERT_TRUE(test::waitFor([&] { return segments() == 1; }));
    test::pressKeys(QStringLiteral("ctrl+shift+z"));
    ASSERT_TRUE(test::waitFor([&] { return segments() == 2; }));
    test::pressKeys(QStringLiteral("ctrl+z"));
    ASSERT_TRUE(test::waitFor([&] { return segments() == 1; }));

    // The arrows move the playhead by a second.
    editor.setPlaybackTime(5, false);
    // The playhead goes from 5 to 6 and then over 5 to 4. The two Left presses are sent without a
    // wait between them, so the second must not be lost while the first is handled.
    test::pressKeys(QStringLiteral("Right"));
    ASSERT_TRUE(test::waitFor([&] { return std::abs(editor.state().playbackTime - 6) < 1e-6; }));
    test::pressKeys(QStringLiteral("Left"));
    test::pressKeys(QStringLiteral("Left"));
    ASSERT_TRUE(test::waitFor([&] { return std::abs(editor.state().playbackTime - 4) < 1e-6; }));

    // Ctrl-Shift-C is not a copy: it goes on to the window's own shortcut.
    int handedOn = 0;
    // Parented to the second window, the shortcut fires when that window is active and the editor
    // has let the key through.
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+C")), second);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++handedOn; });
    // Emptied first, as a layer copied earlier would look like a copy made by this key. The
    // segment is selected again too, so that a wrong copy would have something to put there.
    QGuiApplication::clipboard()->clear();
    select();
    test::pressKeys(QStringLiteral("ctrl+shift+c"));
    ASSERT_TRUE(test::waitFor([&] { return handedOn == 1; }));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    EXPECT_FALSE(data && data->hasFormat(QStringLiteral("application/x-frambolt-editor-layer")));

    // Tool letters, Shift included; a text field types them instead.
    test::pressKeys(QStringLiteral("shift+h"));
    ASSERT_TRUE(test::waitFor([&] { return editor.state().tools.activeTool == EditorTool::html; }));
    test::pressKeys(QStringLiteral("r"));
    ASSERT_TRUE(
        test::waitFor([&] { return editor.state().tools.activeTool == EditorTool::rectangle; }));
    QLineEdit* field = addTextField(second);
    field->setFocus();
    ASSERT_TRUE(test::waitFor([&] { return field->hasFocus(); }));
    // Without the field this key would switch from the rectangle to the html tool, so an unchanged
    // tool proves that the letter stayed in the field.
    test::pressKeys(QStringLiteral("h"));
    ASSERT_TRUE(test::waitFor([&] { return field->text() == QStringLiteral("h"); }));
    EXPECT_EQ(editor.state().tools.activeTool, EditorTool::rectangle);
    field->clearFocus();
    delete field;

    // The other editor saw none of it.
    test::settle();
    // 100 %, the select tool and a single segment are what an untouched editor has. Each of these
    // was changed in the second window during the test.
    EXPECT_EQ(first->editor().state().timelineViewport.timelineZoomPercent, 100);
    EXPECT_EQ(first->editor().state().tools.activeTool, EditorTool::select);
    EXPECT_EQ(screenSegments(first->editor().state().editorTimeline).size(), 1u);
}

TEST_F(EditorWindowTest, HeldKeysActOnceExceptDelete)
{
    EditorWindow* window = open();
    FramboltEditorView& editor = window->editor();
    ASSERT_TRUE(activate(window));
    const QUuid segment = screenSegments(editor.state().editorTimeline).at(0).id;
    editor.selectTimelineClip(EditorTimelineSelectionTarget(selection::Screen{segment}), false);
    editor.setPlaybackTime(2, false);

    // A held "q" trims once.
    int trims = 0;
    // Trims are counted as changes that touch the timeline, so a repeat that trimmed again would
    // add to the count even if the length hardly moved.
    QObject::connect(&editor, &FramboltEditorView::changed, [&](EditorChange change) {
        trims += change.has(EditorChange::timeline) ? 1 : 0;
    });
    holdKey(QStringLiteral("q"), 3);
    EXPECT_EQ(trims, 1);
    // With the playhead at 2 s, the trim takes away the 2 s before it: 10 - 2 = 8.
    EXPECT_NEAR(screenSegments(editor.state().editorTimeline).at(0).duration, 8, 0.05)
        << editor.state().playbackTime;

    // A held Space toggles once.
    holdKey(QStringLiteral("space"), 3);
    EXPECT_TRUE(editor.state().playback.isPlaybackActive);
    test::pressKeys(QStringLiteral("space"));
    ASSERT_TRUE(test::waitFor([&] { return !editor.state().playback.isPlaybackActive; }));

    // A repeat whose press was read late arrives as a real release and press of one time: it
    // is still a repeat.
    const auto sendSpace = [&](QEvent::Type type, quint64 time) {
        QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        key.setTimestamp(time);
        QCoreApplication::sendEvent(window->windowHandle(), &key);
    };
    sendSpace(QEvent::KeyPress, 900000);
    ASSERT_TRUE(editor.state().playback.isPlaybackActive);
    // Release and press carry the same time, 900660, which no finger can do, so the press is
    // ignored and playback goes on. The next press comes 800 ms after its release, counts as a new
    // one and stops playback.
    sendSpace(QEvent::KeyRelease, 900660);
    sendSpace(QEvent::KeyPress, 900660);
    EXPECT_TRUE(editor.state().playback.isPlaybackActive);
    sendSpace(QEvent::KeyRelease, 900700);
    sendSpace(QEvent::KeyPress, 901500);
    EXPECT_FALSE(editor.state().playback.isPlaybackActive);

    // A held Backspace deletes on every repeat.
    int removes = 0;
    editor.windowActionHooks().removeFocusedItem = [&] { ++removes; };
    holdKey(QStringLiteral("BackSpace"), 3);
    // One press and at least three repeats give four or more removals. More repeats can arrive
    // before the key is let go, so the count has no upper limit.
    EXPECT_GE(removes, 4);
}

TEST_F(EditorWindowTest, ClosingAPlayingEditorLeavesNoTimerPlayerOrMonitor)
{
    EditorWindow* window = open();
    FramboltEditorView& editor = window->editor();
    ASSERT_TRUE(activate(window));
    test::pressKeys(QStringLiteral("space"));
    // Waits for the player as well as the flag, because the checks after closing prove something
    // only if there was a player, a timer and a monitor to stop.
    ASSERT_TRUE(test::waitFor([&] {
        return editor.state().playback.isPlaybackActive &&
               editor.controllers().preview().playback().videoPlayer();
    }));
    ASSERT_TRUE(editor.controllers().preview().playback().isPlaybackTimerActive());
    ASSERT_TRUE(window->monitors().hasKeyMonitor());

    ASSERT_TRUE(window->close());
    // Adds up what is still running, so 0 means that nothing is left. This is read straight after
    // close without running the event loop: the window is deleted later, and the editor reference
    // ends with it.
    const int running =
        int(editor.controllers().preview().playback().isPlaybackTimerActive()) +
        int(editor.controllers().versions().versionHistory().isVersionAutosaveTimerActive()) +
        int(editor.controllers().preview().playback().videoPlayer() != nullptr) +
        int(editor.controllers().preview().playback().cameraPlayer() != nullptr) +
        int(editor.controllers().preview().playback().audioPlayer() != nullptr) +
        int(window->monitors().hasKeyMonitor()) +
        int(window->monitors().hasSidebarFocusClickMonitor());
    EXPECT_EQ(running, 0);
    EXPECT_FALSE(editor.state().playback.isPlaybackActive);
}

// Space on an idle editor: the picture moves on at once, however long the sound server takes
// to start the new stream (a null sink with nothing else playing holds a new stream for up to
// two seconds). Timed from the key press reaching the application to the first frame on the
// stage whose picture is later in the recording than the one on show before: within 200 ms,
// or, on a machine so loaded that a paused seek of the same editor (a decode from the key
// frame, a composition and a paint, measured just before) takes longer, within that seek and
// a tenth of a second. A picture that waits for the sound stream stands still for 0.8-2 s.
TEST_F(EditorWindowTest, SpaceOnAnIdleEditorShowsALaterFrameWithinAFifthOfASecond)
{
    // Started before the window opens, so that the editor's sound goes to this server and not to
    // one that other programs keep awake.
    test::PrivateSoundServer sound;
    ASSERT_TRUE(sound.isRunning());
    EditorWindow* window = open();
    FramboltEditorView& editor = window->editor();
    LivePreviewStageWidget* stage = canvas(window);
    ASSERT_TRUE(test::waitFor([&] { return stage->lastFrameSourceTime().has_value(); }, 20000));
    ASSERT_TRUE(activate(window));
    // Idle: nothing waits for a frame and nothing new is presented for a while.
    int presented = 0;
    // Counts the frames that reach the stage; settled compares the count before and after a pause.
    QObject::connect(stage, &LivePreviewStageWidget::framePresented, window, [&] { ++presented; });
    // Idle means 300 ms without a new frame and no frame still awaited. A busy try is repeated for
    // up to 20 s. Without this, a late frame of the opening or the seek could be taken for the
    // first one of playback.
    const auto settled = [&] {
        return test::waitFor(
            [&] {
                const int before = presented;
                test::spinEventLoop(300);
                return before == presented && !stage->isWaitingForFrame();
            },
            20000);
    };
    ASSERT_TRUE(settled());
    // Measures this machine: the time from asking for 2 s until a frame within 0.05 s of it is on
    // the stage. The limit at the end is based on it.
    QElapsedTimer seek;
    seek.start();
    editor.setPlaybackTime(2, true);
    ASSERT_TRUE(test::waitFor(
        [&] { return std::abs(stage->lastFrameSourceTime().value_or(0) - 2) < 0.05; }, 10000));
    const qint64 seekMs = seek.elapsed();
    ASSERT_TRUE(settled());
    ASSERT_FALSE(editor.state().playback.isPlaybackActive);
    // The source time of the frame on show before the key press. A later frame has to lie beyond
    // it.
    const double shown = stage->lastFrameSourceTime().value_or(0);

    // Starts its clock when the Space press reaches the application, so the time xdotool needs is
    // left out. Once running it is not started again, or a further Space event would make the
    // delay look shorter.
    struct SpaceWatch : QObject {
        QElapsedTimer since;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && watched->isWindowType() &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && !since.isValid())
                since.start();
            return false;
        }
    } press;
    qApp->installEventFilter(&press);
    std::optional<qint64> laterFrameAfterMs;
    // Keeps the first frame that is more than 1 ms further into the recording. The same picture
    // presented again has the same source time and does not count as progress.
    QObject::connect(stage, &LivePreviewStageWidget::framePresented, window, [&] {
        if (press.since.isValid() && !laterFrameAfterMs &&
            stage->lastFrameSourceTime().value_or(0) > shown + 0.001)
            laterFrameAfterMs = press.since.elapsed();
    });
    test::pressKeys(QStringLiteral("space"));
    // An EXPECT lets the filter be removed and the times be printed even when no frame came; the
    // time then reads -1.
    EXPECT_TRUE(test::waitFor([&] { return laterFrameAfterMs.has_value(); }, 10000))
        << "no later frame was presented";
    qApp->removeEventFilter(&press);
    EXPECT_TRUE(editor.state().playback.isPlaybackActive);
    std::printf("first later frame %lld ms after Space (a paused seek: %lld ms)\n",
                static_cast<long long>(laterFrameAfterMs.value_or(-1)),
                static_cast<long long>(seekMs));
    // After a seek of 60 ms the limit is 200 ms; after one of 400 ms it is 500 ms. A frame that
    // did not come counts as 10000 ms.
    EXPECT_LE(laterFrameAfterMs.value_or(10000), std::max<qint64>(200, seekMs + 100));
}

// Playing moves the playhead, the stage and the timeline, and nothing else: the rail's
// buttons, the top bar's buttons and the sidebar's resize strip are not repainted on the
// ticks, and the cut between two segments (nothing selected, so the inspector follows the
// segment at the playhead) does not make the inspector's rows again. Repainting the whole
// window on every tick held the playhead up at the cuts of a loaded machine.
TEST_F(EditorWindowTest, PlayingAcrossACutRepaintsOnlyWhatMoves)
{
    EditorWindow* window = open();
    FramboltEditorView& editor = window->editor();
    ASSERT_TRUE(test::waitFor([&] { return !canvas(window)->lastFrame().isNull(); }, 20000));
    ASSERT_TRUE(splitTheSegmentAtFiveSeconds(editor));
    // With a selection the inspector would stay on the selected segment. With none it follows the
    // playhead, which is the case where crossing the cut could make its rows again.
    editor.deselectAllEditorElements();
    // Shortly before the cut at 5 s, so that playback gets under way and still crosses it within
    // the test.
    editor.setPlaybackTime(4.4, true);
    test::settle();
    auto* sceneRow = window->findChild<QWidget*>(QStringLiteral("sceneTransitionDurationRow"));

    // Collects the names of the watched controls that get a paint event: rail and top bar buttons
    // by their name prefix, the resize strip by its full name. Names are kept instead of a number
    // so that a failure says which control was repainted.
    struct PaintCounter : QObject {
        QStringList painted;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                const QString name = watched->objectName();
                if (name.startsWith(QStringLiteral("tool_")) ||
                    name.startsWith(QStringLiteral("top_")) ||
                    name == QStringLiteral("rightSidebarResizeHandle"))
                    painted << name;
            }
            return false;
        }
    } counter;
    editor.controllers().preview().togglePlayback();
    ASSERT_TRUE(editor.state().playback.isPlaybackActive);
    // Counted once playing has begun (the press itself may change a control).
    ASSERT_TRUE(test::waitFor([&] { return editor.state().playbackTime > 4.6; }, 20000));
    // Counting runs from about 4.6 to 5.6 s of playback, so it takes in ordinary ticks and the
    // change of segment at 5 s.
    qApp->installEventFilter(&counter);
    ASSERT_TRUE(test::waitFor([&] { return editor.state().playbackTime > 5.6; }, 20000));
    qApp->removeEventFilter(&counter);
    editor.controllers().preview().togglePlayback();
    EXPECT_TRUE(counter.painted.isEmpty()) << counter.painted.join(' ').toStdString();
    // Compares pointers: rows that were made again would be new widgets under the same name.
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("sceneTransitionDurationRow")), sceneRow);
}

TEST_F(EditorWindowTest, TheMenuCommandsReportInTheAlertAndTheCopyOpensEditingItsTitle)
{
    EditorWindow* window = open();
    FramboltEditorView& editor = window->editor();
    // An edit the version history has not seen yet.
    ASSERT_TRUE(splitTheSegmentAtFiveSeconds(editor));
    ASSERT_TRUE(activate(window));
    emit notices.saveFocusedEditorToVersionHistory();
    QMessageBox* alert = nullptr;
    // The alert appears some time after the notice, so it is looked up on each try and not once
    // beforehand.
    ASSERT_TRUE(test::waitFor([&] {
        alert = window->findChild<QMessageBox*>(QStringLiteral("editorAlert"));
        return alert && alert->isVisible();
    }));
    EXPECT_EQ(alert->windowTitle(), "Editor");
    EXPECT_EQ(alert->text().toStdString(), "Saved to version history.");
    test::saveWidgetScreenshot(*alert, QStringLiteral("editor-alert"));
    // Clicking the button also clears the message in the editor's state, which is what the wait
    // below checks.
    alert->buttons().at(0)->click();
    ASSERT_TRUE(test::waitFor([&] { return !window->editor().state().exportMessage; }));

    // The alert had the focus, and the notice acts on the focused editor, so the window has to be
    // the active one again.
    ASSERT_TRUE(activate(window));
    emit notices.duplicateFocusedEditorProject();
    // The copy travels through the factory's second connection: the editor asks for a window, and
    // the navigator opens it beside the first.
    ASSERT_TRUE(test::waitFor([&] { return navigator.editorWindows().size() == 2; }));
    auto* copy = static_cast<EditorWindow*>(navigator.editorWindows().back());
    ASSERT_TRUE(test::waitFor([&] { return copy->editor().document().titleField().isEditing; }));
    const QString stem = QFileInfo(window->projectFileURL()->toLocalFile()).completeBaseName();
    // The copy's file is named after the original's file: edit-1.zel would give "edit-1 copy.zel".
    // It also gets a project id of its own, so the two count as separate projects.
    EXPECT_EQ(QFileInfo(copy->projectFileURL()->toLocalFile()).fileName(), stem + " copy.zel");
    EXPECT_NE(copy->editor().state().currentProjectID, window->editor().state().currentProjectID);
}

TEST_F(EditorWindowTest, AMessageThatArrivesAsTheAlertIsDismissedIsShownNext)
{
    EditorWindow* window = open();
    FramboltEditorView& editor = window->editor();
    ASSERT_TRUE(splitTheSegmentAtFiveSeconds(editor));
    // Looked up on each use, because the message box may be gone or replaced once one has been
    // dismissed.
    const auto alert = [&] {
        return window->findChild<QMessageBox*>(QStringLiteral("editorAlert"));
    };
    const auto shownAlert = [&](const QString& text) {
        return test::waitFor(
            [&] { return alert() && alert()->isVisible() && alert()->text() == text; });
    };
    const QString saved = QStringLiteral("Saved to version history.");
    const QString again = QStringLiteral("Current state already exists in version history.");
    editor.controllers().versions().saveProjectToVersionHistoryFromMenu();
    ASSERT_TRUE(shownAlert(saved));

    // The second message lands, and the user clicks OK on the first before the window has
    // looked at the editor again: the second is shown next, not cleared unread.
    editor.controllers().versions().saveProjectToVersionHistoryFromMenu();
    // Checked with no wait: the state already holds the second message while the box still shows
    // the first. Running the event loop here would let the window catch up, and the case under
    // test would be gone.
    ASSERT_EQ(editor.state().exportMessage, again);
    alert()->buttons().at(0)->click();
    EXPECT_TRUE(shownAlert(again));
    // The click answered the first text, so the second must still be set in the state as well as
    // shown.
    EXPECT_EQ(editor.state().exportMessage, again);

    // A message that arrives while the alert is open replaces its text in the one alert.
    editor.selectTimelineClip(EditorTimelineSelectionTarget(selection::Screen{
                                  screenSegments(editor.state().editorTimeline).at(0).id}),
                              false);
    // The first segment now ends at 5 s, so 2 s lies inside it and the split succeeds. This new
    // edit makes the next save answer with the other text, which tells the replaced message from
    // the one still open.
    editor.setPlaybackTime(2, false);
    ASSERT_TRUE(editor.controllers().timeline().edits().splitSelectedTimelineClipAtPlayhead());
    editor.controllers().versions().saveProjectToVersionHistoryFromMenu();
    EXPECT_TRUE(shownAlert(saved));
    // The text changed within the open box; a second box would leave the user with two alerts to
    // dismiss.
    EXPECT_EQ(window->findChildren<QMessageBox*>(QStringLiteral("editorAlert")).size(), 1);
    alert()->buttons().at(0)->click();
    EXPECT_TRUE(test::waitFor([&] { return !editor.state().exportMessage; }));
}

} // namespace
} // namespace frambolt
