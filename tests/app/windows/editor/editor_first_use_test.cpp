// What a new user meets in the editor window in the local mode (accounts on this machine, no
// cloud project): typing right after placing a text, the AI buttons and Nimbra without a
// backend, the end of an export and its progress, the timeline's rows after a split and its
// titles over a waveform, and the ends of screen clips. A real window under Xvfb with the
// application's model, real keys and clicks through xdotool, a generated recording with sound.
#include "app/model/app_model.h"
#include "app/support/test_toasts.h"
#include "app/model/editor_session_builder.h"
#include "app/services/system_sleep_monitor.h"
#include "app/windows/editor/editor_window.h"
#include "app/windows/alerts/toast_service.h"
#include "app/support/app_model_test_support.h"
#include "app/support/window_flow_doubles.h"

#include "editor/export/export_controller.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/model/timeline/timeline_view_geometry.h"
#include "editor/ui/chrome_button.h"
#include "editor/ui/editor_tool_rail.h"
#include "editor/ui/shell/editor_top_bar.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/export/export_options_panel.h"
#include "editor/ui/timeline/timeline_paint.h"
#include "editor/ui/timeline/timeline_track_canvas.h"
#include "editor/workspace/workspace_controller.h"
#include "platform/secret_store.h"
#include "project/timeline_queries.h"

#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "support/widget_screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace frambolt {
// Named, not anonymous: the unity build compiles this file with other app tests.
namespace editor_first_use {

void saveImage(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A real click with xdotool at a point of a widget.
void clickAt(QWidget* widget, QPoint at)
{
    const QPoint global = widget->mapToGlobal(at);
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QString::number(global.x()),
                                 QString::number(global.y()), QStringLiteral("click"),
                                 QStringLiteral("1")}),
              0);
}

void click(QWidget* widget)
{
    clickAt(widget, widget->rect().center());
}

void moveMouseTo(QWidget* widget, QPoint at)
{
    const QPoint global = widget->mapToGlobal(at);
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QString::number(global.x()),
                                 QString::number(global.y())}),
              0);
}

// How red a label's text is drawn: its style sheet's colour or its palette's.
bool drawnInRed(const QLabel& label)
{
    if (label.styleSheet().contains(QStringLiteral("rgba(255, 59")) ||
        label.styleSheet().contains(QStringLiteral("255,59")))
        return true;
    const QColor c = label.palette().color(QPalette::WindowText);
    return c.red() > 200 && c.green() < 120 && c.blue() < 120;
}

class EditorFirstUseTest : public test::TempHomeTest {
protected:
    // One recording for every test of the suite: 4 s, 1280 × 720, with a tone.
    static void SetUpTestSuite()
    {
        s_media = new QTemporaryDir;
        const QString path = s_media->filePath(QStringLiteral("Talk take.mp4"));
        test::GeneratedVideo recording;
        recording.width = 1280;
        recording.height = 720;
        recording.seconds = 4;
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
        ASSERT_FALSE(s_video.isEmpty());
        // The local mode as scripts/run starts it: a demo project for the local accounts,
        // no backend functions.
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.environment.insert(QStringLiteral("FRAMBOLT_FIREBASE_API_KEY"),
                                   QStringLiteral("local-emulator-key"));
        options.environment.insert(QStringLiteral("FRAMBOLT_FIREBASE_AUTH_DOMAIN"),
                                   QStringLiteral("demo-frambolt.local"));
        options.environment.insert(QStringLiteral("FRAMBOLT_FIREBASE_PROJECT_ID"),
                                   QStringLiteral("demo-frambolt"));
        options.environment.insert(QStringLiteral("FRAMBOLT_FIREBASE_STORAGE_BUCKET"),
                                   QStringLiteral("demo-frambolt.local"));
        options.environment.insert(QStringLiteral("FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID"),
                                   QStringLiteral("0"));
        options.environment.insert(QStringLiteral("FRAMBOLT_FIREBASE_APP_ID"),
                                   QStringLiteral("1:0:web:local"));
        app = std::make_unique<AppModel>(std::move(options));
        model = app.get();
        const EditorWindowParts parts = test::editorWindowParts(*model, flows);
        window = std::make_unique<EditorWindow>(buildEditorSession(QUrl::fromLocalFile(s_video), 4),
                                                &parts, model->editorWindowNotices(),
                                                MenuCommands{}, settings, sleepMonitor);
        window->show();
        ASSERT_TRUE(test::waitFor(
            [&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == window.get(); }));
    }
    void TearDown() override
    {
        window.reset();
        app.reset();
    }

