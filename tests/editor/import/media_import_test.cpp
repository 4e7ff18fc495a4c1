// The media library import, drops, pastes and appends, on an editor of a project saving into
// a temporary home, with media made by ffmpeg.

#include "editor/import/dropped_media_files.h"
#include "editor/import/media_library_import.h"
#include "editor/import/mouse_trace_import.h"
#include "media/still_image_encoding.h"
#include "media/video_packet_statistics.h"
#include "editor/support/editor_view_test_support.h"
#include "project/file_system.h"
#include "project/media_library_backfill.h"
#include "project/mouse_trace_file.h"
#include "project/timeline_queries.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "editor/import/import_controller.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>

#include <limits>

#include <gmock/gmock.h>

#include <sys/stat.h>

namespace frambolt::test {
namespace {

// A still pointer sampled every second, inside the capture area.
QByteArray stillTraceJson(double duration, const QString& recordedName = {})
{
    MouseTraceFile file;
    file.recordedDurationSeconds = duration;
    file.sampleIntervalSeconds = 1;
    file.cursorSampleIntervalSeconds = 1.0 / 30.0;
    // The start is a fixed instant in UTC, so the encoded trace does not depend on the clock or
    // time zone of the machine. The end is a whole number of seconds later, because the cast drops
    // any fraction: a duration of 1.5 would end 1 s after the start.
    file.startedAt = QDateTime::fromSecsSinceEpoch(1741944413, Qt::UTC);
    file.endedAt = file.startedAt.addSecs(qint64(duration));
    file.captureAreaOnScreen = {0, 0, 1000, 500};
    // An empty name leaves the field at its default, and then the trace has its own file name
    // alone to tie it to a movie.
    if (!recordedName.isEmpty())
        file.sourceVideoFilename = recordedName;
    // The small tolerance keeps the last sample from being lost to rounding, so both ends of the
    // recording are sampled: a duration of 6 gives seven samples, at 0 to 6.
    for (double t = 0; t <= duration + 1e-9; t += 1) {
        MouseTraceSample sample;
        sample.timeOffsetSeconds = t;
        sample.screenX = 400;
        sample.screenY = 200;
        // The normalized values must agree with the screen point and the capture area. Across, 400
        // of 1000 is 0.4. Down, 200 of 500 is also 0.4 but stands here as 1 - 0.4 = 0.6, so the
        // vertical value counts from the opposite edge.
        sample.normalizedX = 0.4;
        sample.normalizedY = 0.6;
        sample.isInsideCaptureBounds = true;
        file.samples.push_back(sample);
    }
    // value() throws when the trace cannot be encoded, which fails the calling test at this point
    // and keeps an empty sidecar from being written.
    return encodeMouseTraceFile(file).value();
}

// Gives each test its own folder for temporary files and another for source media, both inside the
// temporary home. Since TMPDIR points there too, leftovers() can tell exactly what an import
// forgot to remove. Tests change the inherited session first and then call open(), because the
// editor is built from the session as it stands at that call.
class MediaImportTest : public EditorViewTest {
protected:
    MediaImportTest()
    {
        // The old value has to be read before the next line replaces it, or the destructor would
        // have nothing to put back.
        m_savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(home.filePath("tmp")));
        QDir().mkpath(home.filePath("tmp"));
        QDir().mkpath(home.filePath("in"));
    }
    // The environment belongs to the whole process, so without this a later test would be sent to
    // a folder of a home that is already gone. The derived destructor runs before the base one,
    // while the home still exists.
    ~MediaImportTest() override { qputenv("TMPDIR", m_savedTmp); }

    QString input(const QString& name) const { return home.filePath("in/" + name); }
    QString library(const QString& relative) const
    {
        // The library directory is used without a check for failure, so call this while the
        // library can still be prepared. The relative path includes the kind's folder, as in
        // "Videos/clip.mov".
        return FileSystem::framboltMediaDirectory()->toLocalFile() + "/" + relative;
    }
    QString video(const QString& name, double seconds = 1)
    {
        const QString path = input(name);
        // A movie is generated once per name and then reused, since encoding is slow. A second
        // call with the same name and another length returns the first file unchanged, so use a
        // new name for a new length.
        if (!QFile::exists(path)) {
            // This has to be an EXPECT: the ASSERT macros return without a value and do not
            // compile in a function that returns a string. A failure here is recorded, and the
            // test goes on with the path.
            EXPECT_TRUE(generateVideo(path, {160, 120, 5, seconds, false}));
        }
        return path;
    }
    QString tone(const QString& name, double seconds)
    {
        const QString path = input(name);
        // Unlike video(), this writes the file anew on each call, so a repeated name with another
        // length gets the new length.
        EXPECT_TRUE(generateTone(path, seconds));
        return path;
    }
    static QUrl url(const QString& path) { return QUrl::fromLocalFile(path); }
    // Every file left in the temporary import folder and hidden files in the library.
    QStringList leftovers() const
    {
        QStringList out;
        // A folder that does not exist yields no entries, so a test in which no temporary file was
        // ever made also counts as having none left.
        QDirIterator temp(home.filePath("tmp/frambolt-imported-media"), QDir::Files);
        while (temp.hasNext())
            out.push_back(temp.next());
        // The library's root by path: a test may have made the library impossible to prepare.
        QDirIterator lib(home.filePath(".local/share/Frambolt/Projects/Media"),
                         QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        // The iterator lists ordinary files as well, because the hidden filter adds to the others.
        // The check on the leading dot keeps finished copies out of the result.
        while (lib.hasNext())
            if (const QString path = lib.next(); QFileInfo(path).fileName().startsWith('.'))
                out.push_back(path);
        return out;
    }
    // Returns a copy of the clips in the first track of that kind, so the result does not follow
    // later edits or an undo; call it again after each. A missing track and an empty one both give
    // an empty list.
    std::vector<TimelineClip> track(FramboltEditorView& view, TimelineTrackKind kind)
    {
        for (const auto& t : view.state().editorTimeline.tracks)
            if (t.kind == kind)
                return t.clips;
        return {};
    }

private:
    QByteArray m_savedTmp;
};

TEST_F(MediaImportTest, CopiesUnderFreeNamesWithSidecarsAndReportsEachOutcome)
{
    const QString clip = video("clip.mov");
    ASSERT_TRUE(writeFileAtomically(input("clip.mouse-trace.json"), stillTraceJson(1)));
    auto view = open();
    // The spy is connected before the first import so that each reload request is counted from the
    // start.
    QSignalSpy reloads(&view->controllers().imports(),
                       &ImportController::mediaGalleryReloadRequested);
    for (const QString expected : {"clip.mov", "clip-2.mov", "clip-3.mov"}) {
        // This call returns the finished result, so the copies can be checked at once.
        // importMediaGalleryAssets, used further down, works in the background and must be
        // followed by waitForMediaImports before its status or files are read.
        const auto result = view->controllers().imports().importMediaIntoSharedLibrary({url(clip)});
        ASSERT_EQ(result.importedURLs.size(), 1u);
        EXPECT_EQ(result.importedURLs[0].toLocalFile(), library("Videos/" + expected));
        EXPECT_EQ(readWholeFile(library("Videos/" + expected)), readWholeFile(clip));
    }
    // The sidecar takes the number its movie was given, so the pair still shares a stem in the
    // library: clip-2.mov goes with clip-2.mouse-trace.json.
    EXPECT_TRUE(QFile::exists(library("JSON/clip-2.mouse-trace.json")));
    // One request for each of the three calls that brought something in.
    EXPECT_EQ(reloads.count(), 3);

    // Two files of one name from two folders both arrive.
    QDir().mkpath(input("a"));
    QDir().mkpath(input("b"));
    QFile::copy(clip, input("a/clip.mov"));
    QFile::copy(clip, input("b/clip.mov"));
    // Three addresses are given, but the first and last are the same file, which is taken once;
    // hence the count of 2 in the status below.
    view->controllers().imports().importMediaGalleryAssets(
        {url(input("a/clip.mov")), url(input("b/clip.mov")), url(input("a/clip.mov"))});
    view->controllers().imports().waitForMediaImports();
    EXPECT_EQ(view->controllers().imports().mediaGallery().statusMessage, "Imported 2 files");
    EXPECT_FALSE(view->controllers().imports().mediaGallery().statusIsError);
    // The loop above used clip.mov, clip-2.mov and clip-3.mov, so these two files take numbers 4
    // and 5. If one had overwritten the other, number 5 would be missing.
    EXPECT_TRUE(QFile::exists(library("Videos/clip-5.mov")));

    // Many pictures of one name, copied several at once, take the free names in the order
    // they were given.
    std::vector<QUrl> shots;
    for (int i = 0; i < 24; ++i) {
        const QString folder = input(QStringLiteral("shots-%1").arg(i));
        QDir().mkpath(folder);
        // The width grows with i, from 8 to 31, and the hue changes too, so no two files hold the
        // same bytes. The comparison of contents below would therefore notice two copies that had
        // swapped names.
        QImage picture(8 + i, 8, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 15, 200, 200));
        ASSERT_TRUE(picture.save(folder + "/shot.png"));
        shots.push_back(url(folder + "/shot.png"));
    }
    const auto pictures = view->controllers().imports().importMediaIntoSharedLibrary(shots);
    ASSERT_EQ(pictures.importedURLs.size(), shots.size());
    for (std::size_t i = 0; i < shots.size(); ++i) {
        // Numbering starts at 2 because the plain name counts as the first: i = 0 gives shot.png,
        // i = 1 gives shot-2.png and i = 23 gives shot-24.png.
        const QString name =
            i == 0 ? QStringLiteral("shot.png") : QStringLiteral("shot-%1.png").arg(i + 1);
        EXPECT_EQ(pictures.importedURLs[i].toLocalFile(), library("Images/" + name));
        EXPECT_EQ(readWholeFile(library("Images/" + name)), readWholeFile(shots[i].toLocalFile()))
            << name.toStdString();
    }

