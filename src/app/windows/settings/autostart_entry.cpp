/*
 * Keeps one desktop entry file in step with the wish to start at login: apply compares the bytes
 * that contents builds with those at filePath, then writes, removes or leaves the file. Nothing is
 * cached, so each call looks at the environment and the disk anew.
 */
#include "app/windows/settings/autostart_entry.h"

#include "platform/desktop_entry_exec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace frambolt::autostart_entry {

QString filePath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty or relative value counts as unset: XDG_CONFIG_HOME=conf still gives the .config
    // folder in the home directory.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/frambolt.desktop");
}

QString execValue(const QString& executable)
{
    return desktopEntryExecProgram(executable);
}

QByteArray contents(const QString& executable)
{
    QString entry = QStringLiteral("[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=Frambolt\n"
                                   "Comment=Screen recorder and video editor\n"
                                   "Exec=%1\n"
                                   "Terminal=false\n"
                                   "X-GNOME-Autostart-enabled=true\n")
                        .arg(execValue(executable));
    return entry.toUtf8();
}

std::expected<void, QString> apply(bool enabled, const QString& executable)
{
    const QString path = filePath();
    if (!enabled) {
        // Disabling an entry that does not exist is a success, so the call can be repeated.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return std::unexpected(QStringLiteral("Could not remove %1").arg(path));
        return {};
    }
    const QByteArray wanted = contents(executable);
    QFile existing(path);
    // The comparison is byte for byte, so another executable path leads to a rewrite, as does a
    // missing or unreadable file.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == wanted)
        return {};
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return std::unexpected(QStringLiteral("Could not create the folder of %1").arg(path));
    // QSaveFile replaces the target only on commit, so a failed write leaves the earlier entry
    // whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wanted) != wanted.size() || !file.commit())
        return std::unexpected(QStringLiteral("Could not write %1").arg(path));
    return {};
}

} // namespace frambolt::autostart_entry