    FramboltEditorView& editor() { return window->editor(); }
    QWidget* slot(WorkspaceSlot which) { return window->workspace().slotWidget(which); }
    ChromeButton* topBarControl(const QString& id)
    {
        return static_cast<EditorTopBar*>(slot(WorkspaceSlot::topBar))->control(id);
    }
    template <class W>
    W* visibleChild(const QString& name)
    {
        for (W* child : window->findChildren<W*>(name))
            if (child->isVisible())
                return child;
        return nullptr;
    }
    QPushButton* visibleButton(const QString& text)
    {
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == text)
                return button;
        return nullptr;
    }

    static inline QTemporaryDir* s_media = nullptr;
    static inline QString s_video;
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    SystemSleepMonitor sleepMonitor;
    std::unique_ptr<AppModel> app;
    // The recording state the Capture menu follows and the permission guide, stood in for.
    test::EditorWindowFlows flows;
    AppModel* model = nullptr;
    std::unique_ptr<EditorWindow> window;
};

TEST_F(EditorFirstUseTest, TypingRightAfterPlacingATextWritesItsWordsAndFiresNoShortcut)
{
    const double duration = editor().controllers().timeline().view().timelineDuration();
    editor().setPlaybackTime(2, false);
    click(static_cast<EditorToolRail*>(slot(WorkspaceSlot::toolRail))
              ->control(QStringLiteral("tool_text")));
    ASSERT_TRUE(
        test::waitFor([&] { return editor().state().tools.activeTool == EditorTool::text; }));
    click(slot(WorkspaceSlot::canvas));
    ASSERT_TRUE(test::waitFor([&] { return editor().state().annotations.size() == 1; }));
    const QUuid placed = editor().state().annotations.front().id;

    // The text's own field holds the keyboard, its words selected.
    QPlainTextEdit* field = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        field = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
        return field != nullptr;
    })) << "the keyboard stayed with "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "nothing");
    // Letters that are shortcuts elsewhere: e and q trim, c splits, t d r b h pick tools,
    // Space plays.
    for (const char* key : {"shift+r", "e", "c", "shift+t", "space", "b", "d", "h", "q"})
        test::pressKeys(QString::fromLatin1(key));
    const auto words = [&] {
        const auto& list = editor().state().annotations;
        const auto it = std::ranges::find(list, placed, &EditorAnnotation::id);
        return it != list.end() && it->geometry.asText() ? it->geometry.asText()->value : QString();
    };
    EXPECT_TRUE(test::waitFor([&] { return words() == QStringLiteral("RecT bdhq"); }))
        << words().toStdString();
    EXPECT_EQ(field->toPlainText(), QStringLiteral("RecT bdhq"));
    EXPECT_EQ(editor().state().tools.activeTool, EditorTool::select);
    EXPECT_EQ(screenSegments(editor().state().editorTimeline).size(), 1u);
    EXPECT_DOUBLE_EQ(editor().controllers().timeline().view().timelineDuration(), duration);
    EXPECT_FALSE(editor().state().playback.isPlaybackActive);
    test::saveWidgetScreenshot(*window, QStringLiteral("first-use-typed-text"));

    // Out of the field the letters are the editor's again.
    const QPointer<QPlainTextEdit> typed = field;
    test::pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(test::waitFor([&] { return !typed || !typed->hasFocus(); }));
    test::pressKeys(QStringLiteral("r"));
    EXPECT_TRUE(
        test::waitFor([&] { return editor().state().tools.activeTool == EditorTool::rectangle; }));
}

