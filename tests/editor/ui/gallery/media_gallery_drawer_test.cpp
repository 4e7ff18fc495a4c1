// The media library drawer on a real editor and library in a temporary home, shown on the
// test's own X server: pages, cards and their buttons, drops, deletion through its question.
// FRAMBOLT_SCREENSHOT_DIR, when set, receives pictures of the drawer's states.

#include "editor/media_gallery/media_gallery_model.h"
#include "editor/media_gallery/media_gallery_thumbnails.h"
#include "editor/ui/gallery/media_gallery_card_view.h"
#include "editor/ui/gallery/media_gallery_drawer.h"
#include "editor/support/one_segment_editor_fixture.h"
#include "platform/file_trash.h"
#include "project/file_system.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "editor/import/import_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace frambolt::test {
namespace {

// Fills a media library on disk, opens a MediaGalleryDrawer over the fixture's editor and works it
// as a user would, with pointer, keys, buttons and drop events. Files go into the library first;
// showDrawer() then builds the drawer and waits until the model has read the listing, and the
// helpers that look up children, rows and cards need it to have run. Results are read from the
// drawer's labels and cards, the gallery model, the timeline and the disk. Paging, filters and
// search are checked at once, while imports, thumbnails, added clips and listing changes are
// waited for.
class MediaGalleryDrawerTest : public OneSegmentEditorTest {
protected:
    // Holds files to be imported, kept apart from the library so that the drawer does not list
    // them beforehand.
    MediaGalleryDrawerTest() { QDir().mkpath(home.filePath("in")); }

    QString library(const QString& relative) const
    {
        // Asks for the media folder at each call and builds on it, so the tests write where the
        // library itself looks.
        return FileSystem::framboltMediaDirectory()->toLocalFile() + "/" + relative;
    }

    QString picture(const QString& path, int hue)
    {
        QImage image(160, 100, QImage::Format_RGB32);
        // fromHsv() takes hues from 0 to 359, so larger ones wrap round: picture 50 asks for 50 *
        // 37 = 1850 and gets 50.
        image.fill(QColor::fromHsv(hue % 360, 160, 200));
        // QImage::save() creates no folders, so the one for the picture has to exist first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(image.save(path));
        return path;
    }

    MediaGalleryDrawer& showDrawer()
    {
        drawer = std::make_unique<MediaGalleryDrawer>(*editor, editor->controllers().imports(),
                                                      editor->controllers().workspace());
        drawer->resize(640, 760);
        drawer->show();
        // EXPECT and not ASSERT, as a function that returns a value cannot use the ASSERT macros.
        // The window has to be on screen before pointer events are sent to it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(drawer.get()));
        // Reads the library again now that the test has put its files there, and returns only when
        // the listing is complete, so callers can use the cards at once.
        model().reload();
        EXPECT_TRUE(waitFor([&] { return !model().isReloading(); }));
        return *drawer;
    }

    MediaGalleryModel& model() { return editor->controllers().imports().mediaGalleryModel(); }

    template <class T>
    T* child(const QString& name)
    {
        auto* found = drawer->findChild<T*>(name);
        // Puts the object name into the failure, since a null pointer alone would not tell which
        // child is missing.
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QString text(const QString& name) { return child<QLabel>(name)->text(); }

    int rowOf(const QString& fileName)
    {
        // Looks the card up by file name, so that a test with several files does not depend on how
        // the drawer sorts them. The row counts within the current page, as the card view holds no
        // more than that.
        const auto& items = drawer->cardView().items();
        for (size_t row = 0; row < items.size(); ++row)
            if (items[row].url.fileName() == fileName)
                return int(row);
        ADD_FAILURE() << "no card " << fileName.toStdString();
        return -1;
    }

    // Moves the pointer over a card's part and clicks it.
    void click(int row, MediaGalleryCardPart part)
    {
        MediaGalleryCardView& view = drawer->cardView();
        const MediaGalleryItem& item = view.items()[size_t(row)];
        const QRectF card(view.cardRect(row));
        // The pointer goes to the preview first because the card shows its buttons only while
        // hovered; the click on a button has to wait for that.
        const QPoint preview = MediaGalleryCard::previewRect(card).center().toPoint();
        QTest::mouseMove(view.viewport(), preview);
        // A failed ASSERT leaves this helper only; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(waitFor([&] { return MediaGalleryCard::showsButtons(view.hoverOf(row)); }));
        // Which buttons a card has depends on the kind of its item, and so does the place of each,
        // so the kind is part of the lookup.
        const QPoint target =
            part == MediaGalleryCardPart::preview
                ? preview
                : MediaGalleryCard::buttonRect(card, item.kind, part).center().toPoint();
        QTest::mouseMove(view.viewport(), target);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, target);
    }

