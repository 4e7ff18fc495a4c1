// The export panel on the X display: rows bound to the stored settings, the cards of each
// target, the folder, estimates, the share-link card and the starting buttons.

#include "editor/ui/export/export_options_panel.h"

#include "editor/ui/shell/editor_top_bar.h"
#include "editor/ui/chrome_button.h"
#include "editor/ui/export/export_share_history_card.h"
#include "editor/ui/export/export_tab_strip.h"
#include "editor/ui/export/export_text_label.h"
#include "export_test_support.h"
#include "support/opened_links.h"
#include "project/file_system.h"
#include "support/event_loop_waits.h"
#include "editor/export/export_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace frambolt {

namespace {

// Fixture for tests that drive the panel as a user would. Its helpers find rows and buttons by
// their visible text and read the outcome back from the stored settings, the label texts and the
// editor's state. Most tests change one side, by a click or through a controller, and check the
// other, so the label texts and setting keys used here are part of what is tested.
class ExportOptionsPanelTest : public test::ExportEditorTest {
protected:
    // Skipping here keeps the test body from running at all, which matters because Qt aborts the
    // process when a widget is created without a QApplication.
    void SetUp() override
    {
        // The cast gives null both when there is no application object and when it is a plain
        // QCoreApplication.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs the widgets application";
    }

    // The panel as its own window, shown, after the editor's start-up.
    std::unique_ptr<ExportOptionsPanel> shownPanel()
    {
        // Start-up may rewrite stored options, so a test that wants start-up to meet a certain
        // value has to store it before calling shownPanel().
        editor->startEditorOnAppear({});
        auto panel = std::make_unique<ExportOptionsPanel>(*editor, editor->controllers().exports(),
                                                          editor->controllers().workspace());
        // The folder test answers the dialog through its QFileDialog object, so it needs the one
        // Qt draws itself.
        panel->setUsesNativeFolderDialog(false);
        panel->show();
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns the panel.
        EXPECT_TRUE(test::waitFor([&] { return panel->isVisible(); }));
        return panel;
    }

    // Reads any stored value as text, so a number such as a frame rate of 30 compares equal to
    // "30". A key that was never stored gives an empty string.
    QString stored(const char* key) { return settings.value(QString::fromLatin1(key)).toString(); }

    // Clicks the tab whose accessible name equals the title exactly, letter case included. A
    // missing row or tab is a fatal failure, but that ends only this helper: the calling test goes
    // on with its next line.
    static void clickTab(ExportOptionsPanel& panel, const char* row, const char* title)
    {
        // The strip is looked up afresh on each call because rows come and go with the export
        // target. For the same reason the loop leaves with the click and does not touch the strip
        // afterwards.
        ExportTabStrip* strip = panel.tabRow(QString::fromLatin1(row));
        ASSERT_NE(strip, nullptr) << row;
        for (int i = 0; i < strip->count(); ++i)
            if (strip->tab(i)->accessibleName() == QLatin1String(title))
                return strip->tab(i)->click();
        FAIL() << row << " has no tab " << title;
    }

    static QString selected(ExportOptionsPanel& panel, const char* row)
    {
        ExportTabStrip* strip = panel.tabRow(QString::fromLatin1(row));
        // A missing row gives an empty string, so the caller's comparison fails with a message
        // instead of following a null pointer.
        return strip ? strip->tab(strip->selectedIndex())->accessibleName() : QString();
    }

    // Searches all descendants of the parent and gives null when none has that name and type.
    // Names such as "shareTitle" repeat in each row of the share card, so to read one row pass
    // that row as the parent.
    template <class W = ExportTextLabel>
    static W* named(QWidget& parent, const char* name)
    {
        return parent.findChild<W*>(QString::fromLatin1(name));
    }

