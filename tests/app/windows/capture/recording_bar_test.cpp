// The floating recording bar on the test's X server: placement and dragging with xdotool,
// the close button, the open menu over files in the temporary home, drops, the update banner,
// the options popover and the camera bubble with the generated camera. The flows behind it are
// stand-ins; its buttons against the real flows are in tests/app/flows/recording/.
#include "app/windows/capture/camera_bubble_widget.h"
#include "app/windows/capture/camera_preview_controller.h"
#include "app/windows/capture/capture_options_panel.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/flows/capture/capture_settings_rules.h"
#include "app/support/app_model_test_support.h"
#include "app/support/window_flow_doubles.h"
#include "capture/camera/camera_source.h"
#include "capture/camera/generated_camera_backend.h"
#include "app/support/capture_ui_test_support.h"
#include "editor/support/label_fit.h"
#include "project/file_system.h"
#include "support/event_loop_waits.h"
#include "support/temp_home.h"
#include "support/window_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using namespace recording_bar;

using test::centreOf;

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What a window manager reads: the window's workspace and state hints.
QString workspaceHints(const QWidget& window)
{
    return run(QStringLiteral("xprop"),
               {QStringLiteral("-id"), QString::number(window.winId()),
                QStringLiteral("_NET_WM_DESKTOP"), QStringLiteral("_NET_WM_STATE")});
}

// Whether the X server draws the window (a window manager unmaps what lies on another
// workspace).
bool isViewable(const QWidget& window)
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())})
        .contains(QStringLiteral("Map State: IsViewable"));
}

// What a failed wait for the windows reports: each one's hints, transient owner and map state.
std::string placementReport(const QWidget& bar, const QWidget& bubble)
{
    QString report = QStringLiteral("on workspace ") +
                     run(QStringLiteral("xdotool"), {QStringLiteral("get_desktop")}).trimmed();
    const std::pair<const char*, const QWidget*> windows[] = {{"bar", &bar}, {"bubble", &bubble}};
    for (const auto& [name, window] : windows) {
        const QString id = QString::number(window->winId());
        const QString owner = run(QStringLiteral("xprop"),
                                  {QStringLiteral("-id"), id, QStringLiteral("WM_TRANSIENT_FOR")});
        report += QStringLiteral("\n%1 %2: %3 %4 viewable %5")
                      .arg(QLatin1String(name), id, workspaceHints(*window).simplified(),
                           owner.simplified(), isViewable(*window) ? "yes" : "no");
    }
    return report.toStdString();
}

class RecordingBarTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<AuthStateSource>(
            [] { return std::make_unique<SilentAuthStateSource>(); });
        ownedModel = std::make_unique<AppModel>(std::move(options));
        model = ownedModel.get();
        model->accountSession().applyAuthState(
            {FramboltAuthStatus::signedIn(),
             FramboltAuthenticatedUser{"uid-1", "ada@example.test", {}}, FramboltUserProfile{}});
        RecordingBarCommands commands;
        commands.openFile = [this](const QUrl& url) { opened.push_back(url); };
        commands.openFullSettings = [this] { ++settingsOpened; };
        panel = std::make_unique<RecordingBarPanel>(
            test::recordingBarParts(*model, flows), commands,
            std::make_shared<CameraSource>(generatedCameraLister(), generatedCameraOpener()));
    }
    void TearDown() override
    {
        panel.reset();
        ownedModel.reset();
    }

    RecordingBarWidget& showBar()
    {
        panel->show();
        EXPECT_NE(panel->bar(), nullptr);
        EXPECT_TRUE(test::waitFor([&] { return panel->bar()->isVisible(); }));
        test::spinEventLoop(100); // mapped and placed
        return *panel->bar();
    }
    QSize screen() const { return QGuiApplication::primaryScreen()->geometry().size(); }

    std::unique_ptr<AppModel> ownedModel;
    test::RecordingBarFlows flows;

    AppModel* model = nullptr;
    std::unique_ptr<RecordingBarPanel> panel;
    std::vector<QUrl> opened;
    int settingsOpened = 0;
};

