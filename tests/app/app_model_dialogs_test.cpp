/*
 * Drives the model's modal dialogs as a user would and checks both what they show and what the
 * blocking call returns. Each dialog call holds up the test until it is answered, so the answer is
 * queued beforehand on a timer that fires inside the dialog's own event loop. The folder test
 * opens no dialog and instead catches the URL handed to the desktop.
 */
#include "app/app_model.h"
#include "app_model_test_support.h"

#include "support/temp_home.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace frambolt {
namespace {

using test::modelOptions;

// Runs `inspect` on the next modal dialog once it shows, then presses its button `press`.
void answerNextModal(std::function<void(QWidget*)> inspect, QString press)
{
    // Has to be queued before the call that opens the dialog, because that call does not return
    // until a button is pressed. Whatever `inspect` captures by reference must still be alive when
    // the timer fires.
    QTimer::singleShot(100, [inspect, press] {
        QWidget* modal = QApplication::activeModalWidget();
        // The dialog is not up yet, so the same answer is queued for another 100 ms.
        if (!modal) {
            answerNextModal(inspect, press);
            return;
        }
        inspect(modal);
        for (auto* button : modal->findChildren<QPushButton*>()) {
            // Button labels can hold an ampersand that marks the keyboard shortcut. It is removed
            // from a copy of the text, so the button itself is unchanged.
            if (button->text().remove('&') == press) {
                button->click();
                return;
            }
        }
        // Rejecting the dialog after recording the failure lets the blocked call return, so a
        // renamed button fails the test instead of hanging it.
        ADD_FAILURE() << "no button " << press.toStdString();
        static_cast<QDialog*>(modal)->reject();
    });
}

// Counts in the order findChildren returns the buttons, which the tests take to be the order of
// the sources. Gives −1 when nothing is checked.
int checkedRow(QWidget* dialog)
{
    const auto rows = dialog->findChildren<QRadioButton*>();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i]->isChecked())
            return i;
    return -1;
}

class ModelDialogsTest : public test::TempHomeTest {
protected:
    std::unique_ptr<AppModel> model =
        std::make_unique<AppModel>(modelOptions(std::make_shared<MemorySecretStore>()));
    const std::vector<MediaSourceOption> cameras = {
        {"cam-a", "Built-in"}, {"cam-b", "USB"}, {"cam-c", "Capture card"}};
};

TEST_F(ModelDialogsTest, SourcePickerStartsOnTheSelectedDevice)
{
    // Starts at −1, which is no row, so the check also fails if the dialog was never inspected.
    int shownRow = -1;
    answerNextModal([&](QWidget* d) { shownRow = checkedRow(d); }, "Cancel");
    EXPECT_FALSE(model->presentSourcePicker("Select Camera", "Pick one.", cameras, "cam-c"));
    EXPECT_EQ(shownRow, 2);

    // The row is read before the click: 0 is where the dialog started, and cameras[1] is what the
    // click chose.
    answerNextModal([&](QWidget* d) {
        shownRow = checkedRow(d);
        d->findChildren<QRadioButton*>()[1]->click();
    }, "Enable");
    EXPECT_EQ(model->presentSourcePicker("Select Camera", "Pick one.", cameras, "unknown"),
              cameras[1]);
    EXPECT_EQ(shownRow, 0) << "an unknown id starts on the first row";

    // Nothing to choose from: no dialog at all.
    EXPECT_FALSE(model->presentSourcePicker("Select Camera", "Pick one.", {}, std::nullopt));
}

TEST_F(ModelDialogsTest, ALongSourceListScrolls)
{
    std::vector<MediaSourceOption> many;
    for (int i = 0; i < 30; ++i)
        many.push_back({QString::number(i), QStringLiteral("Device %1").arg(i)});
    bool scrolls = false;
    int shownRow = -1;
    answerNextModal([&](QWidget* d) {
        auto* scroll = d->findChild<QScrollArea*>();
        // A missing scroll area gives false here, so the test fails on the expectation below
        // instead of dereferencing null.
        scrolls = scroll && scroll->size() == QSize(320, 220);
        shownRow = checkedRow(d);
    }, "Enable");
    EXPECT_EQ(model->presentSourcePicker("Select Microphone", "", many, "17"), many[17]);
    EXPECT_TRUE(scrolls);
    EXPECT_EQ(shownRow, 17);
}

TEST_F(ModelDialogsTest, InstallConfirmation)
{
    const FramboltAppRelease release{"r1", "1.4.0", 27};
    QString text, informative;
    answerNextModal([&](QWidget* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        // A failed assertion leaves only this lambda. The button is still pressed afterwards, so
        // the dialog closes and the text checks then fail on empty strings.
        ASSERT_NE(box, nullptr);
        text = box->text();
        informative = box->informativeText();
    }, "Install Update");
    EXPECT_TRUE(model->confirmInstallUpdate(release));
    EXPECT_EQ(text, "Install Frambolt v1.4.0 (27)?");
    EXPECT_EQ(informative, "Frambolt will quit, replace its installed files, and relaunch. Make "
                           "sure any work in open editors is saved first.");

    answerNextModal([](QWidget*) {}, "Cancel");
    EXPECT_FALSE(model->confirmInstallUpdate(release));
}

// Receives the URLs the application asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // The desktop services call this slot by its name, so the class needs Q_OBJECT and the moc
    // include at the end of the file.
    void open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(ModelDialogsTest, CapturesFolderOpensTheMediaLibrary)
{
    OpenedUrls opened;
    // Takes over file URLs so that no file manager starts. The handler is removed before the
    // assertion, since an early return there would leave it pointing at a destroyed object.
    QDesktopServices::setUrlHandler("file", &opened, "open");
    model->openCapturesFolder();
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.front(), *FileSystem::framboltMediaDirectory());
}

} // namespace
} // namespace frambolt

#include "app_model_dialogs_test.moc"
