#include "platform/wayland_clipboard.h"

#include "core/process_runner.h"

#include <QStandardPaths>
#include <QStringList>

#include <chrono>

namespace frambolt {

namespace {

constexpr std::chrono::milliseconds kStepTimeout{5000};
const QString kPngType = QStringLiteral("image/png");

// What a Wayland client needs to reach the desktop, and nothing else.
QProcessEnvironment clientEnvironment(const QProcessEnvironment& from)
{
    QProcessEnvironment environment;
    for (const QString& name :
         {QStringLiteral("PATH"), QStringLiteral("HOME"), QStringLiteral("WAYLAND_DISPLAY"),
          QStringLiteral("XDG_RUNTIME_DIR")})
        if (from.contains(name))
            environment.insert(name, from.value(name));
    return environment;
}

QString programPath(const QString& name, const QProcessEnvironment& environment)
{
    const QString path = environment.value(QStringLiteral("PATH"));
    return QStandardPaths::findExecutable(
        name, path.isEmpty() ? QStringList() : path.split(QLatin1Char(':'), Qt::SkipEmptyParts));
}

QString failureText(const QString& program, const ProcessResult& result)
{
    const QString said = QString::fromLocal8Bit(result.standardError).trimmed();
    return QStringLiteral("%1 ended with status %2%3")
        .arg(program)
        .arg(result.exitCode)
        .arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said);
}

} // namespace

std::expected<void, QString> offerPngToWaylandClipboard(const QByteArray& png,
                                                        const QProcessEnvironment& environment)
{
    const QProcessEnvironment client = clientEnvironment(environment);
    if (client.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return std::unexpected(QStringLiteral("no Wayland display is named"));
    const QString copier = programPath(QStringLiteral("wl-copy"), client);
    const QString reader = programPath(QStringLiteral("wl-paste"), client);
    if (copier.isEmpty() || reader.isEmpty())
        return std::unexpected(QStringLiteral("wl-copy or wl-paste is not installed"));

    ProcessRequest copy;
    copy.program = copier;
    copy.arguments = {QStringLiteral("--type"), kPngType};
    copy.environment = client;
    copy.standardInput = png;
    copy.timeout = kStepTimeout;
    copy.leavesServerRunning = true; // the selection's owner, until another copy replaces it
    const auto copied = ProcessRunner::run(copy);
    if (!copied)
        return std::unexpected(QStringLiteral("wl-copy: ") + description(copied.error()));
    if (copied->crashed || copied->exitCode != 0)
        return std::unexpected(failureText(QStringLiteral("wl-copy"), *copied));

    ProcessRequest readBack;
    readBack.program = reader;
    readBack.arguments = {QStringLiteral("--no-newline"), QStringLiteral("--type"), kPngType};
    readBack.environment = client;
    readBack.timeout = kStepTimeout;
    const auto held = ProcessRunner::run(readBack);
    if (!held)
        return std::unexpected(QStringLiteral("wl-paste: ") + description(held.error()));
    if (held->crashed || held->exitCode != 0)
        return std::unexpected(failureText(QStringLiteral("wl-paste"), *held));
    if (held->standardOutput != png)
        return std::unexpected(QStringLiteral("the desktop's clipboard offers another picture"));
    return {};
}

} // namespace frambolt