    static void screenshot(QWidget& widget, const QString& name)
    {
        // Without the variable nothing is drawn or written. The folder must exist already, as
        // save() does not make it.
        if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty())
            widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    std::vector<TimelineClip> clips(TimelineTrackKind kind)
    {
        // Gives a copy of the first track of that kind. A timeline without such a track gives the
        // same empty list as a track without clips.
        for (const auto& track : editor->state().editorTimeline.tracks)
            if (track.kind == kind)
                return track.clips;
        return {};
    }

    // Stays empty until showDrawer(), which leaves a test room to fill the library first.
    std::unique_ptr<MediaGalleryDrawer> drawer;
};

TEST_F(MediaGalleryDrawerTest, FiftyOneItemsMakeTwoPagesWithTheirButtonsAndThumbnails)
{
    // The numbers are padded to two digits, shot-00 to shot-50, so that the search for "shot-0"
    // further down finds exactly ten.
    for (int i = 0; i < 51; ++i)
        picture(library(QStringLiteral("Images/shot-%1.png").arg(i, 2, 10, QLatin1Char('0'))),
                i * 37);
    showDrawer();
    // A page holds 50 items, so the 51st is the smallest count that needs a second one.
    EXPECT_EQ(text("mediaGalleryRange"), "1-50 of 51 items");
    EXPECT_TRUE(child<QWidget>("mediaGalleryPagination")->isVisible());
    EXPECT_EQ(text("mediaGalleryPageText"), "Page 1 of 2");
    auto* previous = child<QAbstractButton>("mediaGalleryPreviousPage");
    auto* next = child<QAbstractButton>("mediaGalleryNextPage");
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(drawer->cardView().items().size(), 50u);
    // Four columns.
    EXPECT_EQ(drawer->cardView().cardRect(0).top(), drawer->cardView().cardRect(3).top());
    EXPECT_GT(drawer->cardView().cardRect(4).top(), drawer->cardView().cardRect(3).top());
    // The cards on screen get their pictures; those below the fold wait.
    const auto visible = drawer->cardView().visibleItems();
    ASSERT_FALSE(visible.empty());
    // Some cards must lie out of sight, or the later check that the last one has no thumbnail
    // would mean nothing.
    EXPECT_LT(visible.size(), 50u);
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(visible.begin(), visible.end(), [&](const MediaGalleryItem& item) {
            return model().thumbnails().thumbnail(item.id()) != nullptr;
        });
    }));
    // Thumbnails are made for the cards in view, so the last card of the page still has none
    // although all the visible ones are done.
    EXPECT_FALSE(model().thumbnails().thumbnail(drawer->cardView().items().back().id()));
    // Marks a single favourite, which the favourites filter below relies on to show one item.
    click(0, MediaGalleryCardPart::favorite);
    ASSERT_TRUE(waitFor([&] { return !model().state().favoriteItemIDs.isEmpty(); }));
    QTest::mouseMove(
        drawer->cardView().viewport(),
        MediaGalleryCard::previewRect(QRectF(drawer->cardView().cardRect(1))).center().toPoint());
    screenshot(*drawer, "media_gallery_51_items_hovered");

    next->click();
    EXPECT_EQ(text("mediaGalleryPageText"), "Page 2 of 2");
    // The second page starts at 50 + 1 = 51 and ends at the last item, also 51.
    EXPECT_EQ(text("mediaGalleryRange"), "51-51 of 51 items");
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());

    // A filter returns to the first page; fifty items show no page buttons.
    child<QAbstractButton>("mediaGalleryFilter_favorites")->click();
    // The filter is applied while page 2 is showing. One item has no second page, so the view must
    // go back to the first for it to appear.
    EXPECT_EQ(text("mediaGalleryRange"), "1-1 of 1 items");
    EXPECT_FALSE(child<QWidget>("mediaGalleryPagination")->isVisible());
    child<QAbstractButton>("mediaGalleryFilter_all")->click();
    // Typed key by key into the field. It matches shot-00 to shot-09, and ten items fit on one
    // page.
    QTest::keyClicks(child<QWidget>("mediaGallerySearch"), "shot-0");
    EXPECT_EQ(text("mediaGalleryRange"), "1-10 of 10 items");
    EXPECT_TRUE(child<QWidget>("mediaGalleryClearSearch")->isVisible());
    child<QAbstractButton>("mediaGalleryClearSearch")->click();
    // Clearing has to reach the model's query too, not just empty the field.
    EXPECT_EQ(model().state().searchQuery, "");
    EXPECT_FALSE(child<QWidget>("mediaGalleryClearSearch")->isVisible());
}