    // A library file is recognised, not copied, and the listing is not reloaded.
    reloads.clear();
    view->controllers().imports().importMediaGalleryAssets({url(library("Videos/clip.mov"))});
    view->controllers().imports().waitForMediaImports();
    EXPECT_EQ(view->controllers().imports().mediaGallery().statusMessage,
              "Already in Media library");
    EXPECT_FALSE(view->controllers().imports().mediaGallery().statusIsError);
    EXPECT_EQ(reloads.count(), 0);

    ASSERT_TRUE(writeFileAtomically(input("notes.txt"), "text"));
    view->controllers().imports().importMediaGalleryAssets({url(input("notes.txt"))});
    view->controllers().imports().waitForMediaImports();
    EXPECT_EQ(view->controllers().imports().mediaGallery().statusMessage, "No supported files");
    // Finding nothing to import counts as an error, while a file that is already in the library,
    // as above, does not.
    EXPECT_TRUE(view->controllers().imports().mediaGallery().statusIsError);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
}

TEST_F(MediaImportTest, AMovieWithLittlePictureImportsWithAWordOnHowLittleItHolds)
{
    // A movie whose header says 24 s (its sound runs that long) holding 8 frames of picture.
    const QString cut = input("take.mp4");
    // At 24 frames a second the 8 frames that the trim keeps last 8 / 24 = 0.33 s, while the sound
    // still runs for the full 24 s and sets the length in the header.
    ASSERT_TRUE(generateVideo(cut, {160,
                                    120,
                                    24,
                                    24,
                                    true,
                                    QStringLiteral("libx264"),
                                    QStringLiteral("aac"),
                                    {QStringLiteral("-vf"), QStringLiteral("trim=end_frame=8")}}));
    const QString whole = video("whole.mov", 3);
    auto view = open();
    // The second movie is whole. It is counted in "Imported 2 files" but must add no note of its
    // own, which the pattern below checks by matching the complete text.
    view->controllers().imports().importMediaGalleryAssets({url(cut), url(video("fine.mov", 2))});
    view->controllers().imports().waitForMediaImports();
    const QString status =
        view->controllers().imports().mediaGallery().statusMessage.value_or(QString());
    // The fractions are left open because the exact lengths depend on how the encoder pads sound
    // and picture. The whole seconds are fixed: under one second of picture against 24 in the
    // header.
    EXPECT_THAT(status.toStdString(),
                ::testing::MatchesRegex("Imported 2 files\\. take\\.mp4 holds only 0:00\\.3[0-9] "
                                        "of picture of the 0:24\\.[0-9]+ its header gives\\."));
    EXPECT_FALSE(view->controllers().imports().mediaGallery().statusIsError);
    EXPECT_TRUE(QFile::exists(library("Videos/take.mp4")));

    // A whole movie says nothing more.
    view->controllers().imports().importMediaGalleryAssets({url(whole)});
    view->controllers().imports().waitForMediaImports();
    EXPECT_EQ(view->controllers().imports().mediaGallery().statusMessage, "Imported 1 file");
}

TEST(ShortenedMovieNote, SpeaksOnlyOfAMovieThatPlaysWellShortOfItsHeader)
{
    struct Case {
        double header;
        double plays;
        bool said;
    };
    // Stands for a header that gives no length. Comparisons with NaN are false, so such a movie
    // cannot be found short by accident, and no note is expected for it.
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    // What decides is the missing time and not its share of the movie. With 10 and 9.1 there is
    // 0.9 s missing, or 9 %, and nothing is said; with 120 and 113 there is 7 s missing, under 6
    // %, and it is. The shortest gap that is reported here is 1.5 s, for 2 and 0.5. A length of
    // zero gives no note.
    for (const Case c :
         {Case{24, 0.33, true}, Case{24, 23.5, false}, Case{10, 9.1, false}, Case{120, 113, true},
          Case{unknown, 1, false}, Case{0, 0, false}, Case{2, 0.5, true}}) {
        VideoPacketStatistics statistics;
        statistics.durationSeconds = c.header;
        statistics.packetsEndSeconds = c.plays;
        const auto note = shortenedMovieNote(QStringLiteral("take.mp4"), statistics);
        EXPECT_EQ(note.has_value(), c.said) << c.header << " " << c.plays;
    }
    VideoPacketStatistics statistics;
    statistics.durationSeconds = 24;
    statistics.packetsEndSeconds = 0.33;
    // The result can be dereferenced because the first case above has the same lengths and
    // requires a note. Both times are written with minutes, seconds and two decimals.
    EXPECT_EQ(*shortenedMovieNote(QStringLiteral("take.mp4"), statistics),
              "take.mp4 holds only 0:00.33 of picture of the 0:24.00 its header gives.");
}

TEST_F(MediaImportTest, RefusesUnreadableFilesByNameAndLeavesNothing)
{
    const QString good = video("good.mp4");
    QByteArray truncated = readWholeFile(good).value();
    truncated.truncate(truncated.size() / 3);
    // At most the first 200 bytes are written, whatever the length of the third kept above. The
    // name still promises a movie, so the file passes the check by extension and fails when it is
    // opened.
    ASSERT_TRUE(writeFileAtomically(input("broken.mp4"), truncated.left(200)));
    ASSERT_TRUE(writeFileAtomically(input("fake.png"), "this is text, not a picture"));
    // A pipe is no file: it is refused without waiting for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(input("pipe.png")).constData(), 0600), 0);
    auto view = open();
    const auto result = view->controllers().imports().importMediaIntoSharedLibrary(
        {url(input("broken.mp4")), url(good), url(input("fake.png")), url(input("pipe.png")),
         url(input("gone.png"))});
    // The sound movie stands between broken files in the list, so this also shows that a refusal
    // does not end the import for the files after it.
    EXPECT_EQ(result.importedCount, 1);
    // Messages in the order the files were given, though files are checked ahead of it.
    // FFmpeg's own words follow the reason of a file it cannot open.
    ASSERT_EQ(result.failureMessages.size(), 4u);
    // Only the beginning is compared, since the words in the brackets come from FFmpeg and may
    // differ between its releases.
    EXPECT_TRUE(result.failureMessages[0].startsWith("broken.mp4: can't be read as a video ("))
        << result.failureMessages[0].toStdString();
    EXPECT_THAT(
        std::vector<QString>(result.failureMessages.begin() + 1, result.failureMessages.end()),
        testing::ElementsAre("fake.png: can't be read as a picture",
                             "pipe.png: it is not a regular file",
                             "gone.png: the file doesn't exist"));
    EXPECT_FALSE(QFile::exists(library("Videos/broken.mp4")));
    EXPECT_FALSE(QFile::exists(library("Images/fake.png")));

    // A drop of the broken file says so on the status line and appends nothing.
    QMimeData drop;
    drop.setUrls({url(input("broken.mp4"))});
    // A true result means that the drop was accepted, not that it worked: the file is checked in
    // the background, and the failure is known after the wait.
    ASSERT_TRUE(view->controllers().imports().handleEditorDrop(drop));
    view->controllers().imports().waitForMediaImports();
    // value_or turns a missing message into an empty string, so the expectation fails cleanly
    // where a plain dereference would be undefined.
    EXPECT_TRUE(view->state().exportMessage.value_or("").startsWith(
        "broken.mp4: can't be read as a video"));
    // Its alert says what went wrong, not which window it came from.
    EXPECT_EQ(view->state().exportMessageTitle, "Import Failed");
    EXPECT_TRUE(track(*view, TimelineTrackKind::screen).empty());
    EXPECT_TRUE(view->undoHistory().undoEntries().empty());
}

TEST_F(MediaImportTest, CopiesToAFreeNameReadableByAllAndLeavesNothingOnFailure)
{
    const QString folder = home.filePath("copies");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFileAtomically(input("take.png"), "picture bytes"));
    // Names taken by a file, a folder and a link to nothing are all passed over.
    ASSERT_TRUE(writeFileAtomically(folder + "/take.png", "another file"));
    ASSERT_TRUE(QDir().mkpath(folder + "/take-2.png"));
    // QFile::exists follows links and reports false for one that leads nowhere, so a check through
    // it would take this name for free. With the file and the folder above, the first free number
    // is therefore 4.
    ASSERT_TRUE(QFile::link(folder + "/nowhere.png", folder + "/take-3.png"));
    // A private file-creation mask must not hide the copy from other readers.
    const mode_t mask = ::umask(077);
    // The mask applies to the whole process, so it is changed around this one call and restored
    // before the first ASSERT, which could otherwise leave the test with the mask still set. Under
    // 077 a file created in the usual way would be readable by its owner alone.
    const auto copied = copyFileToFreeName(input("take.png"), folder, "take.png");
    ::umask(mask);
    ASSERT_TRUE(copied) << copied.error().toStdString();
    EXPECT_EQ(*copied, folder + "/take-4.png");
    EXPECT_EQ(readWholeFile(*copied), QByteArray("picture bytes"));
    EXPECT_EQ(readWholeFile(folder + "/take.png"), QByteArray("another file"));
    EXPECT_TRUE(QFileInfo(folder + "/take-2.png").isDir());
    EXPECT_EQ(QFileInfo(folder + "/take-3.png").symLinkTarget(), folder + "/nowhere.png");
    // The mask would have cleared this bit, so it is present only if the copy's permissions were
    // set apart from the creation mask.
    EXPECT_EQ(QFileInfo(*copied).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);