TEST_F(RecordingBarTest, ShowsOneBarCentredAtTheBottomAndHidesAndShowsItAgain)
{
    RecordingBarWidget& bar = showBar();
    panel->show();
    EXPECT_EQ(panel->bar(), &bar);
    EXPECT_TRUE(panel->isVisible());
    const BarLayer layer{QSizeF(screen()), {barWidth(screen().width()), kBarHeight}};
    EXPECT_EQ(bar.size(), layer.bar.toSize());
    EXPECT_EQ(bar.geometry().center().x() + 1, screen().width() / 2);
    EXPECT_EQ(bar.geometry().bottom() + 1, screen().height() - int(kBarBottomInset));
    test::saveScreenshot(QStringLiteral("recbar-idle"));

    panel->hide();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(bar.isVisible());
    panel->show();
    EXPECT_EQ(panel->bar(), &bar);
    EXPECT_TRUE(bar.isVisible());
}

TEST_F(RecordingBarTest, DraggingTheBarIsClampedToTheScreenAndStored)
{
    RecordingBarWidget& bar = showBar();
    const double limit = (screen().width() - bar.width()) / 2.0;
    // From the empty stretch between the sources and the open button.
    const QPoint from = bar.mapToGlobal(QPoint(bar.openButton().x() - 6, bar.height() / 2));
    test::dragPointer(from, from + QPoint(2000, 0));
    ASSERT_TRUE(test::waitFor(
        [&] { return model->preferences().capturePreferences().overlayBarOffsetX == limit; }));
    EXPECT_EQ(model->preferences().capturePreferences().overlayBarOffsetY, 0);
    EXPECT_EQ(bar.geometry().right() + 1, screen().width());

    // A fresh appearance restores the stored place.
    panel->hide();
    panel->show();
    EXPECT_EQ(panel->offsets().bar, QPointF(limit, 0));
}

TEST_F(RecordingBarTest, ShortMovesOnAControlStayClicksAndTheCloseButtonHidesTheIdleBar)
{
    RecordingBarWidget& bar = showBar();
    EXPECT_EQ(bar.closeButton().toolTip(), "Hide overlay");
    const QPoint at = centreOf(bar.closeButton());
    test::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1",
                   "mousemove", QString::number(at.x() + 3), QString::number(at.y()), "mouseup",
                   "1"});
    ASSERT_TRUE(test::waitFor([&] { return !panel->isVisible(); }));
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(model->preferences().capturePreferences().overlayBarOffsetX, 0);
}

TEST_F(RecordingBarTest, ASelectionStartedWhileHiddenNeverShowsTheBar)
{
    showBar();
    panel->hide();
    std::function<void()> finish;
    panel->performHidingOverlayForSelection([&](std::function<void()> done) { finish = done; });
    finish();
    EXPECT_FALSE(panel->isVisible());

    // Shown again meanwhile: the wrapper does not show it a second time, nor hide it.
    panel->show();
    panel->performHidingOverlayForSelection([&](std::function<void()> done) { finish = done; });
    EXPECT_FALSE(panel->isVisible());
    panel->show();
    finish();
    EXPECT_TRUE(panel->isVisible());

    // A selection that started a recording leaves the bar hidden until it has been finalised.
    panel->performHidingOverlayForSelection([&](std::function<void()> done) { finish = done; });
    flows.capture.setRecordingFlag(&RecordingState::isRecording, true);
    finish();
    EXPECT_FALSE(panel->isVisible());
    flows.capture.setRecordingFlag(&RecordingState::isRecording, false);
    EXPECT_TRUE(panel->isVisible());
}