    // Builds a history entry whose expiry is counted from now: 3600 is a link good for another
    // hour, -60 one that ran out a minute ago.
    static ZelProjectPublishFramboltShare share(const QString& title, const QString& url,
                                                qint64 expiresInSeconds)
    {
        // Taken once, so both times below are measured from the same instant.
        const QDateTime now = QDateTime::currentDateTime();
        ZelProjectPublishFramboltShare s;
        s.shareID = QUuid::createUuid().toString();
        s.title = title;
        s.publicURL = QUrl(url);
        s.sharedAt = now.addDays(-1);
        s.expiresAt = now.addSecs(expiresInSeconds);
        return s;
    }
};

TEST_F(ExportOptionsPanelTest, AStoredAudioTargetShowsVideoAndEachTargetItsCards)
{
    // Stored before the panel is made, so that start-up meets these values.
    settings.setValue(QStringLiteral("frambolt.editor.export.target"), QStringLiteral("Audio"));
    settings.setValue(QStringLiteral("frambolt.editor.export.fps"), 25);
    auto panel = shownPanel();
    // Start-up replaces a stored Audio with Video; the panel reads Audio as Video all the same.
    settings.setValue(QStringLiteral("frambolt.editor.export.target"), QStringLiteral("Audio"));
    // The value was written straight to the settings, so the panel is told to read them again.
    panel->refresh();

    EXPECT_EQ(panel->width(), 360);
    EXPECT_EQ(selected(*panel, "Export as"), "VIDEO");
    // The stored rate of 25 is not kept: the row and the summary below both show 60.
    EXPECT_EQ(selected(*panel, "FPS"), "60 fps");
    for (const char* row : {"Format", "FPS", "Resolution", "Quality", "Sound"})
        EXPECT_NE(panel->tabRow(QString::fromLatin1(row)), nullptr) << row;
    // A row that does not belong to the target is absent, not merely hidden, so the lookup gives
    // null.
    EXPECT_EQ(panel->tabRow(QStringLiteral("Pixel density")), nullptr);
    EXPECT_TRUE(panel->shareHistoryCard()->isVisible());
    // This pointer is used again after the switch to IMAGE, where the button has to be hidden but
    // still exist.
    QPushButton* audioOnly = panel->button(QStringLiteral("Export Audio Only"));
    ASSERT_NE(audioOnly, nullptr);
    EXPECT_TRUE(audioOnly->isVisible());
    EXPECT_EQ(audioOnly->toolTip(), "Export the video timeline audio as an M4A file");
    EXPECT_EQ(named(*panel, "exportEstimateSummary")->text(),
              QString::fromUtf8("3840×2160 • 60 fps • MP4 • High video • High sound"));
    test::ExportEditorTest::screenshot(*panel, QStringLiteral("export_panel_video"));

    clickTab(*panel, "Export as", "IMAGE");
    // The stored word differs from the tab's title in letter case, "Image" against "IMAGE".
    EXPECT_EQ(stored("frambolt.editor.export.target"), "Image");
    EXPECT_EQ(selected(*panel, "Export as"), "IMAGE");
    for (const char* row : {"Format", "Pixel density", "Quality"})
        EXPECT_NE(panel->tabRow(QString::fromLatin1(row)), nullptr) << row;
    EXPECT_EQ(panel->tabRow(QStringLiteral("FPS")), nullptr);
    EXPECT_FALSE(panel->shareHistoryCard()->isVisible());
    EXPECT_FALSE(audioOnly->isVisible());
    EXPECT_EQ(named(*panel, "exportEstimatedTime")->text(), "2s");
    EXPECT_EQ(named(*panel, "exportEstimateSummary")->text(),
              QString::fromUtf8("3840×2160 • PNG • 2x • High quality"));
    test::ExportEditorTest::screenshot(*panel, QStringLiteral("export_panel_image"));
}

TEST_F(ExportOptionsPanelTest, TabsStoreTheirOptionAndTheEstimatesFollow)
{
    auto panel = shownPanel();
    // The rows clicked next belong to the video target, so it is chosen first.
    clickTab(*panel, "Export as", "VIDEO");
    clickTab(*panel, "Sound", "Off");
    clickTab(*panel, "Resolution", "1080p");
    clickTab(*panel, "FPS", "30 fps");
    clickTab(*panel, "Format", "MOV");
    clickTab(*panel, "Quality", "Low");
    EXPECT_EQ(stored("frambolt.editor.export.soundQuality"), "Off");
    EXPECT_EQ(stored("frambolt.editor.export.resolution"), "1080p");
    EXPECT_EQ(stored("frambolt.editor.export.fps"), "30");
    EXPECT_EQ(stored("frambolt.editor.export.videoFormat"), "MOV");
    EXPECT_EQ(stored("frambolt.editor.export.videoQuality"), "Low");
    EXPECT_EQ(named(*panel, "exportEstimateSummary")->text(),
              QString::fromUtf8("1920×1080 • 30 fps • MOV • Low video • Muted sound"));
    // The expected size and time come from the same functions applied to the pending export. This
    // checks that the labels follow the chosen options, not that the estimates themselves are
    // right.
    const PendingExport pending = editor->controllers().exports().pendingExport();
    EXPECT_EQ(pending.timelineDuration, 10);
    // Two decimals in steps of 1000: 1,500,000 bytes would read 1.50 MB in an English locale.
    EXPECT_EQ(named(*panel, "exportEstimatedSize")->text(),
              QLocale().formattedDataSize(estimatedExportFileSizeBytes(pending), 2,
                                          QLocale::DataSizeSIFormat));
    EXPECT_EQ(named(*panel, "exportEstimatedTime")->text(),
              formattedExportDurationText(estimatedExportDurationSeconds(pending)));

    // Clicking the selected tab writes the same value again; the row keeps showing it.
    clickTab(*panel, "Sound", "Off");
    EXPECT_EQ(selected(*panel, "Sound"), "Off");
    // The canvas ratio reaches the estimates at once.
    editor->applyCanvasRatioChange(EditorCanvasRatio::ratio9x16);
    // At 1080p the change to 9:16 swaps the sides, 1920×1080 to 1080×1920, and no refresh() is
    // called here. Only the start is compared, as the other options are covered above.
    EXPECT_TRUE(named(*panel, "exportEstimateSummary")
                    ->text()
                    .startsWith(QString::fromUtf8("1080×1920 • ")));
}

TEST_F(ExportOptionsPanelTest, DuringAnExportOnlyTheStartingButtonsAreDisabled)
{
    auto panel = shownPanel();
    std::vector<bool> started;
    // The hook stands in for the real export and records its argument: false for "Export Now",
    // true for "Export Audio Only".
    editor->controllers().exports().exportHooks().startExport = [&](bool audioOnly) {
        started.push_back(audioOnly);
    };

    // The test showed the panel itself, so the open flag is set by hand. Without this the check
    // that the click clears it would prove nothing.
    editor->controllers().workspace().setShowExportOptions(true);
    panel->button(QStringLiteral("Export Now"))->click();
    EXPECT_EQ(started, std::vector<bool>{false});
    EXPECT_FALSE(editor->state().panels.showExportOptions);
    editor->controllers().workspace().setShowExportOptions(true);
    panel->button(QStringLiteral("Export Audio Only"))->click();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(started, (std::vector<bool>{false, true}));
    EXPECT_FALSE(editor->state().panels.showExportOptions);

    editor->controllers().workspace().setShowExportOptions(true);
    editor->controllers().exports().setIsExporting(true);
    editor->controllers().exports().setExportProgress(0.42);
    // Buttons are found by their current text, so finding this one proves the label too: 0.42 is
    // shown as 42%.
    QPushButton* primary = panel->button(QStringLiteral("Exporting 42%"));
    ASSERT_NE(primary, nullptr);
    EXPECT_FALSE(primary->isEnabled());
    EXPECT_FALSE(panel->button(QStringLiteral("Export Audio Only"))->isEnabled());
    EXPECT_TRUE(panel->button(QStringLiteral("Close"))->isEnabled());
    EXPECT_TRUE(panel->tabRow(QStringLiteral("Sound"))->isEnabled());
    test::ExportEditorTest::screenshot(*panel, QStringLiteral("export_panel_exporting"));
    // Goes past the disabled button straight to the controller, which has to refuse as well; the
    // count of two shows the hook was not reached.
    editor->controllers().exports().startExport(false); // not while one runs
    EXPECT_EQ(started.size(), 2u);
    clickTab(*panel, "Sound", "Low"); // the rows still work
    EXPECT_EQ(stored("frambolt.editor.export.soundQuality"), "Low");
    editor->controllers().exports().setExportProgress(1.0);
    // Full progress alone does not end the export: the label stays in its exporting form while the
    // exporting flag is set.
    EXPECT_NE(panel->button(QStringLiteral("Exporting 100%")), nullptr);
    panel->button(QStringLiteral("Close"))->click();
    EXPECT_FALSE(editor->state().panels.showExportOptions);
}

TEST_F(ExportOptionsPanelTest, TheFolderCardShowsChoosesAndRevealsTheFolder)
{
    test::OpenedLinks opened;
    auto panel = shownPanel();
    const QUrl desktop = FileSystem::userDesktopDirectory();
    EXPECT_EQ(named(*panel, "exportFolderName")->text(), "Desktop");
    EXPECT_EQ(named(*panel, "exportFolderPath")->text(), desktop.toLocalFile());

    // Qt's own dialog, answered as the user would: cancelled, then a folder chosen.
    const QString chosen = home.filePath(QStringLiteral("Renders"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    // Has to be called before chooseExportDirectory(), which blocks while its dialog is open. The
    // zero timer then fires inside the dialog's own event loop, when it is the active modal
    // widget. An empty folder stands for cancelling.
    const auto answer = [](const QString& folder) {
        QTimer::singleShot(0, [folder] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            if (folder.isEmpty())
                return dialog->reject();
            dialog->setDirectory(folder);
            dialog->selectFile(folder);
            // QFileDialog declares accept() protected, while in QDialog it is public. The call is
            // virtual, so QFileDialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    answer(QString());
    panel->chooseExportDirectory();
    // Cancelling must not write the key at all, not even with an empty value.
    EXPECT_FALSE(settings.contains(QStringLiteral("frambolt.editor.exportDirectoryPath")));
    answer(chosen);
    panel->chooseExportDirectory();
    EXPECT_EQ(settings.value(QStringLiteral("frambolt.editor.exportDirectoryPath")).toString(),
              chosen);
    EXPECT_EQ(named(*panel, "exportFolderName")->text(), "Renders");

    // A long path stays on one line, shortened in the middle; a missing folder is created
    // when revealed.
    const QString deep = home.filePath(QStringLiteral("a-rather-long-folder-name/") +
                                       QString(60, QLatin1Char('x')) + QStringLiteral("/Out"));
    editor->controllers().exports().setExportDirectory(QUrl::fromLocalFile(deep));
    ExportTextLabel* path = named(*panel, "exportFolderPath");
    // text() keeps the full path, while shownText() is what fits on the line, with U+2026 where
    // the middle was cut.
    EXPECT_EQ(path->text(), deep);
    EXPECT_TRUE(path->shownText().contains(QChar(0x2026)));
    EXPECT_TRUE(path->shownText().endsWith(QStringLiteral("/Out")));
    panel->button(QStringLiteral("Reveal"))->click();
    // None of the three levels below the home folder existed, so revealing has to create the
    // parents as well.
    EXPECT_TRUE(QDir(deep).exists());
}

TEST_F(ExportOptionsPanelTest, TheShareCardShowsTheNewestLinksAndOpensOnlyWebLinks)
{
    test::OpenedLinks opened;
    auto panel = shownPanel();
    ExportShareHistoryCard* card = panel->shareHistoryCard();
    EXPECT_EQ(named(*card, "shareEmpty")->text(), "No shared videos yet.");

    // The third value marks an upload in progress and brings the spinner. The second goes with the
    // failure message further down.
    editor->controllers().exports().setFramboltShareStatus({std::nullopt, false, true});
    EXPECT_TRUE(card->isSpinnerShown());
    EXPECT_EQ(named(*card, "shareEmpty")->text(), "Uploading latest export...");

    auto& history = editor->publishForm().framboltShareHistory;
    // The spare 60 seconds keep the remaining time above six whole days while the test runs; with
    // exactly 6 * 86400 it could already read as five.
    history = {share(QString(), QStringLiteral("https://share.example/v/1"), 6 * 86400 + 60),
               share(QStringLiteral("Old take"), QStringLiteral("https://share.example/v/2"), -60),
               share(QStringLiteral("Local"), QStringLiteral("file:///etc/passwd"), 3600),
               share(QStringLiteral("Fourth"), QStringLiteral("https://share.example/v/4"), 60),
               share(QStringLiteral("Fifth"), QStringLiteral("https://share.example/v/5"), 60)};
    editor->controllers().exports().setFramboltShareStatus(
        {QStringLiteral("Upload failed: the network is offline."), true, false});
    const QList<QAbstractButton*> rows = card->rows();
    // Five entries give three rows, the first three in list order. An expired link still takes up
    // a row.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_FALSE(card->isSpinnerShown());
    EXPECT_TRUE(named<QLabel>(*card, "shareStatus")->isVisible());
    // The entry was stored with an empty title, so the row falls back to this text.
    EXPECT_EQ(named(*rows[0], "shareTitle")->text(), "Frambolt video");
    EXPECT_EQ(named(*rows[0], "shareExpiry")->text(), "Expires in 6 days");
    EXPECT_EQ(rows[0]->findChild<QWidget*>(QStringLiteral("shareBadge"))->accessibleName(),
              "Active");
    EXPECT_EQ(named(*rows[1], "shareTitle")->text(), "Old take");
    EXPECT_EQ(rows[1]->findChild<QWidget*>(QStringLiteral("shareBadge"))->accessibleName(),
              "Expired");
    EXPECT_EQ(named(*rows[1], "shareExpiry")->text(), "Expired 1 min. ago");
    EXPECT_EQ(rows[0]->toolTip(), "Open https://share.example/v/1");
    test::ExportEditorTest::screenshot(*panel, QStringLiteral("export_panel_share_links"));

    // A file link does nothing at all: no opening, the panel stays.
    editor->controllers().workspace().setShowExportOptions(true);
    rows[2]->click();
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_TRUE(editor->state().panels.showExportOptions);
    // Asks the controller directly, which shows that the scheme is checked there and not only by
    // the card's rows.
    editor->controllers().exports().openFramboltShareLink(
        QUrl(QStringLiteral("javascript:alert(1)")));
    EXPECT_TRUE(opened.urls.isEmpty());
    // A web link closes the panel and opens.
    rows[1]->click();
    // This is the expired entry: running out changes its badge, not whether it can be opened.
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://share.example/v/2"))});
    EXPECT_FALSE(editor->state().panels.showExportOptions);
}

TEST_F(ExportOptionsPanelTest, TheStartingButtonsStayInPlaceWhateverTheShareCardShows)
{
    auto panel = shownPanel();
    // Measures the buttons in the panel's own coordinates, so moving the window does not matter. A
    // missing button fails the check and leaves an empty rectangle, which keeps the list at three
    // entries.
    const auto places = [&] {
        std::vector<QRect> out;
        for (const char* text : {"Export Audio Only", "Close", "Export Now"}) {
            QPushButton* b = panel->button(QString::fromLatin1(text));
            EXPECT_NE(b, nullptr) << text;
            out.push_back(b ? QRect(b->mapTo(panel.get(), QPoint()), b->size()) : QRect());
        }
        return out;
    };
    const std::vector<QRect> first = places();
    const int firstHeight = panel->height();

    // The second open: a note from the last export and a link or two in the card.
    editor->publishForm().framboltShareHistory = {
        share(QStringLiteral("Take"), QStringLiteral("https://share.example/v/1"), 3600),
        share(QStringLiteral("Older take"), QStringLiteral("https://share.example/v/2"), 60)};
    editor->controllers().exports().setFramboltShareStatus(
        {QStringLiteral("Exported locally. Sign in to Frambolt to create a share link."), false,
         false});
    // The same panel object is hidden and shown again, as on a second open, so it has to lay
    // itself out for the new content.
    panel->hide();
    panel->show();
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible(); }));
    EXPECT_GT(panel->height(), firstHeight); // the card grew, below the buttons
    EXPECT_EQ(places(), first);
    test::ExportEditorTest::screenshot(*panel, QStringLiteral("export_panel_second_open"));

    // An error that wraps over lines moves nothing either.
    editor->controllers().exports().setFramboltShareStatus(
        {QStringLiteral("Exported locally. Share upload failed: the network is offline and "
                        "the upload will not be tried again until the next export."),
         true, false});
    EXPECT_EQ(places(), first);
    // bottom() is the last pixel row inside the rectangle: a button at y 100 with height 30 has
    // bottom 129, so a card starting at 130 passes and one starting at 129 overlaps.
    for (QRect r : first)
        EXPECT_LT(r.bottom(), panel->shareHistoryCard()->mapTo(panel.get(), QPoint()).y());
}

TEST_F(ExportOptionsPanelTest, TheTopBarShowsThePanelUnderItsExportControl)
{
    editor->startEditorOnAppear({});
    EditorTopBar bar(*editor);
    bar.resize(1200, 44);
    bar.show();
    ASSERT_TRUE(test::waitFor([&] { return bar.isVisible(); }));
    // The bar makes its panel up front and keeps it hidden, so it can be found before the first
    // click.
    auto* panel = bar.findChild<ExportOptionsPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    bar.control(QStringLiteral("top_export_options"))->click();
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible(); }));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::Popup));
    ChromeButton* control = bar.control(QStringLiteral("top_export_options"));
    // The control's lower right corner on the screen, in the same coordinates as the geometry of a
    // popup window.
    const QPoint anchor = control->mapToGlobal(QPoint(control->width(), control->height()));
    // right() is left + width - 1, hence the added one: with the anchor at x 1000, a panel 360
    // wide starts at 640 and its right() is 999.
    EXPECT_EQ(panel->geometry().right() + 1, anchor.x());
    EXPECT_EQ(panel->geometry().top(), anchor.y() + 6);
    EXPECT_EQ(panel->width(), 360);
    panel->button(QStringLiteral("Close"))->click();
    ASSERT_TRUE(test::waitFor([&] { return !panel->isVisible(); }));
}

} // namespace
} // namespace frambolt