    // A source that is no file, or that is gone, fails and leaves the folder as it was.
    ASSERT_TRUE(QDir().mkpath(input("folder.png")));
    // The target name "other.png" is free, so a failure here can only come from the source: a
    // folder with a picture's name, then a path that does not exist.
    for (const QString& source : {input("folder.png"), input("gone.png")})
        EXPECT_FALSE(copyFileToFreeName(source, folder, "other.png")) << source.toStdString();
    // A name that is not one entry of the folder is refused.
    for (const QString name : {"../escape.png", "sub/take.png", "..", ""})
        EXPECT_FALSE(copyFileToFreeName(input("take.png"), folder, name)) << name.toStdString();
    // This is where "../escape.png" would have landed, one level above the target folder.
    EXPECT_FALSE(QFile::exists(home.filePath("escape.png")));
    // Hidden files are listed too, so a partial copy under a dot name would show up. The folder
    // take-2.png and the broken link take-3.png are not regular files and do not appear, though
    // both are still there.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({"take-4.png", "take.png"}));
}

TEST_F(MediaImportTest, AnImportStoppedMidwayNamesNoMoreFilesAndLeavesNoCopies)
{
    // Files are copied ahead of their turn; those never named once the import stops vanish.
    std::vector<QUrl> shots;
    for (int i = 0; i < 40; ++i) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 9, 200, 200));
        const QString path = input(QStringLiteral("stop-%1.png").arg(i));
        ASSERT_TRUE(picture.save(path));
        shots.push_back(url(path));
    }
    auto view = open();
    std::atomic_bool stop = false;
    // The progress callback raises the same flag that the import watches. It waits for a count of
    // at least 1, so a report of 0 made before the first file would not stop the run too early.
    const auto result = copyIntoMediaLibrary(
        shots, [&stop](int handled, int) { stop = handled >= 1; }, &stop);
    // Exactly one, since the flag is up before a second file gets its name, however many copies
    // are ready by then.
    EXPECT_EQ(result.importedCount, 1);
    EXPECT_EQ(QDir(library("Images")).entryList({"stop-*"}, QDir::Files | QDir::Hidden),
              QStringList{"stop-0.png"});
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
}