TEST_F(EditorFirstUseTest, WithoutACloudProjectTheAIButtonsAndNimbraSayWhatTheyNeed)
{
    ASSERT_FALSE(model->accountSession().resolvedFirebaseFunctionsBaseURL());
    const TimelineClip take = screenSegments(editor().state().editorTimeline).at(0);
    editor().selectTimelineClip(selection::Screen{take.id}, false);
    editor().controllers().workspace().selectedScreenInspectorTabBinding().set(
        ScreenLayerInspectorTab::audio);

    QPushButton* generate = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (generate = visibleButton("Generate Captions")); }));
    EXPECT_FALSE(generate->isEnabled());
    QLabel* captionsNote = visibleChild<QLabel>(QStringLiteral("captionsBackendNote"));
    ASSERT_NE(captionsNote, nullptr) << "the disabled \"Generate Captions\" says nothing";
    EXPECT_TRUE(captionsNote->text().startsWith(
        QStringLiteral("Frambolt AI captions are not configured for this build. It needs a "
                       "cloud project")))
        << captionsNote->text().toStdString();
    QPushButton* clean = visibleButton("Clean audio");
    ASSERT_NE(clean, nullptr);
    EXPECT_FALSE(clean->isEnabled());
    QLabel* cleanupNote = visibleChild<QLabel>(QStringLiteral("cleanupBackendNote"));
    ASSERT_NE(cleanupNote, nullptr) << "the disabled \"Clean audio\" says nothing";
    EXPECT_TRUE(cleanupNote->text().startsWith(
        QStringLiteral("Frambolt AI audio cleanup is not configured for this build. It needs a "
                       "cloud project")))
        << cleanupNote->text().toStdString();
    test::settle();
    test::saveWidgetScreenshot(*window, QStringLiteral("first-use-audio-tab-local-mode"));

    // Nimbra: asked without a key, it says what the build lacks and how to go on, no outage.
    click(topBarControl(QStringLiteral("top_project_chat")));
    QPlainTextEdit* prompt = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        prompt = visibleChild<QPlainTextEdit>(QStringLiteral("assistantPromptField"));
        return prompt != nullptr;
    }));
    click(prompt);
    ASSERT_TRUE(test::waitFor([&] { return prompt->hasFocus(); }));
    for (const char* key : {"h", "i", "Return"})
        test::pressKeys(QString::fromLatin1(key));
    QLabel* access = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        access = visibleChild<QLabel>(QStringLiteral("assistantAccessMessage"));
        return access && !access->text().isEmpty();
    }));
    test::settle();
    EXPECT_EQ(access->text(),
              QStringLiteral("Nimbra is not configured for this build yet. Enter an OpenAI API "
                             "key to use Nimbra locally for now."));
    EXPECT_NE(visibleChild<QWidget>(QStringLiteral("assistantKeyField")), nullptr);
    test::saveWidgetScreenshot(*window, QStringLiteral("first-use-nimbra-local-mode"));
}

TEST_F(EditorFirstUseTest, AFinishedExportEndsAsASuccessWithItsPercentFollowingTheFrames)
{
    const QString folder = home.filePath(QStringLiteral("Exports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    editor().controllers().exports().setExportDirectory(QUrl::fromLocalFile(folder));
    editor().controllers().workspace().changeStoredSettings([](EditorSettings& s) {
        s.setExportTarget(EditorExportTarget::video);
        s.setExportVideoFormat(VideoExportFormat::mp4);
        s.setExportResolution(EditorExportResolution::p720);
        s.setExportFPS(EditorExportFPS::fps24);
    });
    // Every snapshot the progress screen shows while frames are counted.
    struct Shown {
        double progress = 0;
        int frames = 0;
        int total = 1;
        double renderStart = 0;
        double renderEnd = 1;
    };
    std::vector<Shown> shown;
    QObject::connect(
        &editor(), &FramboltEditorView::changed, window.get(), [&](EditorChange change) {
            const auto& snapshot = editor().state().exportProgress.exportProgressSnapshot;
            if (change.beyondTime() && snapshot && snapshot->hasConfirmedFrameProgress &&
                snapshot->progress < 0.98)
                shown.push_back({snapshot->progress, snapshot->completedFrames,
                                 snapshot->totalFrames, snapshot->renderProgressStart,
                                 snapshot->renderProgressEnd});
        });

    click(topBarControl(QStringLiteral("top_export_action")));
    auto* panel = window->findChild<ExportOptionsPanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible(); }));
    click(panel->button(QStringLiteral("Export Now")));
    ASSERT_TRUE(test::waitFor(
        [&] {
            return editor().controllers().exports().lastExportOutputURL() &&
                   !editor().state().exportProgress.isExporting;
        },
        90000));
    const QString name =
        QFileInfo(editor().controllers().exports().lastExportOutputURL()->toLocalFile()).fileName();

    // The percentage stands where the frame count puts it, within a few points.
    ASSERT_FALSE(shown.empty());
    for (const Shown& s : shown) {
        const double byFrames =
            s.renderStart + (s.renderEnd - s.renderStart) * s.frames / std::max(s.total, 1);
        EXPECT_NEAR(s.progress, byFrames, 0.07) << "frame " << s.frames << " of " << s.total
                                                << " at " << std::lround(s.progress * 100) << " %";
    }

    // The end is told as a success: the toast names the file; the share that cannot be made
    // in the local mode is news in grey, in the export panel as in the publish panel.
    EXPECT_TRUE(test::testToasts().isShowing());
    EXPECT_TRUE(
        test::testToasts().message().startsWith(QStringLiteral("Export complete: ") + name))
        << test::testToasts().message().toStdString();
    EXPECT_FALSE(editor().controllers().exports().framboltShareStatus().messageIsError);
    click(topBarControl(QStringLiteral("top_export_action")));
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible(); }));
    QLabel* shareStatus = visibleChild<QLabel>(QStringLiteral("shareStatus"));
    ASSERT_NE(shareStatus, nullptr);
    EXPECT_TRUE(shareStatus->text().startsWith(QStringLiteral("Exported locally. ")))
        << shareStatus->text().toStdString();
    EXPECT_FALSE(drawnInRed(*shareStatus));
    test::saveWidgetScreenshot(*shareStatus->window(),
                               QStringLiteral("first-use-export-panel-after-export"));
    test::pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(test::waitFor([&] { return !panel->isVisible(); }));
    click(topBarControl(QStringLiteral("top_project_publish")));
    QLabel* publishStatus = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        publishStatus = visibleChild<QLabel>(QStringLiteral("publishStatus"));
        return publishStatus != nullptr;
    }));
    EXPECT_FALSE(drawnInRed(*publishStatus)) << publishStatus->styleSheet().toStdString();
    test::saveWidgetScreenshot(*window, QStringLiteral("first-use-publish-panel-after-export"));
}