TEST_F(MediaGalleryDrawerTest, CardButtonsFollowTheKindAndAddToTheTimeline)
{
    // With several dots in the name, only the last suffix may be dropped for display: "a.b.c.png"
    // becomes "a.b.c", not "a".
    picture(library("Images/a.b.c.png"), 200);
    ASSERT_TRUE(generateTone(library("Sounds/voice.wav"), 1.0));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(library("JSON/trace.json")).open(QIODevice::WriteOnly);
    showDrawer();
    ASSERT_EQ(drawer->cardView().items().size(), 2u); // the trace only under JSON
    EXPECT_EQ(
        MediaGalleryListing::displayName(drawer->cardView().items()[size_t(rowOf("a.b.c.png"))]),
        "a.b.c");

    // The screen track already holds the fixture's clip, so its count is compared with the one
    // from before; the audio track starts out empty.
    const size_t screenBefore = clips(TimelineTrackKind::screen).size();
    click(rowOf("a.b.c.png"), MediaGalleryCardPart::add);
    ASSERT_TRUE(waitFor([&] { return clips(TimelineTrackKind::screen).size() > screenBefore; }));
    // The new clip goes to the end of the track, behind the one that was there.
    EXPECT_EQ(clips(TimelineTrackKind::screen).back().sourceURL.fileName(), "a.b.c.png");
    EXPECT_TRUE(clips(TimelineTrackKind::audio).empty());
    click(rowOf("voice.wav"), MediaGalleryCardPart::add);
    ASSERT_TRUE(waitFor([&] { return clips(TimelineTrackKind::audio).size() == 1; }));
    // The sound went to the audio track alone: the screen track still has just the picture added
    // to it.
    EXPECT_EQ(clips(TimelineTrackKind::screen).size(), screenBefore + 1);

    child<QAbstractButton>("mediaGalleryFilter_json")->click();
    ASSERT_EQ(drawer->cardView().items().size(), 1u);
    MediaGalleryCardView& view = drawer->cardView();
    const QRectF card(view.cardRect(0));
    QTest::mouseMove(view.viewport(), MediaGalleryCard::previewRect(card).center().toPoint());
    ASSERT_TRUE(waitFor([&] { return MediaGalleryCard::showsButtons(view.hoverOf(0)); }));
    // The listing read again with a new size keeps the buttons under the resting pointer.
    std::vector<MediaGalleryItem> reread = view.items();
    // A different size makes the item unequal to the one on display, so the view is handed a real
    // change while the row and the file stay the same.
    reread[0].fileSize += 1;
    view.setItems(reread);
    EXPECT_TRUE(MediaGalleryCard::showsButtons(view.hoverOf(0)));
    // Star and delete only: where add and optimise sit on other cards there is nothing.
    EXPECT_EQ(MediaGalleryCard::buttons(MediaGalleryAssetKind::json),
              (std::vector{MediaGalleryCardPart::favorite, MediaGalleryCardPart::remove}));
    const QRectF favorite = MediaGalleryCard::buttonRect(card, MediaGalleryAssetKind::json,
                                                         MediaGalleryCardPart::favorite);
    // The point lies 28 px left of the star's centre. With no button there on this kind of card,
    // it must count as part of the preview.
    EXPECT_EQ(MediaGalleryCard::partAt(card, MediaGalleryAssetKind::json,
                                       favorite.center() - QPointF(28, 0), true),
              MediaGalleryCardPart::preview);
    // Leaving the card hides its buttons.
    QTest::mouseMove(drawer.get(), QPoint(5, 5));
    ASSERT_TRUE(waitFor([&] { return !view.hoverOf(0).card; }));
}