TEST_F(MediaImportTest, AnUncreatableLibrarySaysSoAndCopiesNothing)
{
    const QString clip = video("clip.mov");
    // The library's video folder is taken by a file.
    const QString videos = library("Videos");
    // The folder has to go first, because a file cannot be written over a directory. The path was
    // taken beforehand, while the library could still be prepared.
    QDir(videos).removeRecursively();
    ASSERT_TRUE(writeFileAtomically(videos, "not a folder"));
    auto view = open();
    const auto result = view->controllers().imports().importMediaIntoSharedLibrary({url(clip)});
    // The message concerns the library and names no file, unlike the messages for refused sources.
    EXPECT_EQ(result.failureMessages, std::vector<QString>{"Failed to create Media library"});
    EXPECT_TRUE(result.importedURLs.empty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(MediaImportTest, DropsKeepOrderAndPicturesDataBecomeLibraryFiles)
{
    // Only the supported local files, in drop order, each once; remote files are not fetched.
    QMimeData files;
    // The test does not create these paths. resolve goes by the address and the extension, and
    // whether a file can be read is left to the import.
    files.setUrls({url("/in/a.png"), url("/in/notes.txt"), url("/in/b.mov"), url("/in/c.mp3"),
                   url("/in/a.png"), QUrl("https://example.com/d.png")});
    const auto resolved = DroppedMediaFiles::resolve(files);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->urls,
              (std::vector<QUrl>{url("/in/a.png"), url("/in/b.mov"), url("/in/c.mp3")}));
    // Local files are used where they lie. Temporary files are listed only for data that had to be
    // written out first, and those are the ones that must be removed afterwards.
    EXPECT_TRUE(resolved->temporaryFiles.empty());
    QMimeData nothing;
    nothing.setText("hello");
    EXPECT_FALSE(DroppedMediaFiles::resolve(nothing));

    // PNG data without a name becomes imported-media-<UUID>.png in the library, appended as a
    // 2 s segment, and the temporary copy is gone.
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QMimeData data;
    // The data carries no address and no file name, so the import has to write it to a temporary
    // file and make up a name.
    data.setData("image/png", png);
    auto view = open();
    ASSERT_TRUE(view->controllers().imports().handleEditorDrop(data));
    view->controllers().imports().waitForMediaImports();
    const auto clips = track(*view, TimelineTrackKind::screen);
    ASSERT_EQ(clips.size(), 1u);
    // A UUID without braces has 36 characters: 32 hexadecimal digits, here in capitals, and 4
    // hyphens.
    EXPECT_TRUE(QRegularExpression("/Images/imported-media-[0-9A-F-]{36}\\.png$")
                    .match(clips[0].sourceURL.toLocalFile())
                    .hasMatch())
        << clips[0].sourceURL.toLocalFile().toStdString();
    EXPECT_DOUBLE_EQ(clips[0].duration, 2);
    EXPECT_EQ(view->undoHistory().undoEntries().size(), 1u);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
    // What was saved must equal what the editor holds, so the new segment has reached the project
    // file by the time the import counts as finished.
    EXPECT_EQ(saved(*view).timeline->tracks, view->state().editorTimeline.tracks);
}

TEST_F(MediaImportTest, PastedMovieDataPrefersMpeg4AndLeavesNoTemporaryFile)
{
    const QByteArray movie = readWholeFile(video("clip.mp4")).value();
    QMimeData clipboard;
    // The QuickTime data is set first and is not a movie at all. Choosing by order would pick it,
    // and the comparison of contents below would fail.
    clipboard.setData("video/quicktime", "not the one");
    clipboard.setData("video/mp4", movie);
    const auto written = DroppedMediaFiles::writeClipboardMovieToTemporaryFile(clipboard);
    ASSERT_TRUE(written);
    EXPECT_TRUE(QRegularExpression("/frambolt-imported-media/pasted-video-[0-9A-F-]{36}\\.mp4$")
                    .match(written->toLocalFile())
                    .hasMatch());
    EXPECT_EQ(readWholeFile(written->toLocalFile()), movie);
    // The file from the direct call belongs to the caller, so the test removes it. Left in place,
    // it would be found by leftovers() at the end and blamed on the paste.
    DroppedMediaFiles::removeTemporaryImportedMedia({*written});

    auto view = open();
    ASSERT_TRUE(view->controllers().imports().pasteScreenMediaFromClipboard(clipboard));
    view->controllers().imports().waitForMediaImports();
    const auto clips = track(*view, TimelineTrackKind::screen);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_TRUE(clips[0].sourceURL.toLocalFile().contains("/Videos/pasted-video-"));
    // The tolerance allows for the container rounding the length to its own frames and time units.
    EXPECT_NEAR(clips[0].duration, 1, 0.05);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();

    QMimeData empty;
    // With nothing usable on the clipboard the answer is false straight away and no import begins,
    // so there is nothing to wait for.
    EXPECT_FALSE(view->controllers().imports().pasteScreenMediaFromClipboard(empty));
}

TEST_F(MediaImportTest, DroppedVideoWithSidecarBecomesOneClipWithKeyframes)
{
    const QString talk = video("talk.mov", 6);
    ASSERT_TRUE(writeFileAtomically(input("talk.mouse-trace.json"), stillTraceJson(6)));
    auto view = open();
    QMimeData drop;
    // The trace is dropped together with its movie. It must be taken as that movie's sidecar and
    // not as a second import that looks for a clip to work on.
    drop.setUrls({url(talk), url(input("talk.mouse-trace.json"))});
    ASSERT_TRUE(view->controllers().imports().handleEditorDrop(drop));
    view->controllers().imports().waitForMediaImports();
    const auto clips = track(*view, TimelineTrackKind::screen);
    ASSERT_EQ(clips.size(), 1u);
    ASSERT_TRUE(clips[0].editorState);
    EXPECT_FALSE(clips[0].editorState->mediaZoomKeyframes.empty());
    EXPECT_EQ(view->state().exportMessage, std::nullopt); // no trace import of its own
    EXPECT_EQ(view->undoHistory().undoEntries().size(), 1u);
    EXPECT_TRUE(QFile::exists(library("JSON/talk.mouse-trace.json")));
}

TEST_F(MediaImportTest, AppendsPicturesVideosAndCameraFilesInOneUndoStep)
{
    const QString intro = video("intro.mov", 3);
    const QString camera = video("intro-camera.mov", 5);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(input("still.png")));
    auto view = open();
    view->controllers().imports().appendScreenMedia(
        {url(input("still.png")), url(intro), url(camera)});
    const auto screen = track(*view, TimelineTrackKind::screen);
    // Three files give two screen segments: the third is recognised as a camera file by its name
    // and goes to the camera track.
    ASSERT_EQ(screen.size(), 2u);
    EXPECT_DOUBLE_EQ(screen[0].duration, 2);
    // The picture takes the first 2 s, so the movie starts at 2 and, being 3 s long, ends at 5.
    // The camera file of 5 s is cut to those 3 s.
    EXPECT_NEAR(screen[1].startTime, 2, 1e-9);
    EXPECT_NEAR(screen[1].duration, 3, 0.05);
    ASSERT_TRUE(screen[0].editorState);
    EXPECT_EQ(screen[0].editorState->mediaZoomPercent, 100);
    EXPECT_TRUE(screen[0].editorState->annotations.empty());
    const auto cameras = track(*view, TimelineTrackKind::camera);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_NEAR(cameras[0].startTime, 2, 1e-9);                 // at the intro segment's start
    EXPECT_NEAR(cameras[0].duration, screen[1].duration, 1e-6); // limited to it
    EXPECT_EQ(view->undoHistory().undoEntries().size(), 1u);
    // One undo must empty both tracks, since the append changed them in a single step. Undoing one
    // track alone would leave a camera clip with no segment under it.
    view->undo();
    EXPECT_TRUE(track(*view, TimelineTrackKind::screen).empty());
    EXPECT_TRUE(track(*view, TimelineTrackKind::camera).empty());
}

TEST_F(MediaImportTest, PicturesAppendedTogetherShareOneLook)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(picture.save(input(name)));
    auto view = open();
    view->controllers().imports().appendScreenMedia(
        {url(input("a.png")), url(input("b.png")), url(input("c.png"))});
    const auto screen = track(*view, TimelineTrackKind::screen);
    ASSERT_EQ(screen.size(), 3u);
    // The first became the segment on screen, whose look the editor holds as its own.
    EXPECT_EQ(screen[0].editorState, screen[1].editorState);
    const auto shared = screen[1].editorState.sharedValue();
    // Without this check two null pointers would compare equal on the next line and the test would
    // pass with no look at all.
    ASSERT_TRUE(shared);
    EXPECT_EQ(screen[2].editorState.sharedValue(), shared);

    // Each is saved with its look.
    const auto stored = saved(*view).timeline->tracks;
    ASSERT_EQ(stored[0].clips.size(), 3u);
    for (const TimelineClip& clip : stored[0].clips)
        EXPECT_EQ(clip.editorState, screen[1].editorState);
}

