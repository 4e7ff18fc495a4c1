#include "support/temp_home.h"

#include <QDir>
#include <QStandardPaths>

namespace frambolt::test {

namespace {
// The system folders are not set here but come back too: a test points them at folders of
// its home to stand for a desktop without some program.
const char* const kVariables[] = {
    "HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "XDG_CACHE_HOME",
    "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"};
}

TempHome::TempHome()
{
    for (const char* name : kVariables) {
        m_saved[name] =
            qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    QStandardPaths::setTestModeEnabled(false);
    const QString root = m_dir.path();
    const auto set = [&](const char* name, const QString& sub) {
        const QString dir = sub.isEmpty() ? root : root + QLatin1Char('/') + sub;
        QDir().mkpath(dir);
        qputenv(name, dir.toUtf8());
    };
    set("HOME", QString());
    set("XDG_CONFIG_HOME", QStringLiteral(".config"));
    set("XDG_DATA_HOME", QStringLiteral(".local/share"));
    set("XDG_CACHE_HOME", QStringLiteral(".cache"));
    set("XDG_STATE_HOME", QStringLiteral(".local/state"));
    set("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Documents and Desktop come from the user-dirs file, as on a desktop session.
    QDir(root).mkpath(QStringLiteral("Documents"));
    QDir(root).mkpath(QStringLiteral("Desktop"));
    QFile dirs(root + QStringLiteral("/.config/user-dirs.dirs"));
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
}

TempHome::~TempHome()
{
    for (const auto& [name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

} // namespace frambolt::test