TEST_F(EditorFirstUseTest, AfterASplitEveryRowOfTheTimelineIsInView)
{
    auto* canvas = window->findChild<TimelineTrackCanvas*>();
    ASSERT_NE(canvas, nullptr);
    const TimelineClip take = screenSegments(editor().state().editorTimeline).at(0);
    editor().selectTimelineClip(selection::Screen{take.id}, false);
    editor().setPlaybackTime(2, false);
    test::pressKeys(QStringLiteral("c"));
    ASSERT_TRUE(
        test::waitFor([&] { return screenSegments(editor().state().editorTimeline).size() == 2; }));
    editor().deselectAllEditorElements();
    test::settle();
    test::saveWidgetScreenshot(*window, QStringLiteral("first-use-split-timeline"));
    // All five rows (layers, camera, audio, text, shapes) stand inside the canvas.
    EXPECT_GE(canvas->height(), int(std::ceil(timelineRowTop(4) + timeline_bar::kRowHeight)))
        << "the canvas is " << canvas->height() << " high";
}

// A project whose file cannot be written, in a folder with a long name, in the narrowest
// window: the notice is whole, wrapped between the controls instead of under them, and the log
// has it once however often the saves are tried again.
TEST_F(EditorFirstUseTest, ANotSavedNoticeIsWholeClearOfTheControlsAndLoggedOnce)
{
    // The project's folder lies under a plain file: every write fails, whoever runs the test.
    const QString blocker = home.filePath(QStringLiteral("Client work"));
    ASSERT_TRUE(QFile(blocker).open(QIODevice::WriteOnly));
    const QString file = blocker + QStringLiteral("/Quarterly reviews 2026/Onboarding flow, the "
                                                  "second cut for the product team/talk.zel");
    EditorSession session = buildEditorSession(QUrl::fromLocalFile(s_video), 4);
    session.projectFileURL = QUrl::fromLocalFile(file);
    const EditorWindowParts parts = test::editorWindowParts(*model, flows);
    EditorWindow stuck(session, &parts, model->editorWindowNotices(), MenuCommands{}, settings,
                       sleepMonitor);
    stuck.resize(stuck.minimumSize());
    stuck.show();
    ASSERT_TRUE(
        test::waitFor([&] { return stuck.windowHandle() && stuck.windowHandle()->isExposed(); }));
    auto* topBar = static_cast<EditorTopBar*>(stuck.workspace().slotWidget(WorkspaceSlot::topBar));
    auto* status = topBar->findChild<QLabel*>(QStringLiteral("editorSaveStatus"));
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return status->isVisible(); }));
    const QString reason = stuck.editor().document().saveStatus().reason;
    ASSERT_TRUE(reason.contains(blocker)) << reason.toStdString();
    test::settle();

    // Whole: every word of it, on as many lines as it needs, inside the bar.
    EXPECT_EQ(QString(status->text()).remove(QChar(0x200B)),
              QStringLiteral("Not saved: ") + reason);
    EXPECT_GE(status->height(), status->heightForWidth(status->width()));
    const QRect shown(status->mapTo(topBar, QPoint(0, 0)), status->size());
    EXPECT_TRUE(topBar->rect().contains(shown)) << shown.y() << "+" << shown.height();
    // Clear of every control of the bar.
    for (const ChromeButton* button : topBar->findChildren<ChromeButton*>()) {
        if (!button->isVisible())
            continue;
        const QRect control(button->mapTo(topBar, QPoint(0, 0)), button->size());
        EXPECT_FALSE(control.intersects(shown)) << button->objectName().toStdString();
    }
    test::saveWidgetScreenshot(stuck, QStringLiteral("first-use-not-saved-narrow"));

    // Logged once, with the file, however many saves fail after it.
    const auto logged = [&] {
        return model->appLog().logs().filter(QStringLiteral("Editor: Project not saved (") + file +
                                             QStringLiteral("): ") + reason);
    };
    EXPECT_EQ(logged().size(), 1) << model->appLog().logs().join('\n').toStdString();
    for (int save = 0; save < 2; ++save) {
        stuck.editor().document().autosaveProject();
        stuck.editor().document().waitForPendingWrites();
    }
    EXPECT_FALSE(stuck.editor().document().saveStatus().saved);
    test::settle();
    EXPECT_EQ(model->appLog().logs().filter(QStringLiteral("Project not saved")).size(), 1);
}

