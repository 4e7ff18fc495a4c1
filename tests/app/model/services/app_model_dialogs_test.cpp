/*
 * Opens the model's real dialogs and answers them from a timer, checking the source picker, the
 * install confirmation and what happens when the captures folder cannot be shown. These dialogs
 * block the calling test, so each test queues its answer with answerNextModal before the call that
 * opens the dialog. The queued callback looks at the dialog while it is open, stores what it saw
 * in the test's locals and presses a button. The list widget inside the picker is also tested by
 * itself, for its layout and selection.
 */
#include "app/flows/app_flows.h"
#include "app/support/test_toasts.h"
#include "app/model/app_model.h"
#include "app/windows/capture/source_segmented_list_view.h"
#include "app/windows/alerts/toast_service.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "app/support/widget_dialogs_test_support.h"

#include "support/temp_home.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace frambolt {
namespace {

// Runs `inspect` on the next modal dialog once it shows, then presses its button `press`.
void answerNextModal(std::function<void(QWidget*)> inspect, QString press)
{
    // The timer fires in the event loop that the dialog runs while the test waits for its result.
    // Both captures are copies, as this function has returned by then.
    QTimer::singleShot(100, [inspect, press] {
        QWidget* modal = QApplication::activeModalWidget();
        // The dialog may not be up after 100 ms, so the same request is queued again until one
        // appears.
        if (!modal) {
            answerNextModal(inspect, press);
            return;
        }
        // This has to run before the click, which ends the dialog and lets the blocked call
        // return.
        inspect(modal);
        for (auto* button : modal->findChildren<QPushButton*>()) {
            // Button texts may carry "&" to mark a shortcut key, so "&Cancel" has to match
            // "Cancel". text() returns a copy, and the button keeps its label.
            if (button->text().remove('&') == press) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << press.toStdString();
        // Without a matching button the dialog would stay open and block the test forever, so it
        // is closed after the failure is noted.
        static_cast<QDialog*>(modal)->reject();
    });
}

// findChild gives null when the dialog holds no such list, so checkedRow is meant for source
// picker dialogs only.
SourceSegmentedListView* sourceList(QWidget* dialog)
{
    return dialog->findChild<SourceSegmentedListView*>();
}

// The one selected row of the dialog's list; -1 when none or several are selected.
int checkedRow(QWidget* dialog)
{
    const auto& rows = sourceList(dialog)->rows();
    int checked = -1;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (rows[std::size_t(i)]->isChecked()) {
            // A second checked row makes the answer ambiguous, so a broken exclusive selection
            // shows up as -1 and not as the first row found.
            if (checked >= 0)
                return -1;
            checked = i;
        }
    }
    return checked;
}

class ModelDialogsTest : public test::TempHomeTest {
protected:
    std::unique_ptr<test::ModelAndFlows> app = std::make_unique<test::ModelAndFlows>(
        test::modelOptionsWithWidgetDialogs(std::make_shared<MemorySecretStore>()));
    // Points into `app`, which is declared first and therefore already built when this is
    // initialized.
    AppModel* model = &app->model();
    const std::vector<MediaSourceOption> cameras = {
        {"cam-a", "Built-in"}, {"cam-b", "USB"}, {"cam-c", "Capture card"}};
};

TEST_F(ModelDialogsTest, SourcePickerStartsOnTheSelectedDevice)
{
    int shownRow = -1;
    answerNextModal([&](QWidget* d) { shownRow = checkedRow(d); }, "Cancel");
    EXPECT_FALSE(model->captureSources().presentSourcePicker("Select Camera", "Pick one.", cameras,
                                                             "cam-c"));
    EXPECT_EQ(shownRow, 2);

    answerNextModal(
        [&](QWidget* d) {
            // The row is read before the click, so shownRow is where the dialog started and the
            // returned camera is what the click chose.
            shownRow = checkedRow(d);
            sourceList(d)->rows()[1]->click();
        },
        "Enable");
    EXPECT_EQ(model->captureSources().presentSourcePicker("Select Camera", "Pick one.", cameras,
                                                          "unknown"),
              cameras[1]);
    EXPECT_EQ(shownRow, 0) << "an unknown id starts on the first row";

    // Nothing to choose from: no dialog at all.
    EXPECT_FALSE(model->captureSources().presentSourcePicker("Select Camera", "Pick one.", {},
                                                             std::nullopt));
}

TEST_F(ModelDialogsTest, ALongSourceListScrolls)
{
    std::vector<MediaSourceOption> many;
    for (int i = 0; i < 7; ++i)
        many.push_back({QString::number(i), QStringLiteral("Device %1").arg(i)});
    bool scrolls = false;
    int shownRow = -1;
    answerNextModal(
        [&](QWidget* d) {
            auto* scroll = d->findChild<QScrollArea*>();
            // The outer size is compared, and 220 is the tallest the list may appear before it
            // scrolls.
            scrolls = scroll && scroll->size() == QSize(320, 220);
            shownRow = checkedRow(d);
        },
        "Enable");
    // The id "5" selects the row at index 5, and accepting without a click returns that same
    // device.
    EXPECT_EQ(model->captureSources().presentSourcePicker("Select Microphone", "", many, "5"),
              many[5]);
    EXPECT_TRUE(scrolls) << "7 rows are 252 pixels tall, more than the 220 shown";
    EXPECT_EQ(shownRow, 5);

    // Three rows (104 pixels) are shown as they are.
    answerNextModal([&](QWidget* d) { scrolls = d->findChild<QScrollArea*>() != nullptr; },
                    "Cancel");
    EXPECT_FALSE(
        model->captureSources().presentSourcePicker("Select Camera", "", cameras, std::nullopt));
    // The flag was true from the long list, so false here shows that the second inspection ran and
    // found no scroll area.
    EXPECT_FALSE(scrolls);
}

TEST(SourceSegmentedListViewTest, RowsAreLaidOutTopDownAndOneIsSelected)
{
    const std::vector<MediaSourceOption> three = {{"a", "A"}, {"b", "B"}, {"c", "C"}};
    SourceSegmentedListView list(three, 1, 320);
    EXPECT_EQ(list.size(), QSize(320, 104));
    ASSERT_EQ(list.rows().size(), 3u);
    // Rows are 30 pixels tall with 7 between them, so each starts 37 below the last. Three rows
    // take 3 * 30 + 2 * 7 = 104, the height checked above.
    const int tops[] = {0, 37, 74};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.rows()[std::size_t(i)]->geometry(), QRect(0, tops[i], 320, 30));
        EXPECT_EQ(list.rows()[std::size_t(i)]->text(), three[std::size_t(i)].name);
    }
    EXPECT_EQ(list.selectedIndex(), 1);

    // Clicking a row selects it alone, also when it is clicked again.
    for (const int click : {2, 2, 0}) {
        // Row 2 is clicked twice in a row because an ordinary checkable button would switch itself
        // off the second time.
        list.rows()[std::size_t(click)]->click();
        EXPECT_EQ(list.selectedIndex(), click);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(list.rows()[std::size_t(i)]->isChecked(), i == click);
    }

    // A requested index outside the list is moved to the nearest row: 5 of 2 gives 1, and -1 gives
    // 0. Seven rows take 7 * 30 + 6 * 7 = 252 pixels. An empty list still reports index 0 and the
    // height of one row, so index 0 does not prove that there is a row.
    const struct {
        int count, requested, selected, height;
    } cases[] = {{2, 5, 1, 67}, {2, -1, 0, 67}, {7, 3, 3, 252}, {1, 0, 0, 30}, {0, 4, 0, 30}};
    for (const auto& c : cases) {
        std::vector<MediaSourceOption> options;
        for (int i = 0; i < c.count; ++i)
            options.push_back({QString::number(i), QString::number(i)});
        SourceSegmentedListView view(options, c.requested, 320);
        EXPECT_EQ(view.selectedIndex(), c.selected) << c.count << " " << c.requested;
        EXPECT_EQ(view.height(), c.height) << c.count;
    }
}

