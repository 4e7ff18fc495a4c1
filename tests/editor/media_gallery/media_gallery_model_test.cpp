// One window's picture of the media library over a real folder in a temporary home: the walk,
// favourites shared between windows, deletion to the home's Trash, the status line.

#include "editor/media_gallery/media_gallery_favorites.h"
#include "editor/media_gallery/media_gallery_model.h"
#include "editor/media_gallery/media_gallery_scanner.h"
#include "editor/media_gallery/media_gallery_thumbnails.h"
#include "platform/file_trash.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace frambolt::test {
namespace {

// Each model made by window() stands for one editor window. The windows share the folder `root`
// and the process-wide favourites, and their hooks record into this fixture, so a model must not
// outlive the test that made it.
class MediaGalleryModelTest : public TempHomeTest {
protected:
    // The members' initialisers have run by the time this body does, so `root` already points into
    // the temporary home.
    MediaGalleryModelTest()
    {
        for (const char* folder : {"Images", "Videos", "Sounds", "JSON"})
            QDir().mkpath(root + "/" + folder);
    }

    // Builds a model whose hooks replace the editor: the library folder comes from the fixture,
    // and log lines and timeline additions are collected for the test to read.
    std::unique_ptr<MediaGalleryModel> window()
    {
        MediaGalleryModel::Hooks hooks;
        // The work is split in two: the outer function does the preparing, and the function it
        // returns hands over the folder, or nullopt for a failure. `prepareFails` is copied in the
        // first step, so changing it later does not alter an answer already prepared.
        hooks.prepareLibrary = [this]() -> std::function<std::optional<QString>()> {
            // On the model's worker: the answer is fixed there, as a disk step would fix it.
            const bool fails = prepareFails;
            preparedOffTheMainThread = QThread::currentThread() != qApp->thread();
            return [this, fails]() -> std::optional<QString> {
                if (fails)
                    return std::nullopt;
                return root;
            };
        };
        hooks.log = [this](const QString& line) { logLines.push_back(line); };
        // Screen and audio additions go to separate lists, so a file sent to the wrong place shows
        // up in one and is missed in the other.
        hooks.appendScreenMedia = [this](const std::vector<QUrl>& urls) {
            screenAppends.insert(screenAppends.end(), urls.begin(), urls.end());
        };
        hooks.appendStandaloneAudioClips = [this](const std::vector<QUrl>& urls) {
            audioAppends.insert(audioAppends.end(), urls.begin(), urls.end());
        };
        return std::make_unique<MediaGalleryModel>(std::move(hooks));
    }

