/*
 * Follows traces on disk: naming and finding the sidecar of a video, saving a recording, loading
 * through the cache and importing into the media library. Expected files are written with the
 * codec itself, and results are checked by decoding them again or by listing the library folder.
 * Loaded traces stay cached for the whole process, so the order of writes and loads inside a test
 * matters, as does the path used. The temporary home keeps the library folders apart from the
 * user's own.
 */
#include "project/file_system.h"
#include "project/mouse_trace_zoom_service.h"

#include "mouse_trace_test_support.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace frambolt {
namespace {

using test::traceFile;
using test::traceSample;
using S = MouseTraceZoomService;

// Creates parent folders first, and the file is flushed and closed when the function returns, so a
// load right after it sees the full content. A failed ASSERT ends this helper but not the test
// that called it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Precondition: the trace must be encodable, so it may hold no NaN, because the result is
// dereferenced directly.
void writeTrace(const QString& path, const MouseTraceFile& trace)
{
    writeBytes(path, *encodeMouseTraceFile(trace));
}

class MouseTraceStorageTest : public test::TempHomeTest {
protected:
    // Has no trailing slash; callers add "/" before the file name.
    QString jsonFolder() const
    {
        return FileSystem::framboltMediaDirectory(FramboltMediaFolder::json)->toLocalFile();
    }
};

TEST_F(MouseTraceStorageTest, SidecarNames)
{
    // Just the last extension is dropped, so "demo.final.mov" keeps its "final"; a name without an
    // extension is used whole.
    const struct {
        const char* video;
        const char* sidecar;
    } cases[] = {{"/v/demo.final.mov", "demo.final.mouse-trace.json"},
                 {"/v/demo", "demo.mouse-trace.json"},
                 {"/v/Take 1.MP4", "Take 1.mouse-trace.json"}};
    for (const auto& c : cases)
        EXPECT_EQ(S::sidecarFileName(QUrl::fromLocalFile(QString::fromUtf8(c.video))),
                  QString::fromUtf8(c.sidecar));

    const QUrl video = QUrl::fromLocalFile(home.filePath("rec/demo.final.mov"));
    EXPECT_EQ(S::exactSidecarURL(video), std::nullopt);
    // "{}" is not a valid trace, which shows that the exact lookup tests for the file's existence
    // and does not decode it.
    writeBytes(home.filePath("rec/demo.final.mouse-trace.json"), "{}");
    EXPECT_EQ(S::exactSidecarURL(video),
              QUrl::fromLocalFile(home.filePath("rec/demo.final.mouse-trace.json")));
}

TEST_F(MouseTraceStorageTest, SaveWritesTheLongerDurationAndTheIntervalFloors)
{
    MouseTraceRecording recording;
    // The recording spans 12.4 s against the 12.0 s passed for the video, and the longer one is
    // kept. It has to be taken before the times are cut to whole seconds: 09:26:53 to 09:27:05
    // would give 12.
    recording.startedAt = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53, 300), Qt::UTC);
    recording.endedAt = recording.startedAt.addMSecs(12400);
    // Below the floor of 0.1 s, as 0.001 is below the cursor track's floor of 0.01 s; both are
    // raised on saving.
    recording.sampleIntervalSeconds = 0.05;
    recording.cursorSampleIntervalSeconds = 0.001;
    // The width is saved as 300 while x stays at 10, so the sign is dropped and the origin does
    // not move.
    recording.captureAreaOnScreen = {10, 20, -300, 200};
    recording.cursorCustomImageURL = QUrl::fromLocalFile(home.filePath("a/../cursor.png"));
    // Out of order and past the end: saving sorts the two and pulls the time 20 back to the
    // duration of 12.4.
    recording.samples = {traceSample(20, 0.5, 0.5), traceSample(1, 0.2, 0.2)};
    recording.cursorSamples = {};

    const QUrl video = QUrl::fromLocalFile(home.filePath("rec/take.mov"));
    QDir().mkpath(home.filePath("rec"));
    const auto saved = S::save(recording, video, 12.0);
    ASSERT_TRUE(saved.has_value()) << saved.error().description().toStdString();
    EXPECT_EQ(*saved, QUrl::fromLocalFile(home.filePath("rec/take.mouse-trace.json")));

    QFile written(saved->toLocalFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const auto file = decodeMouseTraceFile(written.readAll());
    ASSERT_TRUE(file.has_value());
    EXPECT_DOUBLE_EQ(file->recordedDurationSeconds, 12.4);
    EXPECT_EQ(file->sampleIntervalSeconds, 0.1);
    EXPECT_EQ(file->cursorSampleIntervalSeconds, 0.01);
    EXPECT_EQ(file->sourceVideoFilename, QStringLiteral("take.mov"));
    EXPECT_EQ(file->captureAreaOnScreen, (MouseTraceScreenRect{10, 20, 300, 200}));
    EXPECT_EQ(file->cursorCustomImageURL, QUrl::fromLocalFile(home.filePath("cursor.png")));
    ASSERT_EQ(file->samples.size(), 2u);
    EXPECT_EQ(file->samples[0].timeOffsetSeconds, 1);
    EXPECT_DOUBLE_EQ(file->samples[1].timeOffsetSeconds, 12.4);
    // An empty cursor track is written as an empty list, which stays distinct from an absent one.
    ASSERT_TRUE(file->cursorSamples.has_value());
    EXPECT_TRUE(file->cursorSamples->empty());
    // The cached copy is what the file holds.
    const auto cached = S::load(*saved);
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(*cached, *file);
}

