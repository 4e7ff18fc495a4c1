/*
 * Runs a custom cursor image through import, clearing and the open panel, against a model whose
 * dialogs are Qt widgets. The tests write their own source files, hand them to the flow, then
 * compare the preferences, the raw settings store, the log and the alert. The modal dialog blocks
 * the test that opens it, so its answer is armed beforehand and arrives from a timer running in
 * the dialog's own event loop.
 */
#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "app/support/widget_dialogs_test_support.h"

#include "support/temp_home.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Matches by substring, because a log line carries a prefix before its message.
bool logsContain(const AppModel& model, const QString& text)
{
    for (const QString& line : model.appLog().logs())
        if (line.contains(text))
            return true;
    return false;
}

class CursorImageTest : public test::TempHomeTest {
protected:
    // Must stay above `model`: members are initialised in declaration order, and `model` points
    // into this object.
    std::unique_ptr<test::ModelAndFlows> app = std::make_unique<test::ModelAndFlows>(
        test::modelOptionsWithWidgetDialogs(std::make_shared<MemorySecretStore>()));
    AppModel* model = &app->model();

    // Writes a real 48 by 48 picture, so that the import has something it can decode. Missing
    // folders are made first, which lets one test use the same file name in two folders.
    QUrl writePng(const QString& relative)
    {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(Qt::darkGreen);
        const QString path = home.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // An EXPECT, because the fatal ASSERT macros need a function that returns void.
        EXPECT_TRUE(image.save(path, "PNG"));
        return QUrl::fromLocalFile(path);
    }
    QString imagesFolder() const
    {
        return FileSystem::framboltMediaDirectory(FramboltMediaFolder::images)->toLocalFile();
    }
    // Reads the settings store and not the model, with the key spelled out, so a renamed key or a
    // choice kept just in memory fails the test. A missing key reads as an empty string.
    QString storedPath() const
    {
        return model->settingsStore()
            .value(QStringLiteral("frambolt.pref.recordingCursorCustomImagePath"))
            .toString();
    }
    // The style is stored as text such as "Custom", not as the enum's number.
    QString storedStyle() const
    {
        return model->settingsStore()
            .value(QStringLiteral("frambolt.pref.recordingCursorStyle"))
            .toString();
    }
};

TEST_F(CursorImageTest, AChosenImageIsCopiedStoredAndSelected)
{
    // Starts from another style, so that finding `custom` below proves the import itself switched
    // it.
    model->preferences().setCapturePreference(&CapturePreferences::recordingCursorStyle,
                                              RecordingCursorStyle::light);
    app->recordingCursorImage().applyChosenRecordingCursorCustomImage(writePng("picked/arrow.png"));
    const QString copy = imagesFolder() + "/arrow.png";
    EXPECT_EQ(model->preferences().capturePreferences().recordingCursorCustomImageURL,
              QUrl::fromLocalFile(copy));
    EXPECT_EQ(model->preferences().capturePreferences().recordingCursorStyle,
              RecordingCursorStyle::custom);
    EXPECT_EQ(storedPath(), copy);
    EXPECT_EQ(storedStyle(), "Custom");
    EXPECT_TRUE(logsContain(*model, "Set recording cursor asset: arrow.png"));
    EXPECT_FALSE(model->activeAlert());

    // The same name again becomes a numbered copy beside the first.
    app->recordingCursorImage().applyChosenRecordingCursorCustomImage(writePng("other/arrow.png"));
    EXPECT_EQ(model->preferences().capturePreferences().recordingCursorCustomImageURL,
              QUrl::fromLocalFile(imagesFolder() + "/arrow-2.png"));
}

