/*
 * Turns a byte budget and a duration into bitrates, puts those into a complete ffmpeg argument
 * list, and reads ffmpeg's progress text back as seconds. The functions share no mutable state and
 * can be called in any order. The bitrates only aim at the budget, so a caller still has to check
 * the size of the finished file.
 */
#include "export/share/share_copy_settings.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace frambolt {

// For 29,360,128 bytes and 60 s the total is 3,914,683 bit/s, which leaves 3,818,683 for video
// after 96,000 of audio. At 1,200 s the total of 195,734 is raised to 240,000; less 64,000 of
// audio that is 176,000, so video takes its floor of 180,000. Once the floors apply, the file can
// outgrow the budget.
ShareCopyBitrates shareCopyBitrates(std::int64_t byteBudget, double durationSeconds)
{
    // A NaN, infinite or sub-second duration counts as one second, which also keeps the division
    // below from blowing up.
    const bool measured = std::isfinite(durationSeconds) && durationSeconds >= 1;
    const double base = measured ? durationSeconds : 1.0;
    ShareCopyBitrates rates;
    rates.audio = measured && durationSeconds > 240 ? 64'000 : 96'000;
    const auto total = static_cast<std::int64_t>(std::trunc(double(byteBudget) * 8.0 / base));
    rates.video =
        std::max<std::int64_t>(std::max<std::int64_t>(total, 240'000) - rates.audio, 180'000);
    return rates;
}

// The first scale fits a 4000 × 3000 picture into 1920 × 1080 as 1440 × 1080. Keeping the aspect
// ratio can leave an odd side, which yuv420p cannot hold, so the second scale rounds down: 701
// becomes 700.
QString shareCopyVideoFilter()
{
    return QStringLiteral("scale=w='if(gte(iw,ih),min(1920,iw),min(1080,iw))':"
                          "h='if(gte(iw,ih),min(1080,ih),min(1920,ih))':"
                          "force_original_aspect_ratio=decrease,"
                          "scale='trunc(iw/2)*2':'trunc(ih/2)*2',fps=fps=30");
}

// The question mark in "0:a?" lets a source without audio through instead of failing the run. The
// buffer of twice the video rate holds two seconds of video at the peak rate.
QStringList shareCopyFFmpegArguments(const QString& sourcePath, const QString& outputPath,
                                     std::int64_t byteBudget, double durationSeconds)
{
    const ShareCopyBitrates rates = shareCopyBitrates(byteBudget, durationSeconds);
    const QString video = QString::number(rates.video);
    return {QStringLiteral("-y"),
            QStringLiteral("-i"),
            sourcePath,
            QStringLiteral("-map_metadata"),
            QStringLiteral("-1"),
            QStringLiteral("-map"),
            QStringLiteral("0:v:0"),
            QStringLiteral("-map"),
            QStringLiteral("0:a?"),
            QStringLiteral("-vf"),
            shareCopyVideoFilter(),
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-preset"),
            QStringLiteral("medium"),
            QStringLiteral("-b:v"),
            video,
            QStringLiteral("-maxrate"),
            video,
            QStringLiteral("-bufsize"),
            QString::number(rates.video * 2),
            QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"),
            QStringLiteral("-profile:v"),
            QStringLiteral("high"),
            QStringLiteral("-movflags"),
            QStringLiteral("+faststart"),
            QStringLiteral("-c:a"),
            QStringLiteral("aac"),
            QStringLiteral("-b:a"),
            QString::number(rates.audio),
            QStringLiteral("-ac"),
            QStringLiteral("2"),
            QStringLiteral("-ar"),
            QStringLiteral("44100"),
            outputPath};
}

// "time=00:01:02.50" gives 0 × 3600 + 1 × 60 + 2.5 = 62.5. Text such as "time=N/A" does not match,
// and a stamp cut off before its seconds is skipped.
std::optional<double> ffmpegProgressSeconds(const QByteArray& piece)
{
    static const QRegularExpression pattern(
        QStringLiteral("time=(\\d+):(\\d{2}):(\\d{2}(?:\\.\\d+)?)"));
    // Latin-1 maps each byte to one character, so a piece that ends inside a multi-byte character
    // still converts.
    auto matches = pattern.globalMatch(QString::fromLatin1(piece));
    std::optional<double> last;
    while (matches.hasNext()) {
        const auto match = matches.next();
        last = match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60 +
               match.captured(3).toDouble();
    }
    return last;
}

} // namespace frambolt