TEST_F(MouseTraceStorageTest, LoadReadsOncePromotesAndSeesLibraryReplacements)
{
    std::vector<MouseTraceSample> dense;
    // 200 samples over 30 s are dense enough for load to copy them into the missing cursor track.
    for (int i = 0; i < 200; ++i)
        dense.push_back(traceSample(i * 0.15, 0.5, 0.5));
    const QString densePath = home.filePath("dense.mouse-trace.json");
    writeTrace(densePath, traceFile(30, dense));
    const auto loaded = S::load(QUrl::fromLocalFile(densePath));
    ASSERT_TRUE(loaded.has_value());
    ASSERT_TRUE(loaded->cursorSamples.has_value());
    EXPECT_EQ(loaded->cursorSamples->size(), 200u);

    // The same spacing with 60 samples is too few for 30 s, so the cursor track stays absent.
    dense.resize(60);
    const QString sparsePath = home.filePath("sparse.mouse-trace.json");
    writeTrace(sparsePath, traceFile(30, dense));
    EXPECT_EQ(S::load(QUrl::fromLocalFile(sparsePath))->cursorSamples, std::nullopt);

    // A change by another program is not seen: the first read is cached for the process.
    writeBytes(densePath, "not json");
    // The "./" shows that the cache treats different spellings of a path as one file; a miss would
    // read "not json" and fail.
    EXPECT_EQ(S::load(QUrl::fromLocalFile(home.filePath("./dense.mouse-trace.json"))), loaded);

    // A replacement through the library import is seen.
    const QUrl video = QUrl::fromLocalFile(home.filePath("clip.mov"));
    // The durations 5 and 7 serve as marks that tell which of the two files a later load returned.
    writeTrace(home.filePath("first.json"), traceFile(5, {traceSample(1, 0.1, 0.1)}));
    writeTrace(home.filePath("second.json"), traceFile(7, {traceSample(1, 0.9, 0.9)}));
    const auto imported =
        S::importIntoMediaLibrary(QUrl::fromLocalFile(home.filePath("first.json")), video, false);
    ASSERT_TRUE(imported.has_value());
    EXPECT_EQ(imported->toLocalFile(), jsonFolder() + QStringLiteral("/clip.mouse-trace.json"));
    EXPECT_EQ(S::load(*imported)->recordedDurationSeconds, 5);

    // Without the replace flag an existing library file is kept, and its location is returned as a
    // success.
    const auto kept =
        S::importIntoMediaLibrary(QUrl::fromLocalFile(home.filePath("second.json")), video, false);
    EXPECT_EQ(kept, imported);
    EXPECT_EQ(S::load(*imported)->recordedDurationSeconds, 5);

    const auto replaced =
        S::importIntoMediaLibrary(QUrl::fromLocalFile(home.filePath("second.json")), video, true);
    EXPECT_EQ(replaced, imported);
    // The load above put the 5 s trace into the cache under this path, so the import must also
    // renew or drop that entry.
    EXPECT_EQ(S::load(*imported)->recordedDurationSeconds, 7);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(jsonFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(MouseTraceStorageTest, ImportOfATraceAlreadyInTheLibraryCopiesNothing)
{
    // The name does not match the video "new.mov", yet the trace is returned where it is, neither
    // copied nor renamed.
    const QString own = jsonFolder() + QStringLiteral("/older name.mouse-trace.json");
    writeTrace(own, traceFile(5, {traceSample(1, 0.1, 0.1)}));
    const auto result = S::importIntoMediaLibrary(
        QUrl::fromLocalFile(own), QUrl::fromLocalFile(home.filePath("new.mov")), false);
    EXPECT_EQ(result, QUrl::fromLocalFile(own));
    EXPECT_EQ(QDir(jsonFolder()).entryList(QDir::Files).size(), 1);

    const auto missing =
        S::importIntoMediaLibrary(QUrl::fromLocalFile(home.filePath("absent.json")),
                                  QUrl::fromLocalFile(home.filePath("x.mov")), false);
    ASSERT_FALSE(missing.has_value());
    // A missing source is reported as a failed write here, whereas load reports readFailed for a
    // missing file.
    EXPECT_EQ(missing.error().code, MouseTraceZoomServiceError::Code::writeFailed);
}

TEST_F(MouseTraceStorageTest, FindsTheSidecarOfALibraryVideo)
{
    // Found through the video name recorded inside the trace, compared without case, since its own
    // file name is unrelated.
    MouseTraceFile byRecordedName = traceFile(5, {traceSample(1, 0.1, 0.1)});
    byRecordedName.sourceVideoFilename = QStringLiteral("RECORDING-7.MOV");
    writeTrace(jsonFolder() + QStringLiteral("/Screen Take.mouse-trace.json"), byRecordedName);
    // Records no video name, so it can match by its file name alone; case is ignored in the stem
    // and in the suffix.
    writeTrace(jsonFolder() + QStringLiteral("/MyClip.MOUSE-TRACE.JSON"),
               traceFile(5, {traceSample(1, 0.1, 0.1)}));
    // Lacks the ".mouse-trace" part and must not match "notes.mov"; the hidden and the broken file
    // after it must be passed over without ending the search.
    writeTrace(jsonFolder() + QStringLiteral("/notes.json"), traceFile(5, {}));
    writeTrace(jsonFolder() + QStringLiteral("/.hidden.mouse-trace.json"), traceFile(5, {}));
    writeBytes(jsonFolder() + QStringLiteral("/broken.mouse-trace.json"), "{");

    const QString videos =
        FileSystem::framboltMediaDirectory(FramboltMediaFolder::videos)->toLocalFile();
    // The videos are never created, so the search has to work from the name and folder alone.
    const auto find = [&](const QString& name) {
        return S::sidecarURL(QUrl::fromLocalFile(videos + QLatin1Char('/') + name));
    };
    EXPECT_EQ(find(QStringLiteral("recording-7.mov")),
              QUrl::fromLocalFile(jsonFolder() + QStringLiteral("/Screen Take.mouse-trace.json")));
    EXPECT_EQ(find(QStringLiteral("myclip.mp4")),
              QUrl::fromLocalFile(jsonFolder() + QStringLiteral("/MyClip.MOUSE-TRACE.JSON")));
    EXPECT_EQ(find(QStringLiteral("notes.mov")), std::nullopt);
    EXPECT_EQ(find(QStringLiteral("hidden.mov")), std::nullopt);

    // A sidecar beside the video comes first.
    writeTrace(videos + QStringLiteral("/myclip.mouse-trace.json"), traceFile(5, {}));
    // The same call gave the library file a moment ago, so the result of a search must not be
    // remembered.
    EXPECT_EQ(find(QStringLiteral("myclip.mp4")),
              QUrl::fromLocalFile(videos + QStringLiteral("/myclip.mouse-trace.json")));
}

} // namespace
} // namespace frambolt