class OpenMenuTest : public RecordingBarTest {
protected:
    QDateTime base = QDateTime::currentDateTime().addDays(-10);
    void touch(const QString& dir, const QString& name, int minutes)
    {
        QFile file(QDir(dir).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush();
        ASSERT_TRUE(
            file.setFileTime(base.addSecs(minutes * 60), QFileDevice::FileModificationTime));
    }
    static QStringList titles(const QMenu& menu)
    {
        QStringList out;
        for (QAction* action : menu.actions())
            out << (action->isSeparator() ? QStringLiteral("|") + action->text() : action->text());
        return out;
    }
};

TEST_F(OpenMenuTest, ListsRecentWorkInThreeSectionsAndOpensTheChosenFile)
{
    const QString projects = FileSystem::framboltProjectsDirectory()->toLocalFile();
    const QString captures = FileSystem::framboltOutputDirectory()->toLocalFile();
    for (int i = 0; i < 30; ++i)
        touch(projects, QStringLiteral("project-%1.zel").arg(i, 2, 10, QLatin1Char('0')), i);
    touch(captures, QStringLiteral("Recording-2024.MOV"), 5);
    touch(captures, QStringLiteral("holiday.mov"), 6);
    RecordingBarWidget& bar = showBar();

    test::clickAt(centreOf(bar.openButton()));
    QMenu& menu = bar.openMenu();
    ASSERT_TRUE(test::waitFor([&] { return menu.isVisible(); }));
    test::spinEventLoop(100);
    test::saveScreenshot(QStringLiteral("recbar-open-menu"));
    const QStringList shown = titles(menu);
    EXPECT_EQ(shown.mid(0, 7),
              (QStringList{"|Recent Projects", "project-29.zel", "project-28.zel", "project-27.zel",
                           "project-26.zel", "project-25.zel", "More"}));
    EXPECT_EQ(shown.mid(7), (QStringList{"|Recent Video Captures", "Recording-2024.MOV",
                                         "|Recent Image Captures", "No recent image captures"}));
    QMenu* more = menu.actions()[6]->menu();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->actions().size(), 19);
    EXPECT_EQ(more->actions().back()->text(), "project-06.zel");
    EXPECT_FALSE(menu.actions().back()->isEnabled());

    menu.actions()[8]->trigger();
    menu.close();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QDir(captures).filePath("Recording-2024.MOV")));
}

TEST_F(RecordingBarTest, DroppedFilesOpenOneByOneAndTextIsRefused)
{
    RecordingBarWidget& bar = showBar();
    const auto drop = [&](QMimeData& mime) {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&bar, &enter);
        const bool entered = enter.isAccepted();
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &dropped);
        return entered && dropped.isAccepted();
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.mov"), QUrl::fromLocalFile("/tmp/b.png"),
                   QUrl::fromLocalFile("/tmp/c.zel")});
    EXPECT_TRUE(drop(files));
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl::fromLocalFile("/tmp/a.mov"),
                                         QUrl::fromLocalFile("/tmp/b.png"),
                                         QUrl::fromLocalFile("/tmp/c.zel")}));
    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.mov"));
    EXPECT_FALSE(drop(text));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.test/a.mov"))});
    EXPECT_FALSE(drop(web));
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_FALSE(bar.isDropTargeted());
}

TEST_F(RecordingBarTest, TheUpdateBannerCoversTheRowUntilTheReleaseIsSkipped)
{
    RecordingBarWidget& bar = showBar();
    model->appUpdates().applyObservedAppReleases(
        {FramboltAppRelease{"release-5", "2.0", 5, QStringLiteral("- Faster export\n- More")}});
    ASSERT_TRUE(bar.showsBanner());
    EXPECT_EQ(bar.banner().versionText(), "v2.0 (5)");
    test::spinEventLoop(100);
    test::saveScreenshot(QStringLiteral("recbar-update-banner"));
    // The row under the banner takes no clicks.
    test::clickAt(centreOf(bar.closeButton()));
    test::settle();
    EXPECT_TRUE(panel->isVisible());

    test::clickAt(centreOf(bar.banner().skipButton()));
    ASSERT_TRUE(test::waitFor([&] { return !bar.showsBanner(); }));
    EXPECT_EQ(model->settingsStore().value("frambolt.updates.skippedReleaseID").toString(),
              "release-5");
    EXPECT_TRUE(model->appLog().logs().front().endsWith("Skipped update banner for v2.0 (5)"));
    // A later release shows again.
    model->appUpdates().applyObservedAppReleases({FramboltAppRelease{"release-6", "2.1", 6, {}}});
    EXPECT_TRUE(bar.showsBanner());
}