TEST_F(MediaImportTest, CameraFileAloneFitsTheSegmentUnderThePlayheadAndKeepsOfflineClips)
{
    session.timeline.tracks[0].clips.push_back(clipOf(media.file("screen.mov"), 0, 10));
    TimelineClip offline = clipOf(media.missing("gone-camera.mov"), 0, 2);
    // The id is the means of recognising this clip later, when a second one stands beside it.
    offline.id = QUuid::createUuid();
    for (auto& t : session.timeline.tracks)
        if (t.kind == TimelineTrackKind::camera)
            t.clips.push_back(offline);
    auto view = open();
    // The playhead is 1 s before the end of a 10 s segment, so the 5 s camera file starts at 9 and
    // keeps 10 - 9 = 1 s.
    view->setPlaybackTime(9, true);
    view->controllers().imports().appendScreenMedia({url(video("take-camera.mov", 5))});
    const auto cameras = track(*view, TimelineTrackKind::camera);
    ASSERT_EQ(cameras.size(), 2u);
    // The offline clip must stay first and unchanged although its file cannot be found; an append
    // is no occasion to drop clips whose media is missing.
    EXPECT_EQ(cameras[0].id, offline.id);
    EXPECT_NEAR(cameras[1].startTime, 9, 1e-6);
    EXPECT_NEAR(cameras[1].duration, 1, 1e-6);
}

// A camera file with no segment to belong to adds nothing: no undo step, no save.
TEST_F(MediaImportTest, AnAppendThatAddsNothingRecordsNothing)
{
    auto view = open();
    const QByteArray before = savedBytes(*view);
    // Here "Camera" opens the name, where the other tests have it at the end; both are taken as
    // camera files. The timeline is empty, so there is no segment for it to fit.
    view->controllers().imports().appendScreenMedia({url(video("Camera-take.mov"))});
    EXPECT_TRUE(view->undoHistory().undoEntries().empty());
    // Comparing the bytes also catches a save that would rewrite the project with the same meaning
    // but other content.
    EXPECT_EQ(savedBytes(*view), before);
}

TEST_F(MediaImportTest, AudioFilesFollowThePlayheadAndEndWithTheTimeline)
{
    // With the playhead at 2, the first sound runs from 2 to 5 and the second starts at 5. On a
    // timeline of 8 s the second fits whole, to 8; on one of 6 s it is cut to 6 - 5 = 1 s.
    for (const double length : {8.0, 6.0}) {
        // The session is rebuilt on each pass, so the second length does not start with the clips
        // of the first.
        session.timeline = TimelineProject::empty("Demo");
        session.timeline.tracks[0].clips.push_back(clipOf(media.file("screen.mov"), 0, length));
        auto view = open();
        view->setPlaybackTime(2, true);
        view->controllers().imports().appendStandaloneAudioClips(
            {url(tone("one.wav", 3)), url(tone("two.wav", 3))});
        const auto audio = standaloneEditorAudioClips(view->state().editorTimeline);
        ASSERT_EQ(audio.size(), 2u) << length;
        EXPECT_NEAR(audio[0].startTime, 2, 1e-6);
        EXPECT_NEAR(audio[0].duration, 3, 0.01);
        EXPECT_NEAR(audio[1].startTime, 5, 0.01);
        EXPECT_NEAR(audio[1].duration, length == 8 ? 3 : 1, 0.01);
        // The selection ends on the last sound added, although the two were appended in one step.
        EXPECT_EQ(view->state().selection.selectedAudioClipID, audio[1].id);
        EXPECT_EQ(view->undoHistory().undoEntries().size(), 1u);
    }
}

TEST_F(MediaImportTest, RecordingAppendsAfterTheTimelineOnceWithOneUndoStep)
{
    session.timeline.tracks[0].clips.push_back(clipOf(media.file("screen.mov"), 0, 30));
    auto view = open();
    EditorSession recording;
    recording.sourceURL = media.file("rec.mov");
    recording.timeline = TimelineProject::empty("Rec");
    // Each call makes a new id, so two clips from the same file and with the same times are still
    // different clips.
    const auto recorded = [&](double start, double duration) {
        TimelineClip clip = clipOf(media.file("rec.mov"), start, duration);
        clip.id = QUuid::createUuid();
        return clip;
    };
    TimelineClip first = recorded(12, 5);
    TimelineClip second = recorded(20, 5);
    // The recording has gaps (12 to 17, then 20 to 25) and a last piece of 0.01 s, which is too
    // short to keep.
    recording.timeline.tracks[0].clips = {first, second, recorded(26, 0.01)};
    view->controllers().imports().appendCapturedSessionToTimeline(recording);
    auto screen = track(*view, TimelineTrackKind::screen);
    ASSERT_EQ(screen.size(), 3u);
    EXPECT_EQ(screen[1].id, first.id);
    EXPECT_NEAR(screen[1].startTime, 30, 1e-9);
    // The gaps are closed: the clip recorded at 20 follows the first directly, at 30 + 5 = 35, not
    // 3 s later.
    EXPECT_NEAR(screen[2].startTime, 35, 1e-9);
    EXPECT_NEAR(screen[2].duration, 5, 1e-9);
    // The playhead goes to the start of the appended part, while the selection goes to its last
    // clip.
    EXPECT_NEAR(view->state().playbackTime, 30, 1e-6);
    EXPECT_EQ(view->state().selection.selectedScreenClipID, second.id);
    EXPECT_EQ(view->undoHistory().undoEntries().size(), 1u);
    EXPECT_EQ(saved(*view).timeline->tracks[0].clips.size(), 3u);

    // Delivered again: appended once.
    view->controllers().imports().appendCapturedSessionToTimeline(recording);
    EXPECT_EQ(track(*view, TimelineTrackKind::screen).size(), 3u);
    EXPECT_EQ(view->undoHistory().undoEntries().size(), 1u);

    // A clip of 0.05 s is kept and lengthened to 0.1 s.
    EditorSession shortOne = recording;
    // A clip with a new id from the same recorded file is added, so sharing the source file is not
    // enough to count as a repeat delivery.
    TimelineClip tiny = recorded(0, 0.05);
    shortOne.timeline.tracks[0].clips = {tiny};
    view->controllers().imports().appendCapturedSessionToTimeline(shortOne);
    screen = track(*view, TimelineTrackKind::screen);
    ASSERT_EQ(screen.size(), 4u);
    EXPECT_NEAR(screen[3].duration, 0.1, 1e-9);
}

