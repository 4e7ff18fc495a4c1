/*
 * Reserves a uniquely named file beside a destination and settles its fate: a successful rename or
 * release() sets m_released, and without that the destructor deletes it. The lookups below share
 * no state with the class.
 */
#include "media/hidden_output_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace frambolt {

HiddenOutputFile::HiddenOutputFile(const QString& destination, const QString& extension)
    : m_destination(destination)
{
    const QFileInfo info(destination);
    const QString suffix = extension.isEmpty() ? info.suffix().toLower() : extension;
    // For Clip.MP4 the name ends in .mp4; ffmpeg picks its container by that ending.
    m_path = info.absolutePath() + QStringLiteral("/.frambolt-opt-") +
             QUuid::createUuid().toString(QUuid::WithoutBraces) +
             (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    m_claim.emplace(m_path);
}

// The body runs before m_claim is destroyed, so the file is removed while still claimed.
HiddenOutputFile::~HiddenOutputFile()
{
    if (!m_released)
        QFile::remove(m_path);
}

std::expected<void, QString> HiddenOutputFile::replaceDestination()
{
    std::error_code error;
    // The error_code overload reports failure without throwing; m_released then stays false and
    // the destructor removes the output.
    std::filesystem::rename(QFile::encodeName(m_path).toStdString(),
                            QFile::encodeName(m_destination).toStdString(), error);
    if (error)
        return std::unexpected(QString::fromStdString(error.message()));
    m_released = true;
    return {};
}

std::optional<QString> ffmpegExecutable()
{
    return findExecutableFile(
        {QStringLiteral("/usr/local/bin/ffmpeg"), QStringLiteral("/usr/bin/ffmpeg")},
        QStringLiteral("ffmpeg"));
}

std::optional<QString> findExecutableFile(const QStringList& candidates, const QString& name,
                                          const QStringList& searchPaths)
{
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    const QString found = QStandardPaths::findExecutable(name, searchPaths);
    if (found.isEmpty() || !QFileInfo(found).isExecutable())
        return std::nullopt;
    return found;
}

} // namespace frambolt