TEST_F(CursorImageTest, AFailedImportAlertsAndKeepsThePreviousChoice)
{
    // A good import comes first. Without it, an unchanged preference would just mean that there
    // was still no image.
    app->recordingCursorImage().applyChosenRecordingCursorCustomImage(writePng("picked/good.png"));
    const auto before = model->preferences().capturePreferences();
    const QString path = home.filePath("picked/notes.txt");
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing flushes the text to disk before the import looks at the file.
    text.close();

    app->recordingCursorImage().applyChosenRecordingCursorCustomImage(QUrl::fromLocalFile(path));
    // Compares the whole preference set, so the style is covered as well as the image.
    EXPECT_EQ(model->preferences().capturePreferences(), before);
    ASSERT_TRUE(model->activeAlert());
    EXPECT_EQ(model->activeAlert()->title, "Cursor Asset Failed");
    EXPECT_EQ(model->activeAlert()->message,
              "Custom cursor images must be PNG, SVG, JPG, JPEG, or GIF files.");
    EXPECT_TRUE(logsContain(*model, "Failed to set recording cursor asset: Custom cursor images "
                                    "must be PNG, SVG, JPG, JPEG, or GIF files."));
}

TEST_F(CursorImageTest, ClearingFallsBackOnlyFromTheCustomStyle)
{
    // A light cursor stays light when its unused image is cleared, while the custom style cannot
    // stand without an image and goes to the default.
    const struct {
        RecordingCursorStyle style, expected;
    } cases[] = {{RecordingCursorStyle::light, RecordingCursorStyle::light},
                 {RecordingCursorStyle::custom, RecordingCursorStyle::defaultStyle}};
    for (const auto& c : cases) {
        app->recordingCursorImage().applyChosenRecordingCursorCustomImage(writePng("picked/c.png"));
        // Read back before the clearing, which empties the preference. The name cannot be built by
        // hand either: the first pass leaves c.png in the library, so the second import of the
        // same name is numbered.
        const QString copy =
            model->preferences().capturePreferences().recordingCursorCustomImageURL->toLocalFile();
        // Has to follow the import, which selects the custom style by itself.
        model->preferences().setCapturePreference(&CapturePreferences::recordingCursorStyle,
                                                  c.style);
        app->recordingCursorImage().clearRecordingCursorCustomImage();
        EXPECT_FALSE(model->preferences().capturePreferences().recordingCursorCustomImageURL);
        EXPECT_EQ(model->preferences().capturePreferences().recordingCursorStyle, c.expected);
        EXPECT_EQ(storedStyle(), rawValue(c.expected));
        // The key is removed, not stored as an empty path.
        EXPECT_FALSE(model->settingsStore().contains(
            QStringLiteral("frambolt.pref.recordingCursorCustomImagePath")));
        EXPECT_TRUE(QFile::exists(copy)) << "the library copy stays";
    }
}

TEST_F(CursorImageTest, ThePanelStartsBesideTheCurrentImageElseInTheLibrary)
{
    // No image is chosen yet, so the panel falls back to the library folder.
    auto request = app->recordingCursorImage().recordingCursorCustomImagePanelRequest();
    EXPECT_EQ(request.title, "Choose Custom Cursor");
    EXPECT_EQ(request.prompt, "Use Cursor");
    EXPECT_EQ(request.message, "PNG, SVG, JPG, JPEG, or GIF up to 10 MB. Square 128 px or 256 px "
                               "is recommended.");
    EXPECT_EQ(request.startFolder, imagesFolder());

    // The test does not create this file: the start folder is expected from the path alone,
    // /srv/cursors/a.png giving /srv/cursors.
    model->preferences().setCapturePreference(
        &CapturePreferences::recordingCursorCustomImageURL,
        std::optional<QUrl>(QUrl::fromLocalFile("/srv/cursors/a.png")));
    EXPECT_EQ(app->recordingCursorImage().recordingCursorCustomImagePanelRequest().startFolder,
              "/srv/cursors");
}

// Answers the next modal file dialog as a user does: types the file's name into the name
// field of the file's folder and presses the confirm button (or cancels when `file` is empty),
// and remembers what the dialog showed. A dialog still open five seconds later fails the test
// and is closed, so a refused answer cannot hang the run.
struct FileDialogAnswer {
    QString file;
    QString title, prompt, message, directory;
    // Lets the test tell an answered dialog from one that did not open at all.
    bool seen = false;