// A split recording's titles over a full waveform: behind the letters the clip is dark, not the
// white of the waveform's bars (the median of the pixels that are not the letters themselves,
// in a band through the title).
TEST(TimelineClipTitle, ReadsOverTheWhiteBarsOfAFullWaveform)
{
    QImage picture(QSize(300, 20), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(20, 20, 22));
    const QImage bars = timelineWaveformImage(std::vector<double>(96, 1.0), QSizeF(300, 18), 1);
    TimelineClipLook look;
    look.rect = QRectF(0, 1, 300, 18);
    look.screen = true;
    look.video = true;
    look.title.label = QStringLiteral("Talk take.mp4");
    look.title.padding = 8;
    look.waveform = &bars;
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        paintTimelineClip(painter, look);
    }
    std::vector<int> behind;
    for (int y = 8; y <= 12; ++y)
        for (int x = 6; x < 60; ++x)
            if (const int luma = qGray(picture.pixel(x, y)); luma < 200)
                behind.push_back(luma);
    ASSERT_FALSE(behind.empty());
    std::ranges::nth_element(behind, behind.begin() + behind.size() / 2);
    EXPECT_LT(behind[behind.size() / 2], 80);
    saveImage(picture, QStringLiteral("first-use-title-over-waveform"));
}

TEST_F(EditorFirstUseTest, AScreenClipsEndsShowNoResizeCursor)
{
    auto* canvas = window->findChild<TimelineTrackCanvas*>();
    ASSERT_NE(canvas, nullptr);
    const TimelineClip take = screenSegments(editor().state().editorTimeline).at(0);
    editor().selectTimelineClip(selection::Screen{take.id}, false);
    test::settle();
    std::optional<QRectF> clip;
    for (const TimelineHitRegion& region : canvas->hitRegions())
        if (region.kind == TimelineHitKind::screenLayer)
            clip = canvas->itemRect(region.itemID);
    ASSERT_TRUE(clip);
    for (const QPointF end : {QPointF(clip->right() - 2, clip->center().y()),
                              QPointF(clip->left() + 2, clip->center().y())}) {
        moveMouseTo(canvas, end.toPoint());
        test::settle();
        EXPECT_NE(canvas->cursor().shape(), Qt::SizeHorCursor) << end.x();
    }
    test::saveWidgetScreenshot(*window, QStringLiteral("first-use-screen-clip-end"));
}

} // namespace editor_first_use
} // namespace frambolt