TEST_F(MediaImportTest, TidyingTheLibraryKeepsOpenAndClosedProjectsPointingAtTheirFiles)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // A picture among the videos and a movie among the pictures are both in the wrong folder. The
    // movie saved next as Videos/clip.mov is in its right place and takes the name that the
    // misplaced one would want.
    ASSERT_TRUE(picture.save(library("Videos/pic.png")));
    QFile::copy(video("clip.mov"), library("Images/clip.mov"));
    QFile::copy(video("clip.mov"), library("Videos/clip.mov"));
    const QUrl pic = url(library("Videos/pic.png"));
    session.timeline.tracks[0].clips = {clipOf(pic, 0, 2),
                                        clipOf(url(library("Images/clip.mov")), 2, 1)};
    auto view = open();
    auto other = open(); // a second window on the same project
    QStringList log;
    view->controllers().imports().setMediaImportLog(
        [&](const QString& line) { log.push_back(line); });
    // The favourite is marked under the old path, so tidying has to carry the mark over to the new
    // one; otherwise it would point at a file that is gone.
    view->controllers().imports().setMediaGalleryFavorite(pic.toLocalFile(), true);

    ASSERT_TRUE(view->controllers().imports().prepareSharedMediaLibrary());
    EXPECT_TRUE(QFile::exists(library("Images/pic.png")));
    EXPECT_TRUE(QFile::exists(library("Videos/clip-2.mov")));
    EXPECT_TRUE(view->controllers().imports().mediaGallery().favoriteItemIDs.contains(
        library("Images/pic.png")));
    // Two files were moved. The movie that was already in the right folder is not counted.
    EXPECT_EQ(log, QStringList{"Editor: Organized 2 shared media file(s) into "
                               "Images/Videos/Sounds/JSON."});
    // Both editors must follow the move, not just the one that started it. A move is no edit by
    // the user, so neither gains an undo step, and undo cannot bring back a path that no longer
    // exists.
    for (FramboltEditorView* editor : {view.get(), other.get()}) {
        const auto clips = track(*editor, TimelineTrackKind::screen);
        ASSERT_EQ(clips.size(), 2u);
        EXPECT_EQ(clips[0].sourceURL.toLocalFile(), library("Images/pic.png"));
        EXPECT_EQ(clips[0].name, "pic.png");
        // The clash is followed by the move, not by the name.
        EXPECT_EQ(clips[1].sourceURL.toLocalFile(), library("Videos/clip-2.mov"));
        EXPECT_TRUE(editor->undoHistory().undoEntries().empty());
    }
    EXPECT_EQ(saved(*view).timeline->tracks[0].clips[1].sourceURL.toLocalFile(),
              library("Videos/clip-2.mov"));
    // A closed project's reference resolves through the library's journal.
    EXPECT_EQ(FileSystem::resolveFramboltMediaURL(url(library("Images/clip.mov"))).toLocalFile(),
              library("Videos/clip-2.mov"));
}

TEST_F(MediaImportTest, ARunStoppedAfterOneMoveIsCompletedByTheNextImport)
{
    ASSERT_TRUE(writeFileAtomically(library("Videos/a.mp3"), "a"));
    ASSERT_TRUE(writeFileAtomically(library("Videos/b.mp3"), "b"));
    session.timeline.tracks[0].clips = {clipOf(url(library("Videos/a.mp3")), 0, 1),
                                        clipOf(url(library("Videos/b.mp3")), 1, 1)};
    auto view = open();
    // The argument limits how many files this run moves. With a limit of 1, one of the two sounds
    // is moved and the other is left as planned work.
    const auto stopped = backfillFramboltMediaLibraryJournaled(1);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->moved.size(), 1u);
    // The movie imported here has nothing to do with the two sounds: any import that prepares the
    // library finishes the open run first.
    view->controllers().imports().importMediaIntoSharedLibrary({url(video("clip.mov"))});
    EXPECT_TRUE(QFile::exists(library("Sounds/a.mp3")));
    EXPECT_TRUE(QFile::exists(library("Sounds/b.mp3")));
    const auto clips = track(*view, TimelineTrackKind::screen);
    // One of these files was moved by the stopped run, outside the editor. Both references must be
    // right afterwards, so the finished run also reports the earlier move.
    EXPECT_EQ(clips[0].sourceURL.toLocalFile(), library("Sounds/a.mp3"));
    EXPECT_EQ(clips[1].sourceURL.toLocalFile(), library("Sounds/b.mp3"));
}

TEST_F(MediaImportTest, ImportsTidyTheLibraryOnceASessionAndAfterARunThatStopped)
{
    auto view = open();
    view->controllers().imports().importMediaIntoSharedLibrary({url(video("clip.mov"))});
    // Walked once this session: a later import passes over a file put in by hand.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(library("Videos/late.png")));
    view->controllers().imports().importMediaIntoSharedLibrary({url(video("clip.mov"))});
    // The picture is still in the wrong folder, which shows that the second import did not walk
    // the library again.
    EXPECT_TRUE(QFile::exists(library("Videos/late.png")));
    // A run that planned its moves and stopped is completed by the next import.
    ASSERT_TRUE(backfillFramboltMediaLibraryJournaled(0));
    view->controllers().imports().importMediaIntoSharedLibrary({url(video("clip.mov"))});
    // A limit of 0 records the plan without moving a file. The unfinished plan, not the mere
    // presence of a misplaced file, is what makes this import tidy again.
    EXPECT_TRUE(QFile::exists(library("Images/late.png")));
    EXPECT_FALSE(QFile::exists(library("Videos/late.png")));
}

TEST_F(MediaImportTest, ReplacingASegmentsSourceKeepsItsPlaceInOneUndoStep)
{
    struct Case {
        double sourceSeconds; // 0: a picture
        double inPoint;
        double length;
    };
    // The segment starts 10 s into its source and lasts 12 s, so it needs 22 s. A source of 40 s
    // holds that and nothing changes; one of 15 s leaves 15 - 10 = 5 s. A source of 5 s ends
    // before the in point, which moves back to 5 - 0.05 = 4.95 to keep 0.05 s. A picture has no in
    // point and keeps the full 12 s.
    const std::vector<Case> cases{{40, 10, 12}, {15, 10, 5}, {5, 4.95, 0.05}, {0, 0, 12}};
    for (const Case& c : cases) {
        TimelineClip clip = clipOf(media.file("screen.mov"), 0, 12);
        clip.sourceStartOffset = 10;
        session.timeline = TimelineProject::empty("Demo");
        session.timeline.tracks[0].clips = {clip};
        auto view = open();
        QString replacement;
        if (c.sourceSeconds > 0) {
            replacement = input(QStringLiteral("long-%1.mp4").arg(c.sourceSeconds));
            ASSERT_TRUE(generateVideo(replacement, {64, 48, 2, c.sourceSeconds, false}));
        } else {
            replacement = input("still.png");
            QImage(4, 4, QImage::Format_RGB32).save(replacement);
        }
        view->controllers().imports().replaceScreenClipSource(clip.id, url(replacement));
        const auto after = track(*view, TimelineTrackKind::screen);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_NEAR(after[0].sourceStartOffset, c.inPoint, 0.01) << c.sourceSeconds;
        EXPECT_NEAR(after[0].duration, c.length, 0.01) << c.sourceSeconds;
        EXPECT_EQ(after[0].name, QFileInfo(replacement).fileName());
        view->undo();
        const TimelineClip undone = track(*view, TimelineTrackKind::screen)[0];
        EXPECT_EQ(undone.sourceURL, clip.sourceURL);
        // Undo puts back the stored values and does not calculate them again, so these can be
        // compared exactly, without a tolerance.
        EXPECT_EQ(undone.sourceStartOffset, 10);
        EXPECT_EQ(undone.duration, 12);
    }
}

