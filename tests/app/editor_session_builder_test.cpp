// Sessions for single media files and the names of new project files and library copies.
#include "app/model/editor_session_builder.h"

#include "capture/recording/recording_artifacts.h"

#include "support/media_generator.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace frambolt {
namespace {

// Every path is built from the temporary home of the base class, so the projects and videos
// folders that the tests fill do not touch the real ones.
class EditorSessionBuilderTest : public test::TempHomeTest {
protected:
    // Puts a file below the temporary home, making its folders first, and returns the full path.
    // The default bytes cannot be decoded, which is what the fallback tests need. The file is
    // closed when the function returns, so the caller finds its content on disk.
    QString write(const QString& name, const QByteArray& bytes = "not media")
    {
        const QString path = home.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static const TimelineClip& onlyScreenClip(const EditorSession& session)
    {
        // The search compares the kind of each track and stops at the first screen track. The
        // returned reference points into the session, so the session must be a named object that
        // outlives it.
        const auto screen = std::ranges::find(session.timeline.tracks, TimelineTrackKind::screen,
                                              &TimelineTrack::kind);
        EXPECT_EQ(screen->clips.size(), 1u);
        return screen->clips.front();
    }
};

TEST_F(EditorSessionBuilderTest, AVideoLastsTheLongerOfItsOwnAndThePreferredDuration)
{
    const QString path = home.filePath("Demo.MOV");
    ASSERT_TRUE(test::generateVideo(
        path, {.width = 640, .height = 360, .seconds = 1.0, .withAudio = false}));
    const QUrl url = QUrl::fromLocalFile(path);

    const EditorSession own = buildEditorSession(url, std::nullopt);
    EXPECT_EQ(own.mediaType, EditorMediaType::video); // extensions compare lower-cased
    // The length is read from the encoded file, so it is compared with a tolerance of 0.05 instead
    // of exactly.
    EXPECT_NEAR(own.timelineDuration, 1.0, 0.05);
    // 640 / 360 is the same ratio as 16 / 9, so the preset is derived from the picture's size.
    EXPECT_EQ(own.preferredCanvasAspectRatioPreset, AspectRatioPreset::ratio16x9);
    EXPECT_EQ(own.title, "Demo.MOV");
    // The timeline's name drops the extension, while the title and the clip keep the full file
    // name.
    EXPECT_EQ(own.timeline.name, "Demo");
    EXPECT_EQ(own.timeline.tracks.size(), 5u);
    EXPECT_FALSE(own.projectFileURL.has_value());
    EXPECT_FALSE(own.mouseTraceSidecarURL.has_value());
    EXPECT_FALSE(own.beginTitleEditingOnAppear);
    const TimelineClip& clip = onlyScreenClip(own);
    EXPECT_EQ(clip.name, "Demo.MOV");
    EXPECT_EQ(clip.sourceURL, url);
    // The single clip starts at 0 and fills the whole timeline, so both lengths must be the same
    // number.
    EXPECT_DOUBLE_EQ(clip.duration, own.timelineDuration);
    EXPECT_DOUBLE_EQ(clip.startTime, 0);
    EXPECT_DOUBLE_EQ(clip.zoomPlaybackRate, 1);
    EXPECT_DOUBLE_EQ(clip.audioVolume, 1);
    EXPECT_FALSE(clip.editorState.has_value());

    // 12.5 is longer than the measured second and wins; 0.4 is shorter, so the file's own length
    // stays.
    EXPECT_DOUBLE_EQ(buildEditorSession(url, 12.5).timelineDuration, 12.5);
    EXPECT_NEAR(buildEditorSession(url, 0.4).timelineDuration, 1.0, 0.05);

    // Two builds of the same file are two new projects.
    EXPECT_NE(buildEditorSession(url, std::nullopt).projectID, own.projectID);
}

TEST_F(EditorSessionBuilderTest, UnreadableAndNonVideoFilesFallBack)
{
    struct Case {
        const char* name;
        std::optional<double> preferred;
        EditorMediaType type;
        double duration;
    };
    // With no readable length a video falls to the minimum of 0.1 unless a longer one is
    // preferred. Any other extension, even for sound or JSON, is treated as an image and lasts 2.0
    // by default. A preferred 0.0 is still a given value: it is raised to 0.1 and does not bring
    // back the default.
    for (const Case& c : {Case{"broken.mp4", std::nullopt, EditorMediaType::video, 0.1},
                          Case{"broken.m4v", 3.0, EditorMediaType::video, 3.0},
                          Case{"picture.png", std::nullopt, EditorMediaType::image, 2.0},
                          Case{"picture.png", 0.0, EditorMediaType::image, 0.1},
                          Case{"voice.wav", std::nullopt, EditorMediaType::image, 2.0},
                          Case{"trace.json", 4.0, EditorMediaType::image, 4.0}}) {
        const EditorSession session =
            buildEditorSession(QUrl::fromLocalFile(write(c.name)), c.preferred);
        EXPECT_EQ(session.mediaType, c.type) << c.name;
        EXPECT_DOUBLE_EQ(session.timelineDuration, c.duration) << c.name;
        // None of these files yields a picture size, so no canvas ratio can be suggested; the
        // case's name in the message tells which row failed.
        EXPECT_FALSE(session.preferredCanvasAspectRatioPreset.has_value()) << c.name;
        EXPECT_EQ(onlyScreenClip(session).duration, c.duration) << c.name;
    }
}

TEST_F(EditorSessionBuilderTest, NewProjectFilesAreNamedAfterTheSourceAndNeverTaken)
{
    // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. On
    // failure it returns an empty name, so the comparison in the caller fails too instead of
    // reading an absent URL.
    const auto name = [](const char* source) {
        const auto url = uniqueZelProjectURL(QUrl::fromLocalFile(QStringLiteral("/tmp/") + source));
        EXPECT_TRUE(url.has_value());
        return url ? QFileInfo(url->toLocalFile()).fileName() : QString();
    };
    EXPECT_EQ(name("a:b?.mov"), "edit-a_b_.zel");
    EXPECT_EQ(name("Edit-Demo.mov"), "Edit-Demo.zel");
    // The stem is three blanks, which trims to nothing, so the placeholder name is used.
    EXPECT_EQ(name("   .mov"), "edit-Untitled.zel");
    // Only the last extension is removed, so the ".tar" stays part of the name.
    EXPECT_EQ(name("archive.tar.gz"), "edit-archive.tar.zel");

    const auto first = uniqueZelProjectURL(QUrl::fromLocalFile("/tmp/a:b?.mov"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(QFileInfo(first->toLocalFile()).absolutePath(),
              home.filePath(".local/share/Frambolt/Projects"));
    // Asking for a name does not reserve it. Only a file that exists makes the next call move on,
    // so the test has to write each name it wants to be taken.
    write(".local/share/Frambolt/Projects/edit-a_b_.zel");
    // The number goes before the extension after a space and starts at 2, since the file without a
    // number counts as the first.
    EXPECT_EQ(name("a:b?.mov"), "edit-a_b_ 2.zel");
    write(".local/share/Frambolt/Projects/edit-a_b_ 2.zel");
    EXPECT_EQ(name("a:b?.mov"), "edit-a_b_ 3.zel");

    // A projects folder that cannot be made is reported, not guessed around.
    QFile::remove(home.filePath(".local/share/Frambolt/Projects/edit-a_b_.zel"));
    QFile::remove(home.filePath(".local/share/Frambolt/Projects/edit-a_b_ 2.zel"));
    QDir(home.filePath(".local/share/Frambolt/Projects")).removeRecursively();
    // A plain file now stands at the folder's path, so the folder can be neither found nor
    // created. The folder had to be removed first to free that path.
    write(".local/share/Frambolt/Projects", "a file where the folder belongs");
    EXPECT_FALSE(uniqueZelProjectURL(QUrl::fromLocalFile("/tmp/clip.mov")).has_value());
}

TEST_F(EditorSessionBuilderTest, LibraryCopiesTakeTheNextFreeHyphenatedName)
{
    // Both the plain name and number 2 are taken, so the search has to go one step further.
    // Library copies join the number with a hyphen, unlike project files, which use a space.
    write("Videos/clip.mov");
    write("Videos/clip-2.mov");
    const QUrl folder = QUrl::fromLocalFile(home.filePath("Videos"));
    EXPECT_EQ(uniqueSharedMediaLibraryURL(folder, "clip.mov").toLocalFile(),
              home.filePath("Videos/clip-3.mov"));
    // A name that is still free is returned unchanged, with no number added.
    EXPECT_EQ(uniqueSharedMediaLibraryURL(folder, "other.mov").toLocalFile(),
              home.filePath("Videos/other.mov"));
}

// Needs no temporary home, since these functions only turn one string into another.
TEST(EditorSessionNamingTest, ProjectStems)
{
    EXPECT_EQ(sanitizeProjectStem(" a/b:c "), "a_b_c");
    EXPECT_EQ(sanitizeProjectStem("x\\?%*|\"<>y"), "x________y");
    EXPECT_EQ(sanitizeProjectStem("\n\t "), "");
    EXPECT_EQ(projectFileStem("Edit-Demo"), "Edit-Demo");
    EXPECT_EQ(projectFileStem("demo"), "edit-demo");
    EXPECT_EQ(projectFileStem("  demo \n"), "edit-demo");
    EXPECT_EQ(projectFileStem("   "), "edit-Untitled");
}

TEST(EditorSessionNamingTest, PixelSizesOfGeneratedMedia)
{
    // The folder and all generated files are deleted when the test ends, so nothing is left for a
    // later run to find.
    QTemporaryDir dir;
    test::GeneratedVideo video;
    video.width = 320;
    video.height = 240;
    video.seconds = 0.5;
    video.withAudio = false;
    ASSERT_TRUE(test::generateVideo(dir.filePath("landscape.mp4"), video));
    // The same picture, to be shown turned a quarter: the stream carries a display matrix.
    ASSERT_TRUE(test::runFfmpeg({"-i", dir.filePath("landscape.mp4"), "-c", "copy",
                                 "-metadata:s:v:0", "rotate=90", dir.filePath("portrait.mp4")}));
    ASSERT_TRUE(test::generateTone(dir.filePath("tone.m4a"), 0.5));
    ASSERT_TRUE(QImage(64, 48, QImage::Format_RGB32).save(dir.filePath("still.png")));

    EXPECT_EQ(videoPixelSize(QUrl::fromLocalFile(dir.filePath("landscape.mp4"))), QSizeF(320, 240));
    // Width and height change places because the turn stored in the stream is applied before the
    // size is returned.
    EXPECT_EQ(videoPixelSize(QUrl::fromLocalFile(dir.filePath("portrait.mp4"))), QSizeF(240, 320));
    EXPECT_FALSE(videoPixelSize(QUrl::fromLocalFile(dir.filePath("tone.m4a"))));
    EXPECT_FALSE(videoPixelSize(QUrl::fromLocalFile(dir.filePath("missing.mp4"))));

    EXPECT_EQ(imagePixelSize(QUrl::fromLocalFile(dir.filePath("still.png"))), QSizeF(64, 48));
    // A sound file exists and can be opened, yet it is no image, so there is no size rather than a
    // size of zero.
    EXPECT_FALSE(imagePixelSize(QUrl::fromLocalFile(dir.filePath("tone.m4a"))));

    EXPECT_NEAR(loadedMediaDuration(QUrl::fromLocalFile(dir.filePath("landscape.mp4"))), 0.5, 0.1);
    EXPECT_EQ(loadedMediaDuration(QUrl::fromLocalFile(dir.filePath("missing.mp4"))), 0);
}

} // namespace
} // namespace frambolt
