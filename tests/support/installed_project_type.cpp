/*
 * Runs the checkout's install script under bash, with its error text merged into its output so
 * that a failure can be returned whole.
 */
#include "support/installed_project_type.h"

#include "support/fixtures.h"

#include <QProcess>

namespace frambolt::test {

QString installProjectFileType()
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"),
                 {sourceTreePath(QStringLiteral("scripts/install-desktop-entry"))});
    if (!script.waitForFinished(60'000))
        return QStringLiteral("scripts/install-desktop-entry did not finish");
    // After a crash the exit code means nothing, so the exit status is tested first.
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return QString::fromUtf8(script.readAll());
    return {};
}

} // namespace frambolt::test