// Background drops: the pickers take only their kind (nothing else is even copied), the
// preview the first picture or movie; each applied drop is one undo step and one save.
TEST_F(MediaImportTest, BackgroundDropsApplyTheLibraryCopyOfTheFirstFittingFile)
{
    session.timeline.tracks[0].clips = {clipOf(media.file("screen.mov"), 0, 5)};
    const QString movie = video("bg.mov");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(input("bg.png")));
    auto view = open();
    int saves = 0;
    // Counts how often the document asks to be written, so a drop that saved twice would be
    // noticed even if the second write held the same content.
    view->document().setPersistHandler([&](const ZelProjectFile&) { ++saves; });
    const auto undoSteps = view->undoHistory().undoEntries().size();
    // No picker means a drop on the preview. The helper expects each drop to be accepted, even one
    // that changes nothing, and so the effect has to be checked by the caller.
    const auto drop = [&](const QStringList& paths, std::optional<EditorMediaType> picker) {
        now += 1; // separate undo steps
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls.push_back(url(p));
        data.setUrls(urls);
        EXPECT_TRUE(picker ? view->controllers().imports().handleBackgroundPickerDrop(data, *picker)
                           : view->controllers().imports().handleBackgroundPreviewDrop(data));
        view->controllers().imports().waitForMediaImports();
        // The import ends before the project is necessarily written, so the save count and the
        // stored file are reliable only after this second wait.
        view->waitForPendingWrites();
    };
    // Held by reference, so the checks after each drop read the values of that moment.
    const auto& background = view->state().backgroundMedia;

    drop({movie}, EditorMediaType::image);
    EXPECT_FALSE(QFile::exists(library("Videos/bg.mov")));
    EXPECT_EQ(view->state().look.backgroundMode, EditorBackgroundMode::wallpaper);
    EXPECT_EQ(view->undoHistory().undoEntries().size(), undoSteps);
    EXPECT_EQ(saves, 0);

    // Both files are copied to the library, but only the first, the picture, becomes the
    // background. The movie thus takes the name bg.mov, which matters for the next drop.
    drop({input("bg.png"), movie}, std::nullopt);
    EXPECT_EQ(view->state().look.backgroundMode, EditorBackgroundMode::image);
    EXPECT_EQ(background.uploadedBackgroundURL, url(library("Images/bg.png")));
    // The picture must already be decoded when the import is done; its size shows that it is the
    // dropped one.
    ASSERT_TRUE(background.renderedUploadedBackgroundImage);
    EXPECT_EQ(background.renderedUploadedBackgroundImage->size(), QSize(40, 30));
    EXPECT_EQ(view->undoHistory().undoEntries().size(), undoSteps + 1);
    EXPECT_EQ(saves, 1);

    drop({input("bg.png"), movie}, EditorMediaType::video);
    EXPECT_EQ(view->state().look.backgroundMode, EditorBackgroundMode::video);
    // The preview drop had already brought in bg.mov, so this copy of the same movie becomes
    // bg-2.mov.
    EXPECT_EQ(background.uploadedBackgroundVideoURL, url(library("Videos/bg-2.mov")));
    EXPECT_EQ(background.uploadedBackgroundURL, url(library("Images/bg.png"))); // untouched
    EXPECT_EQ(view->undoHistory().undoEntries().size(), undoSteps + 2);
    EXPECT_EQ(saves, 2);
    const ZelEditorState stored = saved(*view).editorState;
    EXPECT_EQ(stored.backgroundModeRawValue, "Video");
    EXPECT_EQ(stored.uploadedBackgroundVideoURL, url(library("Videos/bg-2.mov")));

    // One undo goes back to the picture of the drop before, not to the wallpaper from before both
    // drops.
    view->undo();
    EXPECT_EQ(view->state().look.backgroundMode, EditorBackgroundMode::image);
}

// A fill drop changes only a selected rectangle, with the kind its style takes; what was
// dropped stays in the library either way.
TEST_F(MediaImportTest, FillDropsFillOnlyTheSelectedRectangle)
{
    EditorAnnotation box = textAnnotation(0, 5);
    box.tool = EditorTool::rectangle;
    box.geometry = AnnotationGeometry::rect({0.25, 0.25, 0.25, 0.25});
    const EditorAnnotation label = textAnnotation(0, 5);
    TimelineClip clip = clipOf(media.file("screen.mov"), 0, 5);
    clip.editorState = minimalEditorState();
    // The layers are stored in the clip's own look before open(), so that the editor finds them
    // when the clip is selected.
    clip.editorState->annotations = serializeAnnotations({box, label});
    session.timeline.tracks[0].clips = {clip};
    const QString movie = video("fill.mov");
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(input("fill.png")));
    auto view = open();
    // Selects a layer, drops one file on the fill control and returns a copy of the layer as it is
    // afterwards, so that the result of one call is not changed by the next. The drop is expected
    // to be accepted even where it fills nothing.
    const auto fill = [&](const QUuid& selected, const QString& path,
                          AnnotationRectFillStyle style) {
        now += 1;
        view->selectTimelineClip(selection::Annotation{clip.id, selected}, false);
        // The selection's look is applied as a sync, which ends a turn of the loop later.
        EXPECT_TRUE(
            waitFor([&] { return view->stateTracker().programmaticEditorStateSyncDepth() == 0; }));
        QMimeData data;
        data.setUrls({url(path)});
        EXPECT_TRUE(view->controllers().imports().handleAnnotationRectFillMediaDrop(data, style));
        view->controllers().imports().waitForMediaImports();
        const auto& all = view->state().annotations;
        // The result of the search is not checked, so the id passed in must belong to a layer that
        // exists.
        return *std::find_if(all.begin(), all.end(),
                             [&](const EditorAnnotation& a) { return a.id == selected; });
    };
    const auto undoSteps = view->undoHistory().undoEntries().size();
    // The fill style asks for a picture and a movie is dropped: the rectangle stays unfilled and
    // no undo step is made, yet the movie is in the library.
    EXPECT_FALSE(fill(box.id, movie, AnnotationRectFillStyle::image).rectFillMediaURL);
    EXPECT_TRUE(QFile::exists(library("Videos/fill.mov")));
    EXPECT_EQ(view->undoHistory().undoEntries().size(), undoSteps);

    const EditorAnnotation filled = fill(box.id, input("fill.png"), AnnotationRectFillStyle::image);
    EXPECT_EQ(filled.rectFillStyleRawValue, "image");
    EXPECT_EQ(filled.rectFillMediaURL, url(library("Images/fill.png")));
    // A text layer takes no fill; the picture still arrives in the library.
    EXPECT_FALSE(
        fill(label.id, input("fill.png"), AnnotationRectFillStyle::image).rectFillMediaURL);
    // The fill before this one took fill.png, so the second copy is numbered although no layer
    // uses it.
    EXPECT_TRUE(QFile::exists(library("Images/fill-2.png")));
}