    // Creates missing folders on the way and returns the full path, which is also the id the scan
    // gives the file. The path is joined as plain text, so "../outside.png" lands beside the
    // library, in the home. The file is closed on return, so a scan that follows sees its bytes.
    QString write(const QString& relative, const QByteArray& bytes = "x")
    {
        const QString path = root + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The walk runs on a worker and its result arrives through the event loop, so the test has to
    // keep the loop running until the model says it is done. A timeout fails the test but leaves
    // just this helper; the caller goes on.
    static void reloadAndWait(MediaGalleryModel& model)
    {
        model.reload();
        ASSERT_TRUE(waitFor([&] { return !model.isReloading(); }));
    }

    static QStringList names(const std::vector<MediaGalleryItem>& items)
    {
        QStringList out;
        for (const MediaGalleryItem& item : items)
            out.push_back(QFileInfo(item.url.path()).fileName());
        return out;
    }

    // Looks the item up in the model's current list, so it has to be loaded first. A missing name
    // fails the test and yields an empty item; that one is static so the returned reference stays
    // valid.
    const MediaGalleryItem& find(MediaGalleryModel& model, const QString& name)
    {
        for (const MediaGalleryItem& item : model.state().items)
            if (item.url.fileName() == name)
                return item;
        ADD_FAILURE() << "no item " << name.toStdString();
        static MediaGalleryItem none;
        return none;
    }

    QString root = home.filePath("media");
    // Read when a walk prepares the library, so a change takes effect with the next reload.
    bool prepareFails = false;
    // Written on the worker and read by the test on the main thread, hence atomic.
    std::atomic_bool preparedOffTheMainThread = false;
    QStringList logLines;
    std::vector<QUrl> screenAppends;
    std::vector<QUrl> audioAppends;
};

TEST_F(MediaGalleryModelTest, WalkListsLibraryFilesNewestFirstWithoutHiddenLinkedOrForeignOnes)
{
    write("Images/Photo.HEIC");
    write("Videos/clip.M4V");
    write("Sounds/voice.OGA");
    write("JSON/trace.JSON");
    write("notes.txt");
    write("Images/.hidden.png");
    write(".cache/inside.png");
    write("Images/nested/deep.png");
    // The link is made before its target, which the next line writes. By the time of the scan it
    // leads to a real picture, so its absence from the list is due to its being a link and not to
    // its being broken.
    QFile::link(home.filePath("outside.png"), root + "/Images/link.png");
    write("../outside.png");
    QDir().mkpath(home.filePath("elsewhere"));
    QFile::link(home.filePath("elsewhere"), root + "/Images/linked-folder");
    // Opening for writing creates the file. If the walk followed the linked folder, far.png would
    // be listed.
    QFile(home.filePath("elsewhere/far.png")).open(QIODevice::WriteOnly);

    auto model = window();
    reloadAndWait(*model);
    QStringList listed = names(model->state().items);
    // The files are written moments apart and their times may be equal, so the names are compared
    // sorted and the order is checked separately below.
    listed.sort();
    EXPECT_EQ(listed,
              QStringList({"Photo.HEIC", "clip.M4V", "deep.png", "trace.JSON", "voice.OGA"}));
    const auto& items = model->state().items;
    // Comparing neighbours with the library's own ordering rule accepts files of equal rank in
    // either order.
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_FALSE(MediaGalleryRules::listsBefore(items[i], items[i - 1]));
    EXPECT_EQ(find(*model, "clip.M4V").kind, MediaGalleryAssetKind::video);
    EXPECT_EQ(find(*model, "voice.OGA").kind, MediaGalleryAssetKind::sound);
    EXPECT_EQ(find(*model, "trace.JSON").kind, MediaGalleryAssetKind::json);
    EXPECT_EQ(find(*model, "Photo.HEIC").fileSize, 1);
    // The trace is listed only under its own filter.
    EXPECT_EQ(model->visibleRangeText(), "1-4 of 4 items");
    // The walk found five files while the range text counted four; switching the filter brings out
    // the fifth.
    model->setFilter(MediaGalleryFilter::json);
    EXPECT_EQ(names(model->filteredItems()), QStringList({"trace.JSON"}));

    // A library folder that is itself a link is walked; the links below it still are not.
    const QString linkedRoot = home.filePath("linked-media");
    ASSERT_TRUE(QFile::link(root, linkedRoot));
    // Calls the scanner directly, without a model or its worker, so the result is there on return.
    const auto linked = scanMediaGalleryFolder(linkedRoot);
    ASSERT_TRUE(linked.has_value());
    QStringList linkedNames = names(linked->items);
    linkedNames.sort();
    EXPECT_EQ(linkedNames, listed);
    for (size_t i = 0; i < linked->items.size(); ++i) {
        // Paths keep the folder as it was given and are not resolved to the link's target. Stars
        // are kept by id, so the id and the path have to agree here as well.
        EXPECT_EQ(linked->items[i].url.toLocalFile(), linked->items[i].id());
        EXPECT_TRUE(linked->items[i].url.toLocalFile().startsWith(linkedRoot + "/"));
    }
}

TEST_F(MediaGalleryModelTest, LatestRequestWinsAndTypingReturnsToTheFirstPage)
{
    for (int i = 0; i < 120; ++i)
        write(QStringLiteral("Images/shot-%1.png").arg(i));
    auto model = window();
    // Connected before the first request, so that no delivery is missed.
    QSignalSpy changes(model.get(), &MediaGalleryModel::changed);
    model->reload();
    model->reload();
    model->reload();
    ASSERT_TRUE(waitFor([&] { return !model->isReloading(); }));
    // Three requests while one walked: two walks, one delivery.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model->visibleRangeText(), "1-50 of 120 items");
    // Three steps from the first of three pages: the last one has nowhere to go and stays on page
    // 3.
    model->showNextPage();
    model->showNextPage();
    model->showNextPage();
    EXPECT_EQ(model->visibleRangeText(), "101-120 of 120 items");
    // Matches shot-1, shot-10 to shot-19 and shot-100 to shot-119: 1 + 10 + 20 = 31. The stored
    // page was the third, which 31 items do not have, so the index goes back to 0.
    model->setSearchQuery("shot-1");
    EXPECT_EQ(model->state().currentPageIndex, 0);
    EXPECT_EQ(model->visibleRangeText(), "1-31 of 31 items");
    // With matches the text counts the matches, as in 31 above; without any it falls back to the
    // library's 120.
    model->setSearchQuery("nothing");
    EXPECT_EQ(model->visibleRangeText(), "0 of 120 items");
    EXPECT_EQ(model->emptyState().title, "No files match your search");
}

TEST_F(MediaGalleryModelTest, ScanErrorsShowUntilAScanFindsFiles)
{
    auto model = window();
    prepareFails = true;
    reloadAndWait(*model);
    EXPECT_TRUE(preparedOffTheMainThread);
    EXPECT_EQ(model->state().statusMessage, "Failed to open Media folder");
    EXPECT_TRUE(model->state().statusIsError);

    prepareFails = false;
    reloadAndWait(*model); // an empty library: the error stays
    EXPECT_TRUE(model->state().statusIsError);
    write("Images/a.png");
    // The scan now has a file to list, and that is what clears the error left by the first
    // attempt.
    reloadAndWait(*model);
    EXPECT_FALSE(model->state().statusMessage);

    // Preparing still succeeds and returns the path, so this failure comes from the walk itself
    // and has its own text and log line. The list is emptied too: a.png from the scan before must
    // not linger.
    QDir(root).removeRecursively();
    reloadAndWait(*model);
    EXPECT_EQ(model->state().statusMessage, "Failed to read Media folder");
    EXPECT_TRUE(model->state().items.empty());
    EXPECT_TRUE(logLines.contains("Failed to enumerate media gallery directory."));
}

TEST_F(MediaGalleryModelTest, TwoWindowsStarTwoItemsAndBothStarsStay)
{
    const QString a = write("Images/a.png");
    const QString b = write("Images/b.png");
    auto first = window();
    auto second = window();
    reloadAndWait(*first);
    reloadAndWait(*second);
    // Neither window rescans between the two stars. Each toggle therefore has to change the shared
    // set; if a window saved a set of its own, the second star would overwrite the first.
    first->toggleFavorite(find(*first, "a.png"));
    second->toggleFavorite(find(*second, "b.png"));
    const QSet<QString> both{a, b};
    EXPECT_EQ(MediaGalleryFavorites::shared().ids(), both);
    EXPECT_EQ(first->state().favoriteItemIDs, both);
    EXPECT_EQ(second->state().favoriteItemIDs, both);
    // The stars are also in the settings, where they outlast the windows.
    EXPECT_EQ(QSettings().value(MediaGalleryFavorites::kSettingsKey).toStringList(),
              QStringList({a, b}));

    // A rescan that finds every favourite writes nothing.
    QSignalSpy writes(&MediaGalleryFavorites::shared(), &MediaGalleryFavorites::changed);
    // A write here would notify the other windows for no change.
    reloadAndWait(*first);
    EXPECT_EQ(writes.count(), 0);
    // One that misses a file drops its star.
    QFile::remove(b);
    // The first window does the scan, yet the second loses the star as well without scanning,
    // because both follow the shared set. Dropping it takes a single write.
    reloadAndWait(*first);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(second->state().favoriteItemIDs, QSet<QString>{a});
}

TEST_F(MediaGalleryModelTest, DeletionMovesTheFileToTheTrashAndForgetsItsStar)
{
    write("Images/x.png", "picture");
    write("Images/keep.png");
    auto model = window();
    reloadAndWait(*model);
    model->toggleFavorite(find(*model, "x.png"));
    model->deleteItem(find(*model, "x.png"));
    // A deletion is followed by a rescan, so both have to be over before the list and the status
    // line are read.
    ASSERT_TRUE(waitFor([&] { return !model->isDeleting() && !model->isReloading(); }));

    const QString trash = FileTrash::homeTrashDirectory();
    // The Trash used is the temporary home's, so the test leaves the real one alone.
    EXPECT_TRUE(trash.startsWith(home.path()));
    // The freedesktop Trash layout: the file itself goes to files, and a record with the same name
    // plus .trashinfo goes to info.
    EXPECT_EQ(QFile(trash + "/files/x.png").open(QIODevice::ReadOnly), true);
    EXPECT_TRUE(QFile::exists(trash + "/info/x.png.trashinfo"));
    EXPECT_FALSE(QFile::exists(root + "/Images/x.png"));
    EXPECT_EQ(names(model->state().items), QStringList({"keep.png"}));
    EXPECT_TRUE(MediaGalleryFavorites::shared().ids().isEmpty());
    EXPECT_EQ(model->state().statusMessage, "Deleted x.png");
    EXPECT_FALSE(model->state().statusIsError);

    // A file already gone counts as deleted.
    const MediaGalleryItem kept = find(*model, "keep.png");
    // Removed behind the model's back. `kept` is a copy taken beforehand, so the deletion can
    // still name the file.
    QFile::remove(root + "/Images/keep.png");
    model->deleteItem(kept);
    ASSERT_TRUE(waitFor([&] { return !model->isDeleting() && !model->isReloading(); }));
    EXPECT_EQ(model->state().statusMessage, "Deleted keep.png");
}

TEST_F(MediaGalleryModelTest, AFailedDeletionKeepsTheItemAndARescanErrorOutlastsDeletedText)
{
    write("Images/x.png");
    auto model = window();
    reloadAndWait(*model);
    model->toggleFavorite(find(*model, "x.png"));
    // No trash can be made: a file stands where its folder goes (this binds root too).
    QDir().mkpath(QFileInfo(FileTrash::homeTrashDirectory()).absolutePath());
    // Creating a plain file in the Trash folder's place makes the move fail; its parent is created
    // first, or this open would fail too.
    QFile(FileTrash::homeTrashDirectory()).open(QIODevice::WriteOnly);
    model->deleteItem(find(*model, "x.png"));
    ASSERT_TRUE(waitFor([&] { return !model->isDeleting(); }));
    // Clears the way again, so that the second deletion below can succeed.
    QFile::remove(FileTrash::homeTrashDirectory());
    EXPECT_EQ(model->state().statusMessage, "Failed to delete x.png");
    EXPECT_TRUE(model->state().statusIsError);
    EXPECT_EQ(names(model->state().items), QStringList({"x.png"}));
    EXPECT_EQ(model->state().favoriteItemIDs.size(), 1);
    ASSERT_FALSE(logLines.isEmpty());
    // What follows the colon is the cause and may differ between systems, so the test fixes just
    // the beginning.
    EXPECT_TRUE(logLines.back().startsWith("Failed to delete media gallery item x.png: "));

    // The rescan after a deletion fails: its error is what the line shows.
    prepareFails = true;
    // This time the file does reach the Trash, and the failure comes from the rescan's preparing
    // step. Were "Deleted x.png" written last, it would hide that the list could not be refreshed.
    model->deleteItem(find(*model, "x.png"));
    ASSERT_TRUE(waitFor([&] { return !model->isDeleting() && !model->isReloading(); }));
    EXPECT_EQ(model->state().statusMessage, "Failed to open Media folder");
    EXPECT_TRUE(model->state().statusIsError);
}

TEST_F(MediaGalleryModelTest, AddingPutsPicturesAndMoviesOnScreenSoundsInAudioAndTracesNowhere)
{
    write("Images/a.png");
    write("Sounds/b.wav");
    write("JSON/c.json");
    auto model = window();
    reloadAndWait(*model);
    // One file of each destination. With one entry in each list afterwards, the trace can have
    // gone to neither.
    for (const char* name : {"a.png", "b.wav", "c.json"})
        model->addToTimeline(find(*model, name));
    ASSERT_EQ(screenAppends.size(), 1u);
    EXPECT_EQ(screenAppends[0].fileName(), "a.png");
    ASSERT_EQ(audioAppends.size(), 1u);
    EXPECT_EQ(audioAppends[0].fileName(), "b.wav");
}

} // namespace
} // namespace frambolt::test