    // Call this before the step that opens the dialog. It looks after 50 ms and arms itself again
    // until a file dialog is the active modal widget. The timer holds `this`, so the object has to
    // outlive the wait.
    void arm()
    {
        QTimer::singleShot(50, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                arm(); // not shown yet
                return;
            }
            seen = true;
            title = dialog->windowTitle();
            prompt = dialog->labelText(QFileDialog::Accept);
            // Taken before setDirectory() below, which would replace the start folder the test
            // wants to see.
            directory = dialog->directory().absolutePath();
            // Without such a label `message` stays empty, and the test's check of the text fails.
            if (auto* label = dialog->findChild<QLabel*>("openPanelMessage"))
                message = label->text();
            // Armed ahead of the click, because the click may open a message box that does not
            // return until it is answered.
            closeIfStillOpen(dialog);
            if (file.isEmpty()) {
                pressButton(dialog, QStringLiteral("Cancel"));
                return;
            }
            dialog->setDirectory(QFileInfo(file).absolutePath());
            // The name field has the focus, so QFileDialog::selectFile() would leave it as it
            // is; a user types the name there.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // A failure here leaves just this callback, so the dialog stays open until the
            // five-second timer rejects it.
            ASSERT_NE(name, nullptr);
            name->setText(QFileInfo(file).fileName());
            pressButton(dialog, prompt);
        });
    }

    // Finds the button by its visible text with the mnemonic mark taken out, so "&Cancel" matches
    // "Cancel".
    static void pressButton(QFileDialog* dialog, const QString& text)
    {
        for (auto* button : dialog->findChildren<QPushButton*>()) {
            if (button->text().remove('&') == text) {
                // click() does nothing on a disabled button, so a refusal is reported here and not
                // as a later timeout.
                EXPECT_TRUE(button->isEnabled()) << text.toStdString();
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    static void closeIfStillOpen(QFileDialog* dialog)
    {
        // The dialog is the timer's context object, so the callback is dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(5000, dialog, [dialog] {
            // A message box above the file dialog is the active modal widget and has to go before
            // the dialog under it can close. Its text tells why the answer was refused.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the dialog answered: " << box->text().toStdString();
                box->reject();
            }
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the file dialog did not close";
                dialog->reject();
            }
        });
    }
};

TEST_F(CursorImageTest, ChoosingThroughTheOpenPanel)
{
    const QUrl source = writePng("picked/pointer.png");
    FileDialogAnswer answer;
    answer.file = source.toLocalFile();
    answer.arm();
    // Returns after the armed timer has answered the dialog.
    app->recordingCursorImage().chooseRecordingCursorCustomImage();
    ASSERT_TRUE(answer.seen);
    EXPECT_EQ(answer.title, "Choose Custom Cursor");
    EXPECT_EQ(answer.prompt, "Use Cursor");
    EXPECT_TRUE(answer.message.startsWith("PNG, SVG, JPG, JPEG, or GIF up to 10 MB."));
    EXPECT_EQ(answer.directory, imagesFolder());
    EXPECT_EQ(model->preferences().capturePreferences().recordingCursorCustomImageURL,
              QUrl::fromLocalFile(imagesFolder() + "/pointer.png"));

    // Cancelling changes nothing and logs nothing.
    const auto before = model->preferences().capturePreferences();
    const auto logCount = model->appLog().logs().size();
    // The file name stays empty, which makes the answer press Cancel.
    FileDialogAnswer cancel;
    cancel.arm();
    app->recordingCursorImage().chooseRecordingCursorCustomImage();
    ASSERT_TRUE(cancel.seen);
    EXPECT_EQ(model->preferences().capturePreferences(), before);
    EXPECT_EQ(model->appLog().logs().size(), logCount);
}

} // namespace
} // namespace frambolt
