/*
 * Joins real one-second movies into one and inspects the result with ffprobe, then checks that a
 * failed join leaves its inputs in place. The joined movie takes the path of the first segment, so
 * that file is both input and output. Each test therefore looks at the folder's contents as well
 * as at the returned result. ffprobe must be on the PATH.
 */
#include "capture/recording/recording_segments.h"

#include "support/media_generator.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace frambolt;

namespace {

// Frames are counted by decoding, since `nb_read_frames` is reported only with `-count_frames`. If
// ffprobe fails or prints no JSON, the object is empty and the stream counts come out as 0.
QJsonObject ffprobe(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
             QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_type,nb_read_frames,duration:format=duration"),
             QStringLiteral("-of"), QStringLiteral("json"), path});
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

int countStreams(const QJsonObject& probe, const QString& type)
{
    int n = 0;
    for (const auto& s : probe.value(QStringLiteral("streams")).toArray())
        n += s.toObject().value(QStringLiteral("codec_type")).toString() == type;
    return n;
}

} // namespace

// Segments as the recorder writes them: H.264 at 30 fps in MOV; here each carries two
// audio tracks as a recording with microphone and system audio would.
TEST(RecordingSegments, MergeJoinsTracksInOrderThenRemovesTheOtherSegments)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    QStringList segments;
    // The first segment has no part number; the others are `-part-2` and `-part-3`.
    for (int i = 1; i <= 3; ++i) {
        const QString path =
            folder.filePath(i == 1 ? QStringLiteral("recording-x.mov")
                                   : QStringLiteral("recording-x-part-%1.mov").arg(i));
        test::GeneratedVideo video;
        video.seconds = 1.0;
        // Mapping the one generated sound input twice gives two audio streams beside the picture.
        video.extraArguments = {QStringLiteral("-map"), QStringLiteral("0:v"),
                                QStringLiteral("-map"), QStringLiteral("1:a"),
                                QStringLiteral("-map"), QStringLiteral("1:a")};
        ASSERT_TRUE(test::generateVideo(path, video));
        segments << path;
    }
    // A merged file left from an earlier run is not touched.
    QFile stale(folder.filePath(QStringLiteral("recording-x-merged.mov")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();

    auto merged = concatenateRecordingSegments(segments, segments.front(), VideoExportFormat::mov);
    ASSERT_TRUE(merged) << merged.error().description().toStdString();
    EXPECT_EQ(*merged, segments.front());
    // The listing is sorted by name, and `-` sorts before `.`, so the stale file comes first.
    // Comparing the whole list also shows that parts 2 and 3 are gone and no extra visible file is
    // left.
    EXPECT_EQ(folder.entryList(QDir::Files), (QStringList{QStringLiteral("recording-x-merged.mov"),
                                                          QStringLiteral("recording-x.mov")}));
    const QJsonObject probe = ffprobe(*merged);
    // ffprobe writes durations and frame counts as JSON strings, hence the detour through
    // `toString()`.
    EXPECT_NEAR(probe.value(QStringLiteral("format"))
                    .toObject()
                    .value(QStringLiteral("duration"))
                    .toString()
                    .toDouble(),
                3.0, 0.1);
    EXPECT_EQ(countStreams(probe, QStringLiteral("video")), 1);
    EXPECT_EQ(countStreams(probe, QStringLiteral("audio")), 2);
    const auto streams = probe.value(QStringLiteral("streams")).toArray();
    for (const auto& s : streams) {
        const QJsonObject stream = s.toObject();
        // Three segments of 30 frames make exactly 90, so a frame dropped or repeated at a join
        // shows up. Sound is held to its length instead, on both tracks, which catches one that
        // stops after the first segment.
        if (stream.value(QStringLiteral("codec_type")).toString() == QLatin1String("video"))
            EXPECT_EQ(stream.value(QStringLiteral("nb_read_frames")).toString().toInt(), 90);
        else
            EXPECT_NEAR(stream.value(QStringLiteral("duration")).toString().toDouble(), 3.0, 0.1);
    }
}

TEST(RecordingSegments, WithoutUsableSegmentsNothingIsDeleted)
{
    QTemporaryDir dir;
    const QString a = QDir(dir.path()).filePath(QStringLiteral("recording-y.mp4"));
    const QString b = QDir(dir.path()).filePath(QStringLiteral("recording-y-part-2.mp4"));
    for (const QString& path : {a, b}) {
        // The file closes at the end of each round, so its bytes are written out before the merge
        // reads them.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("garbage");
    }
    auto merged = concatenateRecordingSegments({a, b}, a, VideoExportFormat::mp4);
    ASSERT_FALSE(merged);
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));
    // Two entries mean that the failed merge left no visible partial output beside the inputs.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}
