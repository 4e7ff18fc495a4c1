// The application's alerts as the main window presents them, under a real window manager
// (openbox gives the windows real frames and stacking).
#include "app/windows/main_window/main_window.h"

#include "app/support/alert_test_support.h"
#include "app/support/capture_ui_test_support.h"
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
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>

#include <functional>
#include <optional>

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

    // The alert on screen once it has the keyboard, as it must for the keys a user types.
    QDialog* waitForFocusedAlert()
    {
        QDialog* shown = waitForAlert();
        if (!shown ||
            !test::waitFor([&] { return QGuiApplication::focusWindow() == shown->windowHandle(); }))
            return nullptr;
        return shown;
    }
    int relaunches() const
    {
        return int(model->appLog().logs().filter(QStringLiteral("Relaunching Frambolt")).size());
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

// Named, not anonymous: the unity build compiles this file with other app tests.
namespace {

// xdotool with these arguments, while the application goes on taking events as a user's
// application does (a key pressed is handled before it is released); whether it ran to its
// end.
bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return test::waitFor([&] { return process.state() == QProcess::NotRunning; }) &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// What `program arguments` prints, for a program that answers at once.
QString outputOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A button's text as it shows: "&&" shows as "&", and a lone "&" marks the next letter as the
// one to type with Alt.
QString shownText(const QPushButton& button)
{
    return QString(button.text())
        .replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
}

// The centre of the close button the window manager puts at the right end of the window's
// title bar (openbox's title layout ends with it), or nothing before the frame is drawn. The
// frame's sizes are the window manager's own (_NET_FRAME_EXTENTS: left, right, top, bottom).
std::optional<QPoint> closeButtonOf(const QWidget& window)
{
    const QRegularExpressionMatch extents =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
            .match(outputOf(QStringLiteral("xprop"),
                            {QStringLiteral("-id"), QString::number(window.winId()),
                             QStringLiteral("_NET_FRAME_EXTENTS")}));
    if (!extents.hasMatch() || extents.captured(3).toInt() == 0)
        return std::nullopt;
    const int right = extents.captured(2).toInt();
    const int top = extents.captured(3).toInt();
    // The button is about as wide as the title bar is high.
    const QRect area = window.geometry();
    return QPoint(area.right() + right - top / 2, area.top() - top / 2);
}

// The buttons of each kind, as they read on screen, the default one last.
TEST_F(AlertPresenterTest, EachKindOfAlertShowsItsButtons)
{
    const std::vector<std::pair<FramboltAlert::Kind, QStringList>> kinds{
        {FramboltAlert::Kind::info, {"OK"}},
        {FramboltAlert::Kind::relaunch, {"Later", "Quit & Reopen"}},
    };
    for (const auto& [kind, expected] : kinds) {
        SCOPED_TRACE(expected.join(", ").toStdString());
        model->setActiveAlert(FramboltAlert::make("Permissions Updated", "Reopen.", kind));
        QDialog* shown = waitForAlert();
        ASSERT_NE(shown, nullptr);
        QStringList texts;
        for (const QPushButton* button : shown->findChildren<QPushButton*>())
            texts << shownText(*button) + (button->isDefault() ? " (default)" : "");
        QStringList wanted = expected;
        wanted.back() += " (default)";
        EXPECT_EQ(texts.join(", ").toStdString(), wanted.join(", ").toStdString());
        shown->reject();
        ASSERT_TRUE(test::waitFor([] { return test::shownDialog() == nullptr; }));
    }
}

// However the user closes an alert, it is answered (a relaunch only by "Quit & Reopen", or
// Return, its default), and the alert that waited for it shows and stays until it is answered
// in turn: here by Return typed on the keyboard. Keys come as a user's do, from the X server to
// the focused window, or sent to the alert's own window; the buttons are clicked; the window
// manager closes the window with its frame's button and with Alt+F4.
TEST_F(AlertPresenterTest, EveryWayOfClosingAnAlertAnswersItAndTheNextOneShows)
{
    using Kind = FramboltAlert::Kind;
    const auto clickButton = [](const QString& text) {
        return [text](QDialog& shown) {
            for (QPushButton* button : shown.findChildren<QPushButton*>())
                if (shownText(*button) == text)
                    return test::clickAt(test::centreOf(*button));
            ADD_FAILURE() << "no button shows " << text.toStdString();
        };
    };
    const auto type = [](const QString& keys) {
        return [keys](QDialog&) { EXPECT_TRUE(xdotool({QStringLiteral("key"), keys})); };
    };
    // xdotool sends the release to the window too, which fails when the window is gone.
    const auto sendToItsWindow = [](const QString& keys) {
        return [keys](QDialog& shown) {
            EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--window"),
                                 QString::number(shown.winId()), keys}));
        };
    };
    // The alert that waits must not take the key's repeats for presses of its own.
    const auto holdReturn = [](QDialog&) {
        EXPECT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("Return")}));
        test::spinEventLoop(1500);
        EXPECT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("Return")}));
    };
    const auto closeWithTheFrame = [](QDialog& shown) {
        std::optional<QPoint> button;
        ASSERT_TRUE(test::waitFor([&] { return (button = closeButtonOf(shown)).has_value(); }));
        EXPECT_TRUE(
            xdotool({QStringLiteral("mousemove"), QString::number(button->x()),
                     QString::number(button->y()), QStringLiteral("click"), QStringLiteral("1")}));
    };
    struct Way {
        const char* name;
        Kind kind;
        std::function<void(QDialog&)> close;
        bool relaunches;
    };
    const std::vector<Way> ways{
        {"OK clicked", Kind::info, clickButton("OK"), false},
        {"Quit & Reopen clicked", Kind::relaunch, clickButton("Quit & Reopen"), true},
        {"Later clicked", Kind::relaunch, clickButton("Later"), false},
        {"Return typed", Kind::info, type("Return"), false},
        {"Return typed to a relaunch", Kind::relaunch, type("Return"), true},
        {"Return held past its repeat", Kind::info, holdReturn, false},
        {"Return sent to its window", Kind::info, sendToItsWindow("Return"), false},
        {"Return sent to a relaunch's window", Kind::relaunch, sendToItsWindow("Return"), true},
        {"Escape typed", Kind::info, type("Escape"), false},
        {"Escape typed to a relaunch", Kind::relaunch, type("Escape"), false},
        {"Escape sent to its window", Kind::info, sendToItsWindow("Escape"), false},
        {"the frame's close button", Kind::info, closeWithTheFrame, false},
        {"a relaunch's frame's close button", Kind::relaunch, closeWithTheFrame, false},
        {"Alt+F4", Kind::info, type("alt+F4"), false},
        {"Alt+F4 to a relaunch", Kind::relaunch, type("alt+F4"), false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const int relaunchesBefore = relaunches();
        model->setActiveAlert(
            FramboltAlert::make("Permissions Updated", "Reopen to use them.", way.kind));
        QPointer<QDialog> first = waitForFocusedAlert();
        ASSERT_NE(first, nullptr) << "the alert never had the keyboard";
        // The next one comes while the first is up, and waits for it.
        const FramboltAlert next =
            alert("Cannot Open File", "notes.txt is not a Frambolt project.");
        model->setActiveAlert(next);
        way.close(*first);
        EXPECT_TRUE(test::waitFor([&] { return !first || !first->isVisible(); }))
            << "still up after " << way.name;
        EXPECT_EQ(relaunches() - relaunchesBefore, way.relaunches ? 1 : 0);

        QDialog* second = waitForFocusedAlert();
        EXPECT_NE(second, nullptr) << "the next alert never showed with the keyboard";
        if (second) {
            EXPECT_EQ(test::shownText(*second).toStdString(),
                      (next.title + ": " + next.message).toStdString());
            // Up for longer than a key held down takes to repeat (660 ms on the X server).
            test::spinEventLoop(1000);
            EXPECT_EQ(test::shownDialog(), second) << "the next alert went by itself";
            EXPECT_TRUE(model->activeAlert() == next) << "the next alert was answered unseen";
        }
        if (second && test::shownDialog() == second) {
            EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
            EXPECT_TRUE(test::waitFor([] { return test::shownDialog() == nullptr; }))
                << "Return did not answer the next alert";
        }
        // A key left down by a failed case must not answer the next case's alerts.
        xdotool({QStringLiteral("keyup"), QStringLiteral("Return"), QStringLiteral("Escape"),
                 QStringLiteral("F4"), QStringLiteral("alt")});
        while (QDialog* left = test::shownDialog()) {
            left->reject();
            test::waitFor([&] { return test::shownDialog() != left; });
        }
        EXPECT_FALSE(model->activeAlert());
    }
}

// A key that went down before the alert showed answers nothing when it comes up on the alert
// (the Return that published it, typed in another window): the alert stays for the user to
// read.
TEST_F(AlertPresenterTest, AKeyPressedBeforeAnAlertShowedDoesNotAnswerIt)
{
    for (const QString& key : {QStringLiteral("Return"), QStringLiteral("Escape")}) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(xdotool({QStringLiteral("keydown"), key}));
        model->setActiveAlert(alert("Export Failed", "The disk is full."));
        QDialog* shown = waitForFocusedAlert();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(xdotool({QStringLiteral("keyup"), key}));
        test::settle();
        EXPECT_EQ(test::shownDialog(), shown);
        EXPECT_TRUE(model->activeAlert());
        ASSERT_TRUE(xdotool({QStringLiteral("key"), key}));
        EXPECT_TRUE(test::waitFor([] { return test::shownDialog() == nullptr; }));
        EXPECT_FALSE(model->activeAlert());
    }
}

} // namespace
} // namespace frambolt
