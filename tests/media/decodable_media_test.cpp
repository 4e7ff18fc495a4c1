// The check every door runs before a file enters: real media made by ffmpeg passes, files that
// cannot be decoded as their names promise are refused by name and reason.
#include "media/decodable_media.h"

#include "media/still_image_encoding.h"

#include "support/media_generator.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace frambolt;

namespace {

// The file closes on return, so the bytes are on disk before the check opens it.
void writeDecodableCase(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Uses EXPECT because gtest's ASSERT macros can't stand in a function that returns a value. If the
// file can't be opened, the test is marked failed and goes on with empty bytes.
QByteArray decodableCaseBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Makes one good file of each kind before every test. The tests check these as they are, or derive
// their bad files from them by cutting, damaging or renaming.
class DecodableMediaTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Large enough that 20 kB is a small part of each movie; one with its index first.
        test::GeneratedVideo large;
        large.width = 640;
        large.height = 360;
        ASSERT_TRUE(test::generateVideo(path("movie.mp4"), large));
        // The same movie with its index moved to the front. Cut to 20 kB, this one still has its
        // index while movie.mp4 has lost it, and the two are refused for different reasons.
        large.extraArguments = {"-movflags", "+faststart"};
        ASSERT_TRUE(test::generateVideo(path("streamed.mp4"), large));
        test::GeneratedVideo mute;
        mute.seconds = 1;
        mute.withAudio = false;
        ASSERT_TRUE(test::generateVideo(path("clip.mov"), mute));
        ASSERT_TRUE(test::generateTone(path("voice.m4a"), 0.5));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(path("photo.png")));
        ASSERT_TRUE(picture.save(path("photo.jpg")));
        // Empty where HEIC can't be encoded; photo.heic then doesn't exist, and the HEIC checks
        // are skipped.
        heic = encodeHEIC(picture, 0.9);
        if (heic)
            writeDecodableCase(path("photo.heic"), *heic);
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::optional<QByteArray> heic; // none where libheif has no encoder to make one
};

TEST_F(DecodableMediaTest, WholeMediaPassesAsWhatItsNamePromises)
{
    // movie.mp4 is listed twice: a file promised as sound may hold a video as well, as long as it
    // has an audio stream.
    const struct {
        const char* name;
        PromisedMedia promised;
    } cases[] = {
        {"movie.mp4", PromisedMedia::video},   {"streamed.mp4", PromisedMedia::video},
        {"clip.mov", PromisedMedia::video},    {"voice.m4a", PromisedMedia::sound},
        {"movie.mp4", PromisedMedia::sound},   {"photo.png", PromisedMedia::picture},
        {"photo.jpg", PromisedMedia::picture},
    };
    for (const auto& c : cases) {
        const auto checked = checkDecodableMedia(path(c.name), c.promised);
        // The message after the check is only evaluated when it fails, so error() isn't called on
        // a success.
        EXPECT_TRUE(checked) << c.name << ": " << checked.error().message.toStdString();
    }
    if (heic) {
        EXPECT_TRUE(checkDecodableMedia(path("photo.heic"), PromisedMedia::picture));
        // Its container without the picture's boxes.
        writeDecodableCase(path("cut.heic"), heic->left(24));
        EXPECT_FALSE(checkDecodableMedia(path("cut.heic"), PromisedMedia::picture));
    }
    // Read through a descriptor the caller holds, its offset untouched.
    QFile open(path("photo.png"));
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));
    EXPECT_TRUE(checkDecodableMedia(path("photo.png"), PromisedMedia::picture, open.handle()));
    // Seeking by 0 from the current position moves nothing and returns the offset. The caller
    // shares it with the check through the descriptor, so a check that read and didn't restore it
    // would show here.
    EXPECT_EQ(::lseek(open.handle(), 0, SEEK_CUR), 0);
}

