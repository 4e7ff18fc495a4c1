/*
 * Drives the cover pane through real widgets and checks that its labels, the publish form, the
 * controller state and the panel's status message agree. The fixture holds the editor, the host
 * window and the pane for one test; the pane pointer is null until showPane() runs, so each test
 * calls that first. A click goes through the pane to the cover controller, and its results are
 * read back from the widgets or the editor. Tile changes are polled for, while status messages are
 * read straight after the click.
 */
#include "editor/ui/publish/cover/publish_cover_pane.h"

#include "editor/publish/cover/cover_project_fixture.h"
#include "editor/publish/project_publish_controller.h"
#include "editor/ui/publish/cover/cover_attachment_tile.h"
#include "editor/ui/publish/cover/cover_media_picker.h"
#include "editor/ui/publish/cover/cover_style_tile.h"
#include "editor/ui/publish/controls/publish_buttons.h"
#include "project/file_system.h"
#include "support/widget_screenshots.h"
#include "editor/import/import_controller.h"
#include "editor/publish/cover/publish_cover_controller.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using namespace frambolt::test;
using AttachmentKind = CoverAttachmentKind;

// The pane in a window of its own under the test display, as the publish panel hosts it.
class PublishCoverPaneTest : public CoverProjectTest {
protected:
    void showPane()
    {
        editor = makeEditor();
        // Set before the pane is built, because the opening test expects this title in the hook
        // line.
        editor->publishForm().title = "Ship faster with one trick";
        host.resize(760, 980);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        pane = new PublishCoverPane(*editor, editor->controllers().publishCover(),
                                    editor->controllers().workspace(),
                                    editor->controllers().imports(), &host);
        layout->addWidget(pane);
        host.show();
        // Keyboard focus needs an active window; the opening test waits for the prompt editor to
        // get it.
        host.activateWindow();
        // Tests read labels such as the image count right after showPane() without waiting, so the
        // opening work has to be finished here.
        settle(editor->controllers().publishCover());
        QCoreApplication::processEvents();
    }

    // Searches all descendants of the pane and drops those hidden within it. Callers index the
    // result, for example [2] for the camera frame, so they depend on the order in which
    // findChildren returns the tiles.
    template <class T>
    QList<T*> visible() const
    {
        QList<T*> shown;
        for (T* widget : pane->findChildren<T*>())
            if (widget->isVisibleTo(pane))
                shown << widget;
        return shown;
    }

    // Declared before host so that it is destroyed after it: host deletes the pane as its child,
    // and the pane was built with references to this editor and its controllers.
    std::unique_ptr<FramboltEditorView> editor;
    QWidget host;
    PublishCoverPane* pane = nullptr;
};

TEST_F(PublishCoverPaneTest, OpeningShowsTheIngredientsStylesAndPrompt)
{
    showPane();
    // Opening rendered the three ingredients and chose the first style.
    EXPECT_EQ(pane->countLabel()->text(), "3/5 images");
    EXPECT_TRUE(pane->addImagesButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return visible<CoverAttachmentTile>().size() == 3; }));
    const auto styles = visible<CoverStyleTile>();
    ASSERT_EQ(styles.size(), 2);
    EXPECT_TRUE(styles[0]->isSelectedStyle());
    EXPECT_EQ(pane->hookLabel()->text(), "Hook in prompt: Ship faster with one trick");
    EXPECT_EQ(pane->promptEditor()->toPlainText(), editor->publishForm().coverPrompt);
    EXPECT_TRUE(pane->promptEditor()->toPlainText().contains("- Cover Style = "));
    ASSERT_TRUE(waitFor([&] { return pane->promptEditor()->hasFocus(); }));

    // Two more pictures fill the five: "Add Images" is disabled at 5/5.
    for (int i = 0; i < 2; ++i) {
        // Has to be filled before the click below: these two files are what "Add Images" picks up,
        // taking the count from 3 to 5.
        chosenFiles.push_back(QUrl::fromLocalFile(home.filePath(QString("ref%1.png").arg(i))));
        ASSERT_TRUE(picture(i ? Qt::darkGreen : Qt::darkBlue, {320, 180})
                        .save(chosenFiles.back().toLocalFile()));
    }
    pane->addImagesButton()->click();
    EXPECT_EQ(editor->controllers().publish().panel().statusMessage,
              "Added 2 cover reference images.");
    EXPECT_EQ(pane->countLabel()->text(), "5/5 images");
    EXPECT_FALSE(pane->addImagesButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return visible<CoverAttachmentTile>().size() == 5; }));

    // Choosing the second style.
    visible<CoverStyleTile>()[1]->click();
    EXPECT_EQ(editor->controllers().publish().panel().statusMessage,
              "Updated cover style reference.");
    ASSERT_TRUE(waitFor([&] {
        // Fetched again on every poll, as tiles may be replaced meanwhile; the size check keeps
        // [1] in range.
        const auto tiles = visible<CoverStyleTile>();
        return tiles.size() == 2 && tiles[1]->isSelectedStyle();
    }));
    spinEventLoop(200); // the tiles' pictures arrive
    saveWidgetScreenshot(host, "publish2-cover-pane");
}

