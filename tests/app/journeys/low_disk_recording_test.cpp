// A recording started with little room on the disk of the captures folder, end to end: the
// in-process application on the test's X server with its real recorder, picker and dialogs,
// xdotool input, and the captures folder on a real small disk (a tmpfs, mounted here as root).
// The start asks first; "Cancel" records nothing, "Record Anyway" records until the disk is
// full, and the full disk's message is then the window in front under openbox.
#include "app/windows/shell/application_shell.h"
#include "app/windows/capture/region_selection_view.h"
#include "app/windows/capture/selection_action_button.h"
#include "app/flows/recording/recording_orchestrator.h"
#include "app/support/alert_test_support.h"
#include "app/support/app_model_test_support.h"
#include "app/support/capture_ui_test_support.h"
#include "app/support/recording_test_support.h"

#include "capture/geometry/screen_geometry.h"
#include "capture/recording/recording_disk_space.h"
#include "project/file_system.h"
#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/small_disk.h"
#include "support/temp_home.h"
#include "support/window_manager.h"

#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::centreOf;
using test::visibleTopLevel;

// A screen-filling window of changing squares: a picture that fills a small disk in seconds.
class ChangingWindow final : public QWidget {
public:
    ChangingWindow()
    {
        setWindowTitle(QStringLiteral("Changing"));
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { update(); });
        m_timer.start(33);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        auto* random = QRandomGenerator::global();
        for (int i = 0; i < 300; ++i)
            painter.fillRect(QRect(int(random->bounded(std::max(width() - 40, 1))),
                                   int(random->bounded(std::max(height() - 40, 1))), 40, 40),
                             QColor::fromRgb(random->generate()));
    }

private:
    QTimer m_timer;
};

// Presses the button `press` on the "Low Disk Space" question once it shows (its modal loop
// runs inside the start), or the Escape key when `press` is "Escape", and keeps what it asked.
class LowDiskAnswer {
public:
    explicit LowDiskAnswer(QString press) : m_press(std::move(press))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(test::shownDialog());
            if (!box)
                return;
            if (asked.isEmpty()) {
                asked = box->text();
                informative = box->informativeText();
                for (QAbstractButton* button : box->buttons())
                    buttons << button->text().remove('&');
            }
            // Pressed again on every tick the question is still up: on a busy machine the first
            // click can come before the window manager has mapped the box.
            if (m_press == QLatin1String("Escape")) {
                // The key, as a user presses it, to the question once it has the keyboard; a
                // question that lets it pass for a second is answered for it, and said.
                if (box->isActiveWindow() && ++m_escapes <= 50)
                    return test::pressKeys(QStringLiteral("Escape"));
                if (m_escapes > 50) {
                    escapeIgnored = true;
                    box->reject();
                }
                return;
            }
            for (QAbstractButton* button : box->buttons())
                if (button->text().remove('&') == m_press)
                    return test::clickAt(centreOf(*button));
            box->reject();
        });
        m_timer.start(20);
    }

    QString asked;
    QString informative;
    QStringList buttons;
    bool escapeIgnored = false;

private:
    QString m_press;
    int m_escapes = 0;
    QTimer m_timer;
};

class LowDiskRecordingTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        captures = FileSystem::framboltOutputDirectory()->toLocalFile();
        disk = std::make_unique<test::SmallDisk>(captures, 16, 8 * 1024 * 1024);
        if (!disk->mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here (" << disk->why().toStdString()
                         << "); run as root to test a small disk";
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<AuthStateSource>(
            [] { return std::make_unique<SilentAuthStateSource>(); });
        shell = std::make_unique<ApplicationShell>(std::move(options));
        test::signInForShortRecordings(shell->model());
        shell->start();
        picture.show();
        ASSERT_TRUE(test::waitFor([&] { return picture.isVisible(); }));
    }
    void TearDown() override
    {
        shell.reset();
        disk.reset();
    }

    AppModel& model() { return shell->model(); }
    AppFlows& flows() { return shell->flows(); }
    const RecordingState& recording() { return flows().captureFlow().recordingState(); }
    std::string logText() const { return shell->model().appLog().logs().join('\n').toStdString(); }
    bool logged(const QString& start) const
    {
        for (const QString& line : shell->model().appLog().logs())
            if (line.mid(11).startsWith(start))
                return true;
        return false;
    }
    // What lies in the captures folder besides the filler.
    QStringList capturedFiles() const
    {
        QStringList files = QDir(captures).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(QStringLiteral("filler.bin"));
        return files;
    }
    // Picks an area with Ctrl+Shift+2 and presses RECORD.
    void startAnAreaRecording()
    {
        test::pressKeys(QStringLiteral("ctrl+shift+2"));
        RegionSelectionView* picker = nullptr;
        ASSERT_TRUE(test::waitFor([&] {
            picker = visibleTopLevel<RegionSelectionView>();
            return picker && picker->holdsKeyboard();
        })) << logText();
        test::dragPointer({260, 260}, {780, 620});
        ASSERT_TRUE(test::waitFor([&] { return !picker->recordButton().isHidden(); }));
        test::spinEventLoop(100);
        test::clickAt(centreOf(picker->recordButton()));
    }

    QString captures;
    std::unique_ptr<test::SmallDisk> disk;
    std::unique_ptr<ApplicationShell> shell;
    ChangingWindow picture;
};