TEST_F(RecordingBarTest, TheOptionsPopoverWritesThePreferences)
{
    model->preferences().setCapturePreference(&CapturePreferences::recordingQuality,
                                              RecordingQuality::compact);
    RecordingBarWidget& bar = showBar();
    test::clickAt(centreOf(bar.optionsButton()));
    CaptureOptionsPanel& options = *panel->options();
    ASSERT_TRUE(test::waitFor([&] { return options.isVisible(); }));
    test::spinEventLoop(100);
    test::saveScreenshot(QStringLiteral("recbar-options"));

    EXPECT_EQ(options.selectedSegment("Video Quality"), "Balanced");
    EXPECT_EQ(options.segment("Video Quality", "Compact"), nullptr);
    options.segment("Video Quality", "Best")->click();
    EXPECT_EQ(model->preferences().capturePreferences().recordingQuality, RecordingQuality::best);
    options.segment("Ratio", "16:9")->click();
    EXPECT_EQ(model->preferences().capturePreferences().ratioPreset, AspectRatioPreset::ratio16x9);

    struct Slide {
        int value;
        std::int64_t stored;
    };
    for (const Slide s : {Slide{237, 235}, Slide{238, 240}, Slide{102, 100}, Slide{799, 800}}) {
        options.cursorSizeSlider().setValue(s.value);
        EXPECT_EQ(model->preferences().capturePreferences().recordingCursorSize.percent, s.stored)
            << s.value;
    }

    // No cloud project here (the local mode): the two AI switches say what they need, in
    // their tips and in a note under them.
    const QString cloudNote = *capture_settings::automaticAIUnavailableNote(false);
    EXPECT_TRUE(cloudNote.contains("cloud project"));
    QCheckBox* captions = options.switchNamed("Generate captions automatically");
    ASSERT_NE(captions, nullptr);
    EXPECT_FALSE(captions->isEnabled());
    EXPECT_EQ(captions->toolTip(), "Turn on Mic audio to use automatic captions. " + cloudNote);
    model->preferences().setCapturePreference(&CapturePreferences::includeMicrophone, true);
    EXPECT_TRUE(captions->isEnabled());
    EXPECT_EQ(captions->toolTip(), cloudNote);
    EXPECT_EQ(options.switchNamed("Clean audio automatically")->toolTip(), cloudNote);
    EXPECT_TRUE(options.switchNamed("Optimize video after recording")->toolTip().isEmpty());
    auto* note = options.findChild<QLabel*>(QStringLiteral("frambolt_options_ai_note"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), cloudNote);
    EXPECT_GE(note->height(), note->heightForWidth(note->width())); // every line shown
    // With a cloud project neither tip nor note.
    {
        CaptureOptionsPanel withCloud(model->preferences(), flows.cursorImage, true, {});
        EXPECT_FALSE(capture_settings::automaticAIUnavailableNote(true));
        EXPECT_TRUE(withCloud.switchNamed("Generate captions automatically")->toolTip().isEmpty());
        EXPECT_EQ(withCloud.findChild<QLabel*>(QStringLiteral("frambolt_options_ai_note")),
                  nullptr);
    }
    QCheckBox* icons = options.switchNamed("Hide desktop icons while capturing");
    EXPECT_FALSE(icons->isEnabled());
    EXPECT_EQ(icons->toolTip(), "This desktop has no common way to hide its icons.");

    // On the dark panel a checked box is drawn checked (an indigo fill), an unchecked one not.
    const auto indigoPixels = [](QCheckBox& box) {
        const QImage image = box.grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < std::min(image.width(), 24); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.blue() > c.red() + 60 && c.blue() > c.green() + 60;
            }
        return count;
    };
    for (const char* name : {"Optimize video after recording", "Show floating capture preview"}) {
        QCheckBox& box = *options.switchNamed(name);
        box.setChecked(true);
        EXPECT_GT(indigoPixels(box), 40) << name;
        box.setChecked(false);
        EXPECT_EQ(indigoPixels(box), 0) << name;
    }

    options.openFullSettingsButton().click();
    EXPECT_FALSE(options.isVisible());
    EXPECT_EQ(settingsOpened, 1);
}