TEST_F(PublishCoverPaneTest, ThePickerSearchesLibraryPicturesAndAPickReplacesTheSlot)
{
    showPane();
    PublishCoverController& cover = editor->controllers().publishCover();
    // Saving a picture does not create missing folders.
    QDir().mkpath(home.filePath("incoming"));
    const QString beach = home.filePath("incoming/Beach Sunset.png");
    const QString logo = home.filePath("incoming/logo.PNG");
    ASSERT_TRUE(picture(Qt::darkYellow, {320, 180}).save(beach, "PNG"));
    ASSERT_TRUE(picture(Qt::darkRed, {200, 200}).save(logo, "PNG"));
    const auto imported = editor->controllers().imports().importMediaIntoSharedLibrary(
        {QUrl::fromLocalFile(beach), QUrl::fromLocalFile(logo), QUrl::fromLocalFile(screen)});
    // The screen recording counts as imported too, so the picker's "2 images" below shows that it
    // was filtered out, not that its import failed.
    ASSERT_EQ(imported.importedURLs.size(), 3u);

    // "Select Media" on the camera frame opens the picker for it.
    ASSERT_TRUE(waitFor([&] { return visible<CoverAttachmentTile>().size() == 3; }));
    CoverAttachmentTile* cameraTile = visible<CoverAttachmentTile>()[2];
    ASSERT_EQ(cameraTile->attachment().kind, AttachmentKind::cameraFrame);
    cameraTile->selectMediaButton()->click();
    CoverMediaPicker* picker = pane->mediaPicker();
    ASSERT_TRUE(picker->isVisible());
    // The library is rescanned: its pictures only, never the movie.
    ASSERT_TRUE(waitFor([&] { return picker->countLabel()->text() == "2 images"; }, 10'000));

    // Matching ignores case and outer spaces and covers the extension: "png" finds both "Beach
    // Sunset.png" and "logo.PNG", "  BEACH " finds one, and three spaces act as no query and give
    // both.
    const struct {
        QString query;
        int count;
    } searches[] = {{"png", 2}, {"  BEACH ", 1}, {"sunset.png", 1}, {"screen", 0}, {"   ", 2}};
    for (const auto& s : searches) {
        picker->searchField()->setText(s.query);
        // setText() does not emit textEdited, which Qt reserves for user typing, so the signal is
        // sent by hand.
        emit picker->searchField()->textEdited(s.query);
        EXPECT_EQ(cover.selectableMediaItems().size(), std::size_t(s.count))
            << s.query.toStdString();
        // The label keeps the plural for one match, "1 images".
        EXPECT_EQ(picker->countLabel()->text(), QString("%1 images").arg(s.count));
    }
    picker->searchField()->setText("beach");
    emit picker->searchField()->textEdited("beach");
    QCoreApplication::processEvents(); // new tiles are shown by their layout
    const auto tiles = picker->grid()->findChildren<QAbstractButton*>();
    QAbstractButton* beachTile = nullptr;
    // The grid may still hold hidden buttons for filtered-out pictures. The loop keeps the last
    // visible one, which is unambiguous because "beach" matches a single picture.
    for (QAbstractButton* tile : tiles)
        if (tile->isVisibleTo(picker))
            beachTile = tile;
    ASSERT_TRUE(beachTile);
    saveWidgetScreenshot(host, "publish2-cover-media-picker");
    beachTile->click();

    EXPECT_FALSE(cover.state().isMediaPickerPresented);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(editor->controllers().publish().panel().statusMessage,
              "Selected Camera Frame from Media.");
    const CoverAttachments list = editor->publishForm().coverAttachments;
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[2].kind, AttachmentKind::cameraFrame);
    EXPECT_TRUE(list[2].url.fileName().startsWith("Beach Sunset"));
    // The slot must point at the library's copy, not at the source file in "incoming".
    EXPECT_TRUE(FileSystem::isInsideFramboltMediaDirectory(list[2].url));

    // Opening again starts with an empty query.
    cameraTile = visible<CoverAttachmentTile>()[2];
    cover.presentMediaPicker(cameraTile->attachment());
    // The last query was "beach", so an empty field proves a reset.
    EXPECT_TRUE(picker->searchField()->text().isEmpty());
    picker->findChild<QPushButton*>("coverMediaPickerCancel")->click();
    EXPECT_FALSE(cover.state().isMediaPickerPresented);
}

TEST_F(PublishCoverPaneTest, GenerateClosesThePaneBeforeItStarts)
{
    showPane();
    PublishCoverController& cover = editor->controllers().publishCover();
    // The outer optional tells whether closeRequested fired, the inner one holds the status
    // message at that moment. An engaged outer with an empty inner means the pane closed while no
    // status was set.
    std::optional<std::optional<QString>> statusWhenClosed;
    // Sender and receiver share a thread, so the lambda runs inside the emit and captures the
    // status before generation can go on to change it.
    QObject::connect(pane, &PublishCoverPane::closeRequested, pane, [&] {
        statusWhenClosed = editor->controllers().publish().panel().statusMessage;
    });
    pane->generateButton()->click();
    ASSERT_TRUE(statusWhenClosed);
    EXPECT_FALSE(*statusWhenClosed); // closed before anything was said
    // The local default mode: what is needed goes to the panel's status line.
    EXPECT_TRUE(editor->controllers().publish().panel().statusMessage->contains(
        "configured cloud project"));
    settle(cover);
}

} // namespace
} // namespace frambolt
