#pragma once

// The numbers of a share copy: its byte budgets, the bitrates a budget gives for a duration,
// the ffmpeg command that writes it (H.264 High, yuv420p, at most 1920 × 1080 or 1080 × 1920
// and 30 frames per second, stereo AAC at 44,100 Hz, index at the front) and the progress that
// command reports. Pure functions; any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace frambolt {

// The budgets of the two ffmpeg attempts: 28 × 1,048,576 bytes, then 82 % of that.
inline constexpr std::array<std::int64_t, 2> shareCopyByteBudgets{29'360'128, 24'075'304};

struct ShareCopyBitrates {
    std::int64_t audio = 96'000; // bits per second
    std::int64_t video = 0;      // bits per second; -maxrate too, and half the buffer

    bool operator==(const ShareCopyBitrates&) const = default;
};

// Audio 64 kbit/s past 240 s, else 96 kbit/s; video the budget over the duration (at least
// one second) less the audio, counting the total as at least 240 kbit/s and the video as at
// least 180 kbit/s.
ShareCopyBitrates shareCopyBitrates(std::int64_t byteBudget, double durationSeconds);

// The "-vf" filter: fit inside 1920 × 1080 (landscape, square) or 1080 × 1920 (portrait)
// without growing, even sides, 30 frames per second.
QString shareCopyVideoFilter();

// The 36 arguments of one ffmpeg run.
QStringList shareCopyFFmpegArguments(const QString& sourcePath, const QString& outputPath,
                                     std::int64_t byteBudget, double durationSeconds);

// The last "time=00:01:02.50" of what ffmpeg wrote to its error stream, in seconds; nothing
// when the piece holds none.
std::optional<double> ffmpegProgressSeconds(const QByteArray& piece);

} // namespace frambolt
