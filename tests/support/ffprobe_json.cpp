/*
 * Runs the ffprobe tool on a media file and hands its JSON report to the tests as a Qt object,
 * from which a stream can then be picked by its type.
 */
#include "support/ffprobe_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace frambolt::test {

QJsonObject probeWithFfprobe(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                   QStringLiteral("json"), QStringLiteral("-show_streams"),
                   QStringLiteral("-show_format"), path});
    // A program that could not be started ends here too, as waitForFinished then returns false.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QJsonObject ffprobeStream(const QJsonObject& probe, const QString& type)
{
    for (const auto& stream : probe.value(QStringLiteral("streams")).toArray())
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return stream.toObject();
    return {};
}

} // namespace frambolt::test
