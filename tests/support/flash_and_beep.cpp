/*
 * Finds flashes and beeps in a recording by running the ffmpeg tools and looking for edges in what
 * they give back: the average luma of each frame for the picture, the decoded samples for the
 * sound. Only a change from dark to bright or from quiet to loud counts, not the time it lasts.
 */
#include "support/flash_and_beep.h"

#include "support/media_generator.h"
#include "support/tone_analysis.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <cmath>
#include <cstddef>

namespace frambolt::test {

std::vector<FlashInFile> flashTimesInFile(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("movie=%1,signalstats").arg(path), QStringLiteral("-show_entries"),
             QStringLiteral("frame=pts_time:frame_tags=lavfi.signalstats.YAVG"),
             QStringLiteral("-of"), QStringLiteral("csv=p=0")});
    p.waitForFinished(120000);
    std::vector<FlashInFile> times;
    bool bright = true; // so that a flash the file begins in is not counted
    double previous = 0;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() < 2)
            continue;
        const double time = fields[0].toDouble();
        const bool now = fields[1].toDouble() > 128;
        if (now && !bright)
            times.push_back({previous, time});
        bright = now;
        previous = time;
    }
    return times;
}

std::vector<double> beepTimesInFile(const QString& path, const QString& folder)
{
    constexpr int rate = 48000;
    const QString wav = QDir(folder).filePath(QStringLiteral("microphone.wav"));
    QFile::remove(wav);
    if (!runFfmpeg({"-i", path, "-map", "0:a:0", "-af", "aresample=async=1:first_pts=0", "-ac", "2",
                    "-ar", QString::number(rate), wav}))
        return {};
    const std::vector<float> samples = decodeStereo48k(wav);
    std::vector<double> times;
    std::size_t quiet = 0;
    // The samples are interleaved left and right, and only the left one is looked at; i / 2 is the
    // frame number, so i = 96000 gives 1.0 s.
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        const bool loud = std::abs(samples[i]) > 0.1f;
        // A tone's wave keeps passing through zero, so quiet samples also occur inside a beep;
        // only 4800 of them in a row (0.1 s) let the next loud one start a new beep.
        if (loud && quiet >= std::size_t(rate / 10))
            times.push_back(double(i / 2) / rate);
        quiet = loud ? 0 : quiet + 1;
    }
    return times;
}

} // namespace frambolt::test