TEST_F(DecodableMediaTest, UndecodableFilesAreRefusedByNameAndReason)
{
    writeDecodableCase(path("notes.mp4"), "These are notes, not frames.\n");
    writeDecodableCase(path("cut.mp4"), decodableCaseBytes(path("movie.mp4")).left(20 * 1024));
    writeDecodableCase(path("cut-streamed.mp4"),
                       decodableCaseBytes(path("streamed.mp4")).left(20 * 1024));
    writeDecodableCase(path("empty.mp4"), {});
    // A sound picture under a movie's name: the content decides, not the ending.
    QFile::copy(path("photo.png"), path("photo.mov"));
    ASSERT_TRUE(QDir().mkpath(path("x.mp4")));
    writeDecodableCase(path("notes.png"), "These are notes, not pixels.\n");
    // A picture's signature without the header that gives its size.
    writeDecodableCase(path("head.png"), decodableCaseBytes(path("photo.png")).left(12));
    // Its whole header, then damaged pixel data: only decoding tells.
    QByteArray damaged = decodableCaseBytes(path("photo.png"));
    // Skips the four letters of the chunk's type. Without an IDAT, indexOf gives -1 and this
    // becomes 3, which the assertion below catches.
    const qsizetype pixels = damaged.indexOf("IDAT") + 4;
    ASSERT_GT(pixels, 4);
    // Overwrites everything from the pixel data to the end with as many bytes, so the file keeps
    // its size and the header its contents.
    damaged.replace(pixels, damaged.size() - pixels, QByteArray(damaged.size() - pixels, '\x5a'));
    writeDecodableCase(path("damaged.png"), damaged);
    // A pipe with no writer: an ordinary blocking open for reading would wait here forever, so the
    // check has to see the file's type first.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.mp4")).constData(), 0600), 0);
    // The clip was made without sound, so under this name it is a readable file that lacks what it
    // promises.
    QFile::copy(path("clip.mov"), path("mute.m4a"));

    // gone.mp4 is never created. The folder x.mp4 appears under two promises, since videos and
    // pictures must both refuse it with the same words.
    const struct {
        const char* name;
        PromisedMedia promised;
        MediaErrorCode code;
        QString message; // the start of it where FFmpeg words the rest
    } cases[] = {
        {"notes.mp4", PromisedMedia::video, MediaErrorCode::notMedia,
         "notes.mp4: can't be read as a video ("},
        {"cut.mp4", PromisedMedia::video, MediaErrorCode::notMedia,
         "cut.mp4: can't be read as a video ("},
        {"cut-streamed.mp4", PromisedMedia::video, MediaErrorCode::notMedia,
         "cut-streamed.mp4: the file is cut short: its video runs past the end of the file"},
        {"empty.mp4", PromisedMedia::video, MediaErrorCode::notMedia,
         "empty.mp4: the file is empty"},
        {"photo.mov", PromisedMedia::video, MediaErrorCode::notMedia,
         "photo.mov: it holds a picture, not a video"},
        {"x.mp4", PromisedMedia::video, MediaErrorCode::notMedia,
         "x.mp4: it is a folder, not a file"},
        {"gone.mp4", PromisedMedia::video, MediaErrorCode::fileNotFound,
         "gone.mp4: the file doesn't exist"},
        {"pipe.mp4", PromisedMedia::video, MediaErrorCode::notMedia,
         "pipe.mp4: it is not a regular file"},
        {"voice.m4a", PromisedMedia::video, MediaErrorCode::noVideo,
         "voice.m4a: it holds no video"},
        {"mute.m4a", PromisedMedia::sound, MediaErrorCode::noAudio, "mute.m4a: it holds no sound"},
        {"notes.png", PromisedMedia::picture, MediaErrorCode::notMedia,
         "notes.png: can't be read as a picture"},
        {"head.png", PromisedMedia::picture, MediaErrorCode::notMedia,
         "head.png: can't be read as a picture"},
        {"damaged.png", PromisedMedia::picture, MediaErrorCode::decodeFailed,
         "damaged.png: the picture can't be decoded ("},
        {"x.mp4", PromisedMedia::picture, MediaErrorCode::notMedia,
         "x.mp4: it is a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto checked = checkDecodableMedia(path(c.name), c.promised);
        // Ends the test at the first file that passes, as there is no error to look at then.
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().code, c.code);
        // Compares the start only: where a message ends in an open bracket, the reason inside
        // comes from FFmpeg and may differ between its versions.
        EXPECT_TRUE(checked.error().message.startsWith(c.message))
            << checked.error().message.toStdString();
    }
}

} // namespace