// Selecting a layer loads its colour and text into the inspector without being an edit; the
// drop that follows is one. Whatever was selected before, a fill or background drop is one
// undo step and one save, and undo takes it back.
TEST_F(MediaImportTest, DropsAfterASelectionAreOneUndoStepAndOneSave)
{
    EditorAnnotation box = textAnnotation(0, 5);
    box.tool = EditorTool::rectangle;
    box.geometry = AnnotationGeometry::rect({0.25, 0.25, 0.25, 0.25});
    // The rectangle and the text have different colours, so moving from one to the other really
    // changes what the inspector shows. With equal colours, a selection wrongly recorded as an
    // edit could go unseen.
    box.color = {0.9, 0.1, 0.1, 1};
    EditorAnnotation label = textAnnotation(0, 5, "Title");
    label.color = {0.1, 0.8, 0.2, 1};
    EditorAnnotation html = textAnnotation(0, 5);
    html.tool = EditorTool::html;
    html.geometry = AnnotationGeometry::rect({0.5, 0.5, 0.25, 0.25});
    html.htmlContent = "<b>Hi</b>";
    TimelineClip clip = clipOf(media.file("screen.mov"), 0, 5);
    clip.editorState = minimalEditorState();
    clip.editorState->annotations = serializeAnnotations({box, label, html});
    session.timeline.tracks[0].clips = {clip};
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(input("fill.png")));

    struct Case {
        const char* name;
        std::vector<QUuid> selections;
        bool background;
    };
    // The selections are made in the order listed, and the last one is what the drop acts on.
    // Passing through a text or HTML layer first checks that nothing of it is still waiting to be
    // recorded with the drop.
    const std::vector<Case> cases = {
        {"a rectangle in another colour", {box.id}, false},
        {"a text layer, then the rectangle", {label.id, box.id}, false},
        {"an HTML layer, then the rectangle", {html.id, box.id}, false},
        {"a text layer, then the background", {label.id}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = open();
        int saves = 0;
        view->document().setPersistHandler([&](const ZelProjectFile&) { ++saves; });
        for (const QUuid& id : c.selections) {
            now += 1;
            view->selectTimelineClip(selection::Annotation{clip.id, id}, false);
            // The selection's look is applied as a sync, which ends a turn of the loop later.
            ASSERT_TRUE(waitFor(
                [&] { return view->stateTracker().programmaticEditorStateSyncDepth() == 0; }));
        }
        EXPECT_EQ(saves, 0) << "a selection is no edit";
        // The count is taken after the selections, so the difference checked below belongs to the
        // drop alone.
        const auto undoSteps = view->undoHistory().undoEntries().size();
        const EditorBackgroundMode backgroundBefore = view->state().look.backgroundMode;

        now += 1;
        QMimeData data;
        data.setUrls({url(input("fill.png"))});
        EXPECT_TRUE(c.background ? view->controllers().imports().handleBackgroundPickerDrop(
                                       data, EditorMediaType::image)
                                 : view->controllers().imports().handleAnnotationRectFillMediaDrop(
                                       data, AnnotationRectFillStyle::image));
        view->controllers().imports().waitForMediaImports();
        view->waitForPendingWrites();
        EXPECT_EQ(view->undoHistory().undoEntries().size(), undoSteps + 1);
        EXPECT_EQ(saves, 1);
        const ZelEditorState stored = saved(*view).editorState;
        // Gives the rectangle's fill from a stored look. A missing rectangle and an unfilled one
        // both give no value, so the check for a fill fails in either case.
        const auto fillOf = [&](const ZelEditorState& look) {
            const auto all = editorAnnotations(look, {});
            const auto found = std::ranges::find(all, box.id, &EditorAnnotation::id);
            return found == all.end() ? std::nullopt : found->rectFillMediaURL;
        };
        if (c.background) {
            EXPECT_EQ(stored.backgroundModeRawValue, "Image");
        } else {
            EXPECT_TRUE(fillOf(stored));
        }

        view->undo();
        if (c.background) {
            EXPECT_EQ(view->state().look.backgroundMode, backgroundBefore);
        } else {
            const auto& live = view->state().annotations;
            const auto found = std::ranges::find(live, box.id, &EditorAnnotation::id);
            // This has to stop the test if the rectangle is gone, because the next line
            // dereferences the position found.
            ASSERT_NE(found, live.end());
            EXPECT_FALSE(found->rectFillMediaURL);
        }
    }
}

// HEIC pictures are read by libheif: imported, not refused, and decoded as a background.
TEST_F(MediaImportTest, HeicPicturesImportAndDecode)
{
    QImage picture(64, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const auto heic = encodeHEIC(picture, 0.9);
    if (!heic)
        GTEST_SKIP() << "libheif has no HEVC encoder here to make the fixture";
    ASSERT_TRUE(writeFileAtomically(input("photo.heic"), *heic));
    session.timeline.tracks[0].clips = {clipOf(media.file("screen.mov"), 0, 5)};
    auto view = open();
    const auto result =
        view->controllers().imports().importMediaIntoSharedLibrary({url(input("photo.heic"))});
    // front() is undefined on an empty list, but the text after << is evaluated only when the
    // expectation fails, and then there is at least one message.
    EXPECT_TRUE(result.failureMessages.empty()) << result.failureMessages.front().toStdString();
    ASSERT_EQ(result.importedURLs, std::vector<QUrl>{url(library("Images/photo.heic"))});
    // The background is applied directly from the import's result, without a drop, so there is no
    // background import to wait for before the decoded picture is read.
    view->controllers().imports().applyDroppedBackgroundMedia(result.importedURLs,
                                                              EditorMediaType::image);
    const auto& decoded = view->state().backgroundMedia.renderedUploadedBackgroundImage;
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), QSize(64, 32));
}

TEST(MouseTraceMatching, DuplicateSafeBases)
{
    // A number counts as a copy's mark after a space or a hyphen, as with 2 and 3 here. A 1 is
    // kept because copies start at 2, and a 10 is kept as part of the name. Spaces around the stem
    // are removed. "-2" stays whole, since taking off the mark would leave nothing.
    const std::vector<std::pair<QString, QString>> cases{
        {"intro 2", "intro"},     {"intro-3", "intro"}, {"intro-1", "intro-1"},
        {"intro-10", "intro-10"}, {" take ", "take"},   {"-2", "-2"}};
    for (const auto& [stem, base] : cases)
        EXPECT_EQ(MouseTraceMatching::duplicateSafeStemBase(stem), base) << stem.toStdString();
}

TEST(MouseTraceMatching, FindsTheClipByRecordedNameThenStemThenBase)
{
    const auto clip = [](const QString& name) {
        TimelineClip c;
        c.id = QUuid::createUuid();
        c.sourceURL = QUrl::fromLocalFile("/lib/" + name);
        return c;
    };
    const auto trace = [](const QString& recorded) {
        MouseTraceFile file;
        if (!recorded.isEmpty())
            file.sourceVideoFilename = recorded;
        return file;
    };
    const QUrl introTrace = QUrl::fromLocalFile("/drop/intro.mouse-trace.json");
    // The list holds two clips named demo.mov, at positions 3 and 5, and three whose names begin
    // with "intro", of which "intro 3" alone reduces to the base "intro".
    const std::vector<TimelineClip> clips{clip("intro-1.mov"), clip("intro-10.mov"),
                                          clip("intro 3.mov"), clip("demo.mov"),
                                          clip("Take.MP4"),    clip("demo.mov")};
    using MouseTraceMatching::matchingScreenClip;
    // Only the last part of the recorded path is compared. Two clips have that name, and with no
    // preferred clip given the earlier one is taken.
    EXPECT_EQ(matchingScreenClip(trace("/Users/x/demo.mov"), introTrace, clips, {})->id,
              clips[3].id);
    // The ids in the last argument settle a tie: the same name now gives the later clip.
    EXPECT_EQ(matchingScreenClip(trace("demo.mov"), introTrace, clips, {clips[5].id})->id,
              clips[5].id);
    // No clip is called intro.mov, so the search falls back to the base, and "intro 3.mov" is
    // found while intro-1.mov and intro-10.mov are passed over.
    EXPECT_EQ(matchingScreenClip(trace("intro.mov"), introTrace, clips, {})->id, clips[2].id);
    // With no recorded name the trace's own file name is used. The stem "take" finds "Take.MP4",
    // so the comparison ignores case.
    EXPECT_EQ(
        matchingScreenClip(trace({}), QUrl::fromLocalFile("/d/take.mouse-trace.json"), clips, {})
            ->id,
        clips[4].id);
    // Neither intro-1 nor intro-10 reduces to "intro", so the answer is no clip at all and not the
    // nearest name.
    EXPECT_FALSE(matchingScreenClip(trace({}), introTrace, {clips[0], clips[1]}, {}));
    EXPECT_EQ(MouseTraceMatching::displayTargetName(trace("/a/demo.mov"), introTrace), "demo.mov");
    EXPECT_EQ(MouseTraceMatching::displayTargetName(trace({}), introTrace), "intro");
}

// The first keyframe of an import is where the pointer starts; the rest are focus zooms.
TEST(MouseTraceImportMessage, CountsTheFocusZoomsAfterTheFirstKeyframe)
{
    EXPECT_EQ(mouseTraceImportMessage(7), QStringLiteral("Imported mouse trace: 6 focus zooms."));
    EXPECT_EQ(mouseTraceImportMessage(1), QStringLiteral("Imported mouse trace: 0 focus zooms."));
    // An empty import is reported as 0 and not as -1, although the count is otherwise one less
    // than the number of keyframes.
    EXPECT_EQ(mouseTraceImportMessage(0), QStringLiteral("Imported mouse trace: 0 focus zooms."));
}

} // namespace
} // namespace frambolt::test
