// The cards' thumbnails: made once per file on the pool, kept in a memory cache of 120 and on
// disk between runs, pictures and movies upright, nothing for sounds and traces.

#include "editor/media_gallery/media_gallery_thumbnails.h"
#include "media/thumbnail.h"
#include "media/thumbnail_disk_cache.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <QThread>

namespace frambolt::test {
namespace {

// A JPEG stored sideways with the EXIF orientation that turns it upright (6: 90° clockwise).
QByteArray sidewaysJpeg(const QImage& image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The JPEG writer puts its own start marker first and the pixels stay unturned, so only the
    // orientation spliced in below can make a reader turn them.
    image.save(&buffer, "JPEG", 95);
    // The lengths are spelled out because the data holds NUL bytes; without them each array would
    // end at its first NUL.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);
    tiff += char(6);
    tiff += QByteArray("\0\0\0", 3);
    tiff += QByteArray(4, '\0');
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // A JPEG segment's length is stored high byte first and counts its own two bytes but not the
    // marker. Here app1 is 6 + 26 = 32 bytes, so the length written is 34, as the bytes 0 and 34.
    segment += char((app1.size() + 2) >> 8);
    segment += char((app1.size() + 2) & 0xFF);
    // The segment goes straight after the two-byte start marker, and the rest of the picture
    // follows unchanged.
    return jpeg.left(2) + segment + app1 + jpeg.mid(2);
}

// Sets the display matrix of the movie's first track header to a 90° clockwise turn.
bool turnFirstTrack(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // The position found is that of the box's type, so the version byte lies 4 bytes on. Version 1
    // stores wider times and durations, which would move the matrix away from the offset used
    // below.
    const qsizetype tkhd = bytes.indexOf("tkhd");
    if (tkhd < 0 || bytes.at(tkhd + 4) != 0) // version 0 layout only
        return false;
    const unsigned char turned[36] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0x40, 0, 0, 0};
    // The matrix starts 44 bytes after the type in a version 0 header. Replacing 36 bytes by 36
    // keeps the file's length, so no box size or sample offset has to change.
    bytes.replace(tkhd + 44, 36, QByteArray(reinterpret_cast<const char*>(turned), 36));
    // Reading everything left the position at the end; without the seek the changed bytes would be
    // appended to the old ones.
    file.seek(0);
    return file.write(bytes) == bytes.size();
}

// Builds an item from its path alone. The kind comes from the URL and value() throws when there is
// none, so callers must use a name whose extension the rules know.
MediaGalleryItem itemAt(const QString& path)
{
    MediaGalleryItem item;
    item.url = QUrl::fromLocalFile(path);
    item.kind = MediaGalleryRules::assetKind(item.url).value();
    return item;
}

// Makes caches that share one disk cache, one generation counter and one set of removed ids, so a
// test can build a second cache and see what survives the first. The hooks and the generator
// capture the fixture, so a cache must not outlive it; the tests keep theirs as locals.
class MediaGalleryThumbnailsTest : public TempHomeTest {
protected:
    std::unique_ptr<MediaGalleryThumbnails> thumbnails(std::function<QStringList()> keep = {})
    {
        MediaGalleryThumbnails::Hooks hooks;
        // Every id counts as part of the library until a test puts it in removed.
        hooks.isInLibrary = [this](const QString& id) { return !removed.contains(id); };
        hooks.keepOrder = std::move(keep);
        hooks.log = [this](const QString& line) { logLines.push_back(line); };
        auto out = std::make_unique<MediaGalleryThumbnails>(std::move(hooks));
        out->setDiskCache(disk);
        // The real generator, counted.
        out->setGenerator([this](const MediaGalleryItem& item, int size) {
            // Counted before the work starts, so a failed generation counts too. A thumbnail read
            // from disk does not pass through here.
            ++generations;
            return generateMediaGalleryThumbnailResult(item, size);
        });
        return out;
    }