TEST_F(MediaGalleryDrawerTest, EmptyLibraryInvitesDropsAndADropImportsTheMovieOnly)
{
    showDrawer();
    EXPECT_EQ(text("mediaGalleryEmptyTitle"), "Drop media here");
    EXPECT_EQ(text("mediaGalleryRange"), "0 of 0 items");
    screenshot(*drawer, "media_gallery_empty");

    const QString movie = home.filePath("in/clip.mov");
    ASSERT_TRUE(generateVideo(movie, {160, 120, 5, 1, false}));
    // An empty text file that goes along with the movie, to show that a mixed drop is accepted and
    // the unsuitable file left out.
    QFile(home.filePath("in/notes.txt")).open(QIODevice::WriteOnly);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(movie), QUrl::fromLocalFile(home.filePath("in/notes.txt"))});
    const QPoint inside(320, 300);
    // The drag events are made by hand and sent straight to the drawer, without a real drag.
    // sendEvent() returns after the drawer has handled them, so acceptance and highlight can be
    // read at once.
    QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(drawer.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(editor->controllers().workspace().state().isMediaGalleryDropTargeted);
    // Lets pending updates run, so that the picture shows the highlight.
    QApplication::processEvents();
    screenshot(*drawer, "media_gallery_drop_highlight");
    QDropEvent drop(QPointF(inside), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(drawer.get(), &drop);
    // The highlight ends with the drop itself and does not wait for the import.
    EXPECT_FALSE(editor->controllers().workspace().state().isMediaGalleryDropTargeted);
    // The import goes on after the drop event has returned, and gets up to 15 seconds.
    ASSERT_TRUE(waitFor([&] { return model().state().statusMessage.has_value(); }, 15000));
    // Two files were dropped but one is counted, as the text file is not imported.
    EXPECT_EQ(model().state().statusMessage, "Imported 1 file");
    // The message can be there before the card is, so the listing gets a wait of its own.
    ASSERT_TRUE(waitFor([&] { return drawer->cardView().items().size() == 1; }));
    EXPECT_EQ(drawer->cardView().items()[0].url.fileName(), "clip.mov");

    // Plain text is no drop for the drawer.
    QMimeData words;
    words.setText("hello");
    QDragEnterEvent refused(inside, Qt::CopyAction, &words, Qt::LeftButton, {});
    QApplication::sendEvent(drawer.get(), &refused);
    // A refused drag must leave the highlight off as well, or the drawer would invite a drop that
    // it does not take.
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(editor->controllers().workspace().state().isMediaGalleryDropTargeted);
}

TEST_F(MediaGalleryDrawerTest, ACardDroppedOnTheEditorIsAppended)
{
    const QString movie = library("Videos/take-2.mov");
    QDir().mkpath(QFileInfo(movie).absolutePath());
    ASSERT_TRUE(generateVideo(movie, {160, 120, 5, 1, false}));
    showDrawer();
    ASSERT_EQ(drawer->cardView().items().size(), 1u);
    const size_t before = clips(TimelineTrackKind::screen).size();
    // dragData() hands over a new object that the caller owns; in a real drag QDrag would take it,
    // here the unique_ptr does.
    std::unique_ptr<QMimeData> data(MediaGalleryCardView::dragData(drawer->cardView().items()[0]));
    EXPECT_TRUE(data->hasUrls());
    EXPECT_TRUE(data->hasFormat("text/uri-list"));
    // Passes the card's own drag data to the editor's drop handling, which joins the two ends of a
    // drag without moving the pointer.
    ASSERT_TRUE(editor->controllers().imports().handleEditorDrop(*data));
    ASSERT_TRUE(
        waitFor([&] { return clips(TimelineTrackKind::screen).size() == before + 1; }, 15000));
    // The full path is compared, not just the name: the clip must use the library's file where it
    // lies, not a copy of it.
    EXPECT_EQ(clips(TimelineTrackKind::screen).back().sourceURL.toLocalFile(), movie);
}

TEST_F(MediaGalleryDrawerTest, DeletingAsksFirstThenMovesTheFileToTheTrash)
{
    const QString doomed = picture(library("Images/x.png"), 10);
    showDrawer();
    // Answers the question once it shows, whenever that is.
    const auto answer = [this](const QString& button) {
        // The drawer owns the timer, so one that never finds its question goes away with the
        // drawer.
        auto* poll = new QTimer(drawer.get());
        poll->setInterval(20);
        // The timer fires after answer() has returned, so the pointer and the button text are
        // captured by value.
        QObject::connect(poll, &QTimer::timeout, [poll, button] {
            // The question is a window of its own, so it is looked for among the application's
            // top-level widgets.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (!box || !box->isVisible())
                    continue;
                EXPECT_EQ(box->text(), "Delete \"x.png\"?");
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == button)
                        b->click();
                // The timer is inside its own signal here and cannot be deleted on the spot. It is
                // stopped as well, so that it does not answer a later question.
                poll->deleteLater();
                poll->stop();
                return;
            }
        });
        poll->start();
    };
    // Set up before the click: a message box that runs its own event loop would hold the click
    // until someone answers, and the timer still fires within that loop.
    answer("Cancel");
    click(0, MediaGalleryCardPart::remove);
    EXPECT_TRUE(QFile::exists(doomed));
    answer("Delete");
    click(0, MediaGalleryCardPart::remove);
    ASSERT_TRUE(waitFor([&] { return model().state().statusMessage.has_value(); }));
    EXPECT_EQ(text("mediaGalleryStatus"), "Deleted x.png");
    EXPECT_FALSE(QFile::exists(doomed));
    // The file has been moved and not erased: the home trash keeps it under its own name in
    // "files".
    EXPECT_TRUE(QFile::exists(FileTrash::homeTrashDirectory() + "/files/x.png"));
    // Once the only picture is gone, the drawer has to return to its empty state, which follows
    // when the listing has caught up.
    ASSERT_TRUE(waitFor([&] { return text("mediaGalleryEmptyTitle") == "Drop media here"; }));
}

} // namespace
} // namespace frambolt::test
