// The application's alerts as the main window presents them, under a real window manager
// (openbox gives the windows real frames and stacking).
#include "app/windows/main_window/main_window.h"

#include "app/support/alert_test_support.h"
#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/windows/shell/application_shell.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"

#include "support/event_loop_waits.h"
#include "support/temp_home.h"
#include "support/window_manager.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

FramboltAlert alert(const QString& title, const QString& message)
{
    return FramboltAlert::make(title, message);
}

std::string rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// Saves the whole screen, frames included, when FRAMBOLT_SCREENSHOT_DIR names a folder.
void screenScreenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    test::spinEventLoop(200);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name + ".png"));
}

class AlertPresenterTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(manager.manages());
        app = std::make_unique<test::ModelAndFlows>(
            test::modelOptions(std::make_shared<MemorySecretStore>()));
        model = &app->model();
        window =
            std::make_unique<MainWindow>(mainWindowParts(app->model(), *app), nullptr, nullptr);
    }
    void TearDown() override
    {
        window.reset();
        app.reset();
    }
    QDialog* waitForAlert()
    {
        QDialog* shown = nullptr;
        test::waitFor([&] { return (shown = test::shownDialog()) != nullptr; });
        return shown;
    }

    test::WindowManager manager;
    std::unique_ptr<test::ModelAndFlows> app;
    AppModel* model = nullptr;
    std::unique_ptr<MainWindow> window;
};

// Alerts published together, or while one is up, are all shown, one after the other.
TEST_F(AlertPresenterTest, EveryAlertIsShownInTurn)
{
    test::AlertAnswerer answerer;
    answerer.onShown = [&](const QString& text) {
        if (text.startsWith("Import Failed"))
            model->setActiveAlert(alert("Recording Failed", "The screen could not be read."));
    };
    model->setActiveAlert(alert("Cannot Open File", "voice.m4a is not a Frambolt project."));
    model->setActiveAlert(alert("Import Failed", "The disk is full."));
    test::waitFor([&] { return answerer.shown.size() == 3; });
    EXPECT_EQ(answerer.shown.join('\n').toStdString(),
              "Cannot Open File: voice.m4a is not a Frambolt project.\n"
              "Import Failed: The disk is full.\n"
              "Recording Failed: The screen could not be read.");
    test::settle();
    EXPECT_EQ(answerer.shown.size(), 3);
    EXPECT_FALSE(model->activeAlert());
}

// An alert published while a file panel is open shows over it, where the user looks, and
// takes the input; the panel is back once the alert is answered.
TEST_F(AlertPresenterTest, AnAlertShowsOverTheDialogThatIsOpen)
{
    QFileDialog panel(nullptr, QStringLiteral("Open File"));
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setWindowModality(Qt::ApplicationModal);
    panel.show();
    ASSERT_TRUE(test::waitFor(
        [&] { return QGuiApplication::focusWindow() == panel.windowHandle(); }, 15000));

    model->setActiveAlert(alert("Cannot Open File", "notes.txt is not a Frambolt project."));
    QDialog* shown = waitForAlert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(test::shownText(*shown), "Cannot Open File: notes.txt is not a Frambolt project.");
    EXPECT_TRUE(
        test::waitFor([&] { return QGuiApplication::focusWindow() == shown->windowHandle(); }));
    // On screen and over the panel, once the window manager has placed it and said so (the
    // frames arrive after the focus on a busy machine). The windows' own areas are compared:
    // Qt reads a frame off the window manager's frame window, which openbox makes 1x1 and sizes
    // a moment later, and reads it again only when the window moves or resizes. On a busy
    // machine the panel's frame was read in between and stayed 1x1 at the frame's corner.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(test::waitFor([&] {
        return screen.contains(shown->geometry()) && shown->geometry().intersects(panel.geometry());
    })) << "alert at "
        << rectText(shown->geometry()) << " (frame " << rectText(shown->frameGeometry())
        << "), panel at " << rectText(panel.geometry()) << " (frame "
        << rectText(panel.frameGeometry()) << ")";
    EXPECT_EQ(QApplication::topLevelAt(shown->geometry().center()), shown);
    screenScreenshot("alert-over-open-panel");

    test::answer(*shown);
    EXPECT_TRUE(test::waitFor(
        [&] { return QGuiApplication::focusWindow() == panel.windowHandle(); }, 15000));
    EXPECT_FALSE(model->activeAlert());
}

// Each alert is as large as its text needs, title bar included, and dark like the app.
TEST_F(AlertPresenterTest, AnAlertFitsItsTitleAndMessageInTheDarkStyle)
{
    struct Case {
        QString title;
        QString message;
    };
    const std::vector<Case> cases{
        {"Cancelled", "The recording was cancelled."},
        {"Open Project Failed", "Frambolt could not open broken.zel: Invalid .zel file."},
        {"Recording Finalization Failed",
         "Frambolt could not write /home/ada/Videos/Frambolt/Captures/"
         "recording-2026-12-14-at-10-00-00-am.mov: No space left on device. The recording "
         "stopped; the part written so far was kept."},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        model->setActiveAlert(alert(c.title, c.message));
        QDialog* shown = waitForAlert();
        ASSERT_NE(shown, nullptr);
        test::spinEventLoop(100); // the frame arrives
        EXPECT_EQ(shown->windowTitle(), c.title);
        EXPECT_EQ(test::shownText(*shown), c.title + ": " + c.message);
        EXPECT_TRUE(screen.contains(shown->frameGeometry()));

        // The title bar holds the title beside the frame's buttons (openbox's take < 120).
        QFont titleFont = shown->font();
        titleFont.setBold(true);
        EXPECT_GE(shown->width(), QFontMetrics(titleFont).horizontalAdvance(c.title) + 120);
        // No text is cut: each label has the room its text needs at its width.
        for (const QLabel* label : shown->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                                 : label->sizeHint().height();
            EXPECT_LE(needed, label->height()) << label->text().toStdString();
            if (!label->wordWrap()) {
                EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
            }
        }
        // Dark like the rest of the app: the window's mean brightness is low.
        const QImage picture = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
        double sum = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                sum += qGray(picture.pixel(x, y));
        EXPECT_LT(sum / (double(picture.width()) * picture.height()), 70.0);
        screenScreenshot("alert-" + c.title.toLower().replace(' ', '-'));
        test::answer(*shown);
        ASSERT_TRUE(test::waitFor([] { return test::shownDialog() == nullptr; }));
    }
}

// The model taking its alert back takes it down unanswered.
TEST_F(AlertPresenterTest, AnAlertTheModelClearsIsTakenDown)
{
    model->setActiveAlert(alert("No Project Open", "Open a Frambolt project first."));
    ASSERT_NE(waitForAlert(), nullptr);
    model->setActiveAlert(std::nullopt);
    EXPECT_TRUE(test::waitFor([] { return test::shownDialog() == nullptr; }));
    // Published and taken back before it showed: never shown.
    model->setActiveAlert(alert("No Project Open", "Open a Frambolt project first."));
    model->setActiveAlert(std::nullopt);
    test::settle();
    EXPECT_EQ(test::shownDialog(), nullptr);
}

} // namespace
} // namespace frambolt