    // Writes a one-colour picture into the temporary home. It checks with EXPECT because a fatal
    // ASSERT cannot be used in a function that returns a value.
    QString picture(const QString& name, QSize size = {64, 48})
    {
        const QString path = home.filePath(name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    std::shared_ptr<ThumbnailDiskCache> disk =
        std::make_shared<ThumbnailDiskCache>(home.filePath("cache/thumbnails"));
    // Atomic because the generator adds to it on pool threads while the test reads it on its own.
    std::atomic_int generations = 0;
    QSet<QString> removed;
    QStringList logLines;
};

TEST_F(MediaGalleryThumbnailsTest, OneGenerationPerFileAndNoneForSoundsOrTraces)
{
    auto cache = thumbnails();
    const MediaGalleryItem photo = itemAt(picture("photo.png"));
    cache->ensure(photo);
    cache->ensure(photo); // already on its way: no second generation
    EXPECT_TRUE(cache->isLoading(photo.id()));
    ASSERT_TRUE(waitFor([&] { return cache->thumbnail(photo.id()); }));
    // With the thumbnail already in memory, a third request neither starts loading nor generates.
    cache->ensure(photo);
    EXPECT_FALSE(cache->isLoading(photo.id()));
    EXPECT_EQ(generations, 1);
    EXPECT_EQ(cache->thumbnail(photo.id())->size(), QSize(64, 48));

    for (const char* name : {"voice.wav", "trace.json"}) {
        // An empty file is enough, since these kinds are turned away before anything would read
        // their content.
        QFile(home.filePath(name)).open(QIODevice::WriteOnly);
        const MediaGalleryItem item = itemAt(home.filePath(name));
        cache->ensure(item);
        EXPECT_FALSE(cache->isLoading(item.id()));
        EXPECT_FALSE(cache->thumbnail(item.id()));
    }
    EXPECT_EQ(generations, 1);

    // A file that left the library while its picture was made gets no entry.
    const MediaGalleryItem gone = itemAt(picture("gone.png"));
    // Marked as removed before the request, so the answer is the same however fast the pool is.
    // The wait below watches isLoading because no thumbnail will ever arrive.
    removed.insert(gone.id());
    cache->ensure(gone);
    ASSERT_TRUE(waitFor([&] { return !cache->isLoading(gone.id()); }));
    EXPECT_FALSE(cache->thumbnail(gone.id()));
}

// The cards' pictures are made on the pool with the thumbnail: the middle of the picture scaled
// to fill the card's size; a new size remakes them from the thumbnails in memory.
TEST_F(MediaGalleryThumbnailsTest, CardPicturesAreMadeOnThePoolAtTheCardsSize)
{
    const QString path = home.filePath("wide.png");
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // Filling a 40 x 40 card scales 200 x 100 to 80 x 40 and cuts 20 pixels from each side, which
    // leaves source columns 50 to 149. Squeezing or an off-centre cut would bring red into the
    // points checked near the corners.
    for (int x = 50; x < 150; ++x) // the middle half blue: what a square card keeps
        for (int y = 0; y < 100; ++y)
            wide.setPixel(x, y, qRgb(0, 0, 255));
    ASSERT_TRUE(wide.save(path));
    const MediaGalleryItem item = itemAt(path);

    auto cache = thumbnails();
    // Set before the request, so that the card picture is made together with the thumbnail.
    cache->setCardPictureSize({40, 40});
    cache->ensure(item);
    ASSERT_TRUE(waitFor([&] { return cache->thumbnail(item.id()); }));
    const QImage* picture = cache->cardPicture(item.id());
    ASSERT_TRUE(picture); // arrives with the thumbnail
    EXPECT_EQ(picture->size(), QSize(40, 40));
    EXPECT_EQ(picture->format(), QImage::Format_ARGB32_Premultiplied);
    for (QPoint at : {QPoint(1, 1), QPoint(38, 38), QPoint(20, 20)})
        EXPECT_EQ(picture->pixelColor(at), QColor(Qt::blue)) << at.x() << "," << at.y();

    // A new size drops the old card pictures at once, so cardPicture gives null until the item is
    // requested again.
    cache->setCardPictureSize({60, 30});
    EXPECT_FALSE(cache->cardPicture(item.id()));
    cache->ensure(item);
    ASSERT_TRUE(waitFor([&] { return cache->cardPicture(item.id()); }));
    EXPECT_EQ(cache->cardPicture(item.id())->size(), QSize(60, 30));
    EXPECT_EQ(generations, 1); // from the thumbnail in memory, not made again

    cache->forget(item.id());
    EXPECT_FALSE(cache->cardPicture(item.id()));
    // A null image or an empty size gives a null picture.
    EXPECT_TRUE(mediaGalleryCardPicture(QImage(), {40, 40}).isNull());
    EXPECT_TRUE(mediaGalleryCardPicture(wide, {}).isNull());
}

TEST_F(MediaGalleryThumbnailsTest, TheHundredAndTwentyFirstPictureTrimsToTheKeepOrder)
{
    std::vector<MediaGalleryItem> items;
    for (int i = 0; i < 121; ++i)
        items.push_back(itemAt(picture(QStringLiteral("p%1.png").arg(i), {8, 8})));
    QStringList page; // the "current page": the first five
    for (int i = 0; i < 5; ++i)
        page.push_back(items[size_t(i)].id());
    auto cache = thumbnails([&] { return page; });
    // The first 120 are all in memory before the last one is requested; otherwise the pool could
    // finish them in another order and the newest would not be known.
    for (int i = 0; i < 120; ++i)
        cache->ensure(items[size_t(i)]);
    ASSERT_TRUE(waitFor([&] { return cache->cacheSize() == 120; }, 20000));
    // The 121st entry goes over the limit, and the trim then keeps only what the order names, not
    // the latest 120.
    cache->ensure(items[120]);
    ASSERT_TRUE(waitFor([&] { return !cache->isLoading(items[120].id()); }));
    // The newest, then the page, then nothing else: 6 remain.
    EXPECT_EQ(cache->cacheSize(), 6);
    EXPECT_TRUE(cache->thumbnail(items[120].id()));
    for (const QString& id : page)
        EXPECT_TRUE(cache->thumbnail(id));
}

TEST_F(MediaGalleryThumbnailsTest, ARestartReadsTheDiskAndATouchedFileIsMadeAgain)
{
    const MediaGalleryItem photo = itemAt(picture("photo.png"));
    {
        // The inner scope destroys this cache and its memory, so the next one can only find the
        // picture in the shared disk cache.
        auto first = thumbnails();
        first->ensure(photo);
        ASSERT_TRUE(waitFor([&] { return first->thumbnail(photo.id()); }));
    }
    EXPECT_EQ(generations, 1);
    auto restarted = thumbnails();
    restarted->ensure(photo);
    ASSERT_TRUE(waitFor([&] { return restarted->thumbnail(photo.id()); }));
    EXPECT_EQ(generations, 1);
    EXPECT_EQ(restarted->thumbnail(photo.id())->size(), QSize(64, 48));

    QFile file(photo.url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The content stays the same; only the modification time moves, and by a full minute, so that
    // even a coarse file clock shows a difference.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                 QFileDevice::FileModificationTime));
    file.close();
    // A fresh cache, so that memory cannot answer and the stored entry has to be judged against
    // the file's new time.
    auto later = thumbnails();
    later->ensure(photo);
    ASSERT_TRUE(waitFor([&] { return later->thumbnail(photo.id()); }));
    EXPECT_EQ(generations, 2);
}

TEST_F(MediaGalleryThumbnailsTest, CardsLeavingTheScreenDropTheirQueuedRequests)
{
    auto cache = thumbnails();
    // Hold the pool's four threads so the requests below stay queued.
    std::atomic_bool release = false;
    std::atomic_int started = 0;
    cache->setGenerator([&](const MediaGalleryItem& item, int size) {
        ++started;
        // The workers wait here until release is set, which fixes who is running and who is queued
        // while the visible list changes.
        while (!release)
            QThread::msleep(1);
        ++generations;
        return generateMediaGalleryThumbnailResult(item, size);
    });
    std::vector<MediaGalleryItem> items;
    for (int i = 0; i < 8; ++i)
        items.push_back(itemAt(picture(QStringLiteral("q%1.png").arg(i), {8, 8})));
    cache->requestVisible(items);
    // Only when four have started is it certain that the other four requests are still in the
    // queue.
    ASSERT_TRUE(waitFor([&] { return started == 4; }));
    // Scrolled on: only the first two are still on screen.
    cache->requestVisible({items[0], items[1]});
    release = true;
    // Dropped requests must stop counting as loading too, or this wait would run out.
    ASSERT_TRUE(waitFor([&] {
        return std::none_of(items.begin(), items.end(),
                            [&](const MediaGalleryItem& i) { return cache->isLoading(i.id()); });
    }));
    // The four running ones finish; the four queued ones never start.
    EXPECT_EQ(generations, 4);
    EXPECT_FALSE(cache->thumbnail(items[7].id()));
    // Dropping a request leaves no mark on the item, so it can be asked for again.
    cache->ensure(items[7]); // wanted again: made now
    ASSERT_TRUE(waitFor([&] { return cache->thumbnail(items[7].id()); }));
}

TEST_F(MediaGalleryThumbnailsTest, PicturesAndMoviesComeOutUprightWithinTheirSize)
{
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const QString jpeg = home.filePath("sideways.jpg");
    QFile file(jpeg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sidewaysJpeg(wide));
    file.close();
    // Stored as 400 x 200, it turns to 200 x 400 and then shrinks by 0.8 to fit 320. Without the
    // turn the result would be 320 x 160.
    auto result = generateMediaGalleryThumbnailResult(itemAt(jpeg), 320);
    ASSERT_TRUE(result.image);
    EXPECT_EQ(result.image->size(), QSize(160, 320));

    const QString movie = home.filePath("turned.mov");
    // The turned 320 x 160 movie already fits in 320, so here only the swapped sides show that the
    // matrix was followed.
    ASSERT_TRUE(generateVideo(movie, {320, 160, 10, 0.5, false}));
    ASSERT_TRUE(turnFirstTrack(movie));
    result = generateMediaGalleryThumbnailResult(itemAt(movie), 320);
    ASSERT_TRUE(result.image);
    EXPECT_EQ(result.image->size(), QSize(160, 320));

    QFile(home.filePath("voice.wav")).open(QIODevice::WriteOnly);
    result = generateMediaGalleryThumbnailResult(itemAt(home.filePath("voice.wav")), 320);
    EXPECT_FALSE(result.image);
    EXPECT_GE(result.elapsedMilliseconds, 0);
}

TEST(MediaGalleryPosterFrame, ATenthOfTheWayInAtMostEightyMilliseconds)
{
    // At 0.5 s a tenth is 0.05 s, at 10 s the limit of 0.08 applies, and at 0.8 s both agree.
    // Durations of 0.08 s or less, and those that are not finite, take the first frame.
    const std::vector<std::pair<double, double>> cases{
        {0.5, 0.05}, {10, 0.08}, {0.8, 0.08}, {0.05, 0}, {0.08, 0}, {NAN, 0}, {INFINITY, 0}};
    for (const auto& [duration, expected] : cases)
        EXPECT_NEAR(posterFrameTime(duration).seconds(), expected, 1e-9) << duration;
}

} // namespace
} // namespace frambolt::test