TEST_F(ModelDialogsTest, InstallConfirmation)
{
    const FramboltAppRelease release{"r1", "1.4.0", 27};
    QString text, informative;
    answerNextModal(
        [&](QWidget* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            // Inside a lambda, ASSERT leaves only the lambda. The button is still pressed
            // afterwards, so the dialog closes even when this check fails.
            ASSERT_NE(box, nullptr);
            text = box->text();
            informative = box->informativeText();
        },
        "Install Update");
    EXPECT_TRUE(model->appUpdates().confirmInstallUpdate(release));
    EXPECT_EQ(text, "Install Frambolt v1.4.0 (27)?");
    EXPECT_EQ(informative, "Frambolt will quit, replace its installed files, and relaunch. Make "
                           "sure any work in open editors is saved first.");

    answerNextModal([](QWidget*) {}, "Cancel");
    EXPECT_FALSE(model->appUpdates().confirmInstallUpdate(release));
}

TEST_F(ModelDialogsTest, CapturesFolderOpensTheMediaLibrary)
{
    // A desktop without a file manager or any folder handler (this test's own folders, and no
    // file manager on its session bus): the folder is named in a toast instead.
    for (const char* name : {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS"})
        qputenv(name, home.filePath(QStringLiteral("empty")).toUtf8());
    app->captureFlow().openCapturesFolder();
    // The expected path is asked from the same function that names the media directory, so the
    // check holds wherever the test's home lies.
    const QString folder = FileSystem::framboltMediaDirectory()->toLocalFile();
    EXPECT_TRUE(test::testToasts().isShowing());
    EXPECT_EQ(test::testToasts().message(),
              QStringLiteral("No file manager to show it: it is in ") +
                  QDir::toNativeSeparators(folder));
}

} // namespace
} // namespace frambolt