// On a 1280×720 screen the popover stays on it, above the bar, and its cards scroll; on this
// server's 1920×1080 they all show. Either way every text is whole, scrolled to the top or the
// end, and the wheel over the cursor size slider scrolls rather than changing the size.
TEST_F(RecordingBarTest, TheOptionsPopoverFitsAShortScreenWithEveryLabelWhole)
{
    RecordingBarWidget& bar = showBar();
    test::clickAt(centreOf(bar.optionsButton()));
    CaptureOptionsPanel& options = *panel->options();
    ASSERT_TRUE(test::waitFor([&] { return options.isVisible(); }));
    struct Screen {
        QRect area;
        QPoint barCorner; // the bar's top-right corner, where the popover hangs from
        bool scrolls;
    };
    const Screen screens[] = {{QRect(0, 0, 1280, 720), QPoint(1000, 646), true},
                              {QRect(0, 0, 1920, 1080), QPoint(1320, 1006), false}};
    for (const Screen& screen : screens) {
        const std::string size = QStringLiteral("%1x%2")
                                     .arg(screen.area.width())
                                     .arg(screen.area.height())
                                     .toStdString();
        options.placeAbove(screen.barCorner, screen.area);
        test::spinEventLoop(100);
        EXPECT_TRUE(screen.area.contains(options.geometry())) << size;
        EXPECT_LE(options.geometry().bottom(), screen.barCorner.y() - 8) << size;
        QScrollBar& scroll = *options.cardsArea().verticalScrollBar();
        EXPECT_EQ(scroll.maximum() > 0, screen.scrolls) << size;
        for (const int position : {scroll.minimum(), scroll.maximum()}) {
            scroll.setValue(position);
            test::spinEventLoop(50);
            EXPECT_EQ(test::cutTexts(options), QStringList()) << size << " at " << position;
            for (const QCheckBox* box : options.findChildren<QCheckBox*>())
                EXPECT_LE(box->sizeHint().width(), box->width()) << box->text().toStdString();
        }
        if (!screen.scrolls) {
            // As tall as its cards: no empty room below the last one.
            const QList<QWidget*> cards = options.cardsArea().widget()->findChildren<QWidget*>(
                QStringLiteral("frambolt_options_card"), Qt::FindDirectChildrenOnly);
            ASSERT_FALSE(cards.isEmpty());
            EXPECT_GE(cards.back()->geometry().bottom(),
                      options.cardsArea().viewport()->height() - 2);
            continue;
        }
        test::saveScreenshot(QStringLiteral("recbar-options-scrolled-1280x720"));
        scroll.setValue(scroll.minimum());
        QSlider& slider = options.cursorSizeSlider();
        const int sizeBefore = slider.value();
        test::spinEventLoop(50);
        test::movePointer(centreOf(slider));
        test::xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"),
                       QStringLiteral("5")}); // the wheel, down
        EXPECT_TRUE(test::waitFor([&] { return scroll.value() > scroll.minimum(); }));
        EXPECT_EQ(slider.value(), sizeBefore);
    }
}

TEST_F(RecordingBarTest, TheCameraBubbleShowsTheGeneratedCameraWhileNotRecording)
{
    model->preferences().setCapturePreference(&CapturePreferences::selectedCameraDisplayName,
                                              QStringLiteral("Generated Camera"));
    model->preferences().setCapturePreference(&CapturePreferences::includeCamera, true);
    showBar();
    CameraBubbleWidget* bubble = panel->bubble();
    ASSERT_TRUE(test::waitFor([&] { return bubble->isVisible() && bubble->paintedFrames() > 5; }))
        << bubble->paintedFrames();
    EXPECT_EQ(bubble->title(), "Generated Camera");
    EXPECT_FALSE(panel->cameraPreview().statusText());
    EXPECT_EQ(bubble->geometry().right() + 1, screen().width() - int(kCameraTrailingInset));
    EXPECT_EQ(bubble->geometry().bottom() + 1 + 4, panel->bar()->geometry().top());
    test::saveScreenshot(QStringLiteral("recbar-camera-bubble"));

    flows.capture.setRecordingFlag(&RecordingState::isRecording, true);
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_FALSE(panel->cameraPreview().isActive());
}

TEST_F(RecordingBarTest, TheBubbleSaysWhenNoCameraOpens)
{
    panel->setCameraSource(std::make_shared<CameraSource>(
        [] { return std::vector<CaptureDevice>{}; }, generatedCameraOpener()));
    model->preferences().setCapturePreference(&CapturePreferences::includeCamera, true);
    showBar();
    ASSERT_TRUE(test::waitFor([&] { return panel->cameraPreview().statusText().has_value(); }));
    EXPECT_EQ(*panel->cameraPreview().statusText(), "Camera unavailable");
    EXPECT_EQ(panel->bubble()->title(), "Camera");
    test::spinEventLoop(100);
    test::saveScreenshot(QStringLiteral("recbar-camera-unavailable"));
}

