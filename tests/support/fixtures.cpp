/*
 * Turns relative names into paths below the fixtures, the checkout or the test executable's
 * folder, reading the environment variables afresh at each call.
 */
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>

namespace frambolt::test {

QString fixturePath(const QString& relative)
{
    QString folder = qEnvironmentVariable("FRAMBOLT_FIXTURES");
    // Climbs from the executable's folder to the nearest ancestor that holds tests/fixtures; a
    // folder from the environment skips the loop.
    for (QDir dir(QCoreApplication::applicationDirPath()); folder.isEmpty() && !dir.isRoot();
         dir.cdUp()) {
        if (dir.exists(QStringLiteral("tests/fixtures")))
            folder = dir.filePath(QStringLiteral("tests/fixtures"));
    }
    return QDir(folder).filePath(relative);
}

QString sourceTreePath(const QString& relative)
{
    const QDir root(qEnvironmentVariable("FRAMBOLT_SOURCE_DIR"));
    return relative.isEmpty() ? root.absolutePath() : root.filePath(relative);
}

QString helperProgram(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

} // namespace frambolt::test
