#pragma once

// The presentation times of a file's first video stream, packet by packet and sorted, as
// ffprobe reads them: what the recording benchmarks count frames and gaps from.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace frambolt::bench {

inline std::vector<double> videoPacketTimes(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
             QStringLiteral("v:0"), QStringLiteral("-show_entries"),
             QStringLiteral("packet=pts_time"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
             path});
    p.waitForFinished(120000);
    std::vector<double> times;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        bool ok = false;
        const double t = line.trimmed().toDouble(&ok);
        if (ok)
            times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace frambolt::bench