TEST_F(LowDiskRecordingTest, CancellingTheQuestionRecordsNothing)
{
    LowDiskAnswer answer(QStringLiteral("Cancel"));
    startAnAreaRecording();
    ASSERT_TRUE(test::waitFor(
        [&] { return logged(QStringLiteral("Recording start cancelled: low disk space")); }, 15000))
        << logText();
    EXPECT_EQ(answer.asked, QStringLiteral("Low Disk Space"));
    EXPECT_TRUE(
        answer.informative.startsWith(QStringLiteral("The disk holding %1 has ").arg(captures)))
        << answer.informative.toStdString();
    EXPECT_EQ(answer.buttons, (QStringList{"Record Anyway", "Cancel"}));
    // Five minutes of the area picked (the drag's 360 high at the picker's stored 4:3 ratio:
    // 480 × 360), not of the resolution's box on a 4K display.
    const CapturePreferences& settings = model().preferences().capturePreferences();
    const auto fiveMinutes = [&](QSize size) {
        return QLocale::system().formattedDataSize(estimatedRecordingBytes(
            size, rawValue(settings.frameRate), settings.recordingQuality,
            int(settings.includeMicrophone) + int(settings.includeSystemAudio), 5 * 60));
    };
    EXPECT_TRUE(answer.informative.contains("(" + fiveMinutes(QSize(480, 360)) + ")"))
        << answer.informative.toStdString();
    EXPECT_FALSE(answer.informative.contains(
        fiveMinutes(recordingSize(QSizeF(3840, 2160), settings.recordingResolution))));
    ASSERT_TRUE(test::waitFor([&] { return !recording().isPreparingRecordingStart; }, 10000));
    // Nothing more comes of the start: no recording, no file.
    test::spinEventLoop(1500);
    EXPECT_FALSE(recording().isRecording) << logText();
    EXPECT_TRUE(capturedFiles().isEmpty()) << capturedFiles().join(' ').toStdString();
    EXPECT_EQ(test::shownDialog(), nullptr) << "a message followed the cancelled start";
}

// Escape answers the question as Cancel does, under the window manager a user has.
TEST_F(LowDiskRecordingTest, EscapeAnswersTheQuestionAsCancel)
{
    test::WindowManager manager;
    ASSERT_TRUE(manager.manages()) << "openbox could not be started";
    LowDiskAnswer answer(QStringLiteral("Escape"));
    startAnAreaRecording();
    ASSERT_TRUE(test::waitFor(
        [&] { return logged(QStringLiteral("Recording start cancelled: low disk space")); }, 15000))
        << logText();
    EXPECT_EQ(answer.asked, QStringLiteral("Low Disk Space"));
    EXPECT_FALSE(answer.escapeIgnored) << "Escape did not answer the question";
    ASSERT_TRUE(test::waitFor([&] { return !recording().isPreparingRecordingStart; }, 10000));
    test::spinEventLoop(1500);
    EXPECT_FALSE(recording().isRecording) << logText();
    EXPECT_TRUE(capturedFiles().isEmpty()) << capturedFiles().join(' ').toStdString();
    EXPECT_EQ(test::shownDialog(), nullptr) << "the question stayed up";
}

TEST_F(LowDiskRecordingTest, RecordingAnywayRecordsUntilTheDiskIsFullThenSaysSoInFront)
{
    test::WindowManager manager;
    ASSERT_TRUE(manager.manages()) << "openbox could not be started";
    const auto activeWindow = [] {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
        xdotool.waitForFinished(5000);
        return WId(QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed().toULongLong());
    };
    disk->fillUp(512 * 1024);
    LowDiskAnswer answer(QStringLiteral("Record Anyway"));
    startAnAreaRecording();
    ASSERT_TRUE(test::waitFor([&] { return recording().isRecording; }, 20000)) << logText();
    EXPECT_EQ(answer.asked, QStringLiteral("Low Disk Space"));
    EXPECT_TRUE(logged(QStringLiteral("Recording anyway with low disk space"))) << logText();

    // The disk fills; the recording stops, the windows come back, and the message shows.
    const QString title = QStringLiteral("Recording stopped: the disk holding %1 is full")
                              .arg(QDir::cleanPath(captures));
    QDialog* message = nullptr;
    ASSERT_TRUE(test::waitFor(
        [&] {
            message = test::shownDialog();
            return message && test::shownText(*message).startsWith(title);
        },
        90000))
        << logText();
    EXPECT_FALSE(recording().isRecording);
    EXPECT_FALSE(recording().isStoppingRecording) << "said before the stop had ended";
    // In front under the window manager, and still there once the stop's windows settle.
    EXPECT_TRUE(test::waitFor([&] { return activeWindow() == message->winId(); }, 10000))
        << "the window in front is " << activeWindow() << ", the message " << message->winId();
    test::spinEventLoop(1000);
    ASSERT_EQ(test::shownDialog(), message);
    EXPECT_EQ(activeWindow(), message->winId());
    test::answer(*message);

    // What was written is a take that opens.
    const QStringList files = capturedFiles();
    const QStringList takes = files.filter(QRegularExpression(QStringLiteral("\\.(mp4|mov)$")));
    ASSERT_EQ(takes.size(), 1) << files.join(' ').toStdString() << logText();
    const QJsonObject probe = test::probeWithFfprobe(QDir(captures).filePath(takes.front()));
    EXPECT_GT(test::ffprobeStream(probe, "video").value("duration").toString().toDouble(), 1.0)
        << files.join(' ').toStdString();
    // The stop saved the whole trace on the full disk, into the room kept for it, which is
    // gone with the stop.
    EXPECT_TRUE(logged(QStringLiteral("Saved mouse trace -> "))) << logText();
    EXPECT_FALSE(logged(QStringLiteral("Saving mouse trace failed"))) << logText();
    EXPECT_TRUE(files.filter(QStringLiteral("trace-reserve")).isEmpty())
        << files.join(' ').toStdString();
}

} // namespace
} // namespace frambolt