TEST_F(RecordingBarTest, BarAndBubbleStayOnEveryWorkspace)
{
    model->preferences().setCapturePreference(&CapturePreferences::includeCamera, true);
    RecordingBarWidget& bar = showBar();
    CameraBubbleWidget& bubble = *panel->bubble();
    ASSERT_TRUE(test::waitFor([&] { return bubble.isVisible(); }));
    // Without a window manager the hints are all there is to see; they are given again on
    // every showing, since a window manager drops them when a window is withdrawn.
    for (int showing = 0; showing < 2; ++showing) {
        for (const QWidget* window :
             {static_cast<QWidget*>(&bar), static_cast<QWidget*>(&bubble)}) {
            const QString hints = workspaceHints(*window);
            EXPECT_TRUE(hints.contains(QStringLiteral("_NET_WM_DESKTOP(CARDINAL) = 4294967295")))
                << hints.toStdString();
            EXPECT_TRUE(hints.contains(QStringLiteral("_NET_WM_STATE_STICKY")))
                << hints.toStdString();
        }
        panel->hide();
        panel->show();
    }
    panel->hide();

    // Under a window manager: on another workspace an ordinary window is gone, bar and bubble
    // are not, also after the bar was hidden and shown again there.
    test::WindowManager manager;
    ASSERT_TRUE(manager.manages()) << "openbox could not be started";
    QWidget ordinary;
    ordinary.setGeometry(100, 100, 200, 150);
    ordinary.show();
    // The window manager works at all: it maps a plain window (on a loaded machine openbox
    // has been seen not to, once in many runs).
    if (!test::waitFor([&] { return isViewable(ordinary); }, 20000))
        GTEST_SKIP() << "openbox did not map a plain window";
    panel->show();
    ASSERT_TRUE(test::waitFor([&] { return isViewable(bar) && isViewable(bubble); }, 20000));
    for (const char* workspace : {"1", "2"}) {
        test::xdotool({QStringLiteral("set_desktop"), QString::fromLatin1(workspace)});
        ASSERT_TRUE(test::waitFor(
            [&] {
                return run(QStringLiteral("xdotool"), {QStringLiteral("get_desktop")}).trimmed() ==
                           QLatin1String(workspace) &&
                       !isViewable(ordinary);
            },
            20000))
            << workspace;
        // The window manager may take the bar's all-workspaces hint of its last showing a
        // moment after the switch (seen on a loaded machine): it then maps it here.
        EXPECT_TRUE(test::waitFor([&] { return isViewable(bar) && isViewable(bubble); }, 20000))
            << placementReport(bar, bubble);
        panel->hide();
        ASSERT_TRUE(test::waitFor([&] { return !isViewable(bar); }, 20000));
        panel->show();
        EXPECT_TRUE(test::waitFor([&] { return isViewable(bar) && isViewable(bubble); }, 20000))
            << placementReport(bar, bubble);
    }
    test::xdotool({QStringLiteral("set_desktop"), QStringLiteral("0")});
    ASSERT_TRUE(test::waitFor([&] { return isViewable(ordinary); }, 20000));
    EXPECT_TRUE(test::waitFor([&] { return isViewable(bar) && isViewable(bubble); }, 20000));

    // A window manager that takes in the hiding only after the bar is shown again (a busy
    // one) drops the hints written for the new showing; the bar still stays on every
    // workspace.
    manager.suspend();
    panel->hide();
    ASSERT_TRUE(test::waitFor([&] { return !isViewable(bar); }, 20000));
    panel->show();
    test::spinEventLoop(100);
    manager.resume();
    ASSERT_TRUE(test::waitFor([&] { return isViewable(bar) && isViewable(bubble); }, 20000));
    test::xdotool({QStringLiteral("set_desktop"), QStringLiteral("1")});
    ASSERT_TRUE(test::waitFor([&] { return !isViewable(ordinary); }, 20000));
    EXPECT_TRUE(test::waitFor([&] { return isViewable(bar) && isViewable(bubble); }, 20000));

    // A window manager marks a window iconic while it lies on another workspace (a busy one
    // kept the bar on one workspace for a moment), and the toolkit then holds it minimized:
    // the next showing still brings the bar back.
    test::xdotool({QStringLiteral("windowminimize"), QString::number(bar.winId())});
    ASSERT_TRUE(test::waitFor([&] { return bar.isMinimized(); }, 20000))
        << placementReport(bar, bubble);
    panel->hide();
    ASSERT_TRUE(test::waitFor([&] { return !isViewable(bubble); }, 20000));
    panel->show();
    EXPECT_TRUE(test::waitFor([&] { return isViewable(bar) && isViewable(bubble); }, 20000))
        << placementReport(bar, bubble);
    EXPECT_FALSE(bar.isMinimized());
}

} // namespace
} // namespace frambolt
