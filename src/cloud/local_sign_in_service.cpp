/*
 * Reads what the local sign-in service leaves in its folder and turns it into a LocalServiceState.
 * The lock file decides first whether the folder counts at all; then the two env files settle
 * whether the service has ended, and the notice is cleaned into one bounded line. Nothing is
 * cached between calls.
 */
#include "cloud/local_sign_in_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace frambolt {

namespace {

// More than any notice or service.env the service writes; a larger file is read this far.
constexpr qint64 kLongestFile = 64 * 1024;

// A file that cannot be opened reads like an empty one, so a missing env file names no host and a
// missing notice gives none.
QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kLongestFile);
}

} // namespace

std::optional<QString> localServiceText(const QString& text)
{
    QString line;
    line.reserve(std::min(text.size(), kLongestLocalServiceText));
    for (const QChar c : text) {
        const bool blank = c.isSpace() || c.category() == QChar::Other_Control ||
                           c.category() == QChar::Other_Format ||
                           c.category() == QChar::Separator_Line ||
                           c.category() == QChar::Separator_Paragraph;
        if (blank) {
            // Leading blanks are dropped and a run adds one space: a tab, "a", a line break and
            // "b" become "a b".
            if (!line.isEmpty() && !line.endsWith(QLatin1Char(' ')))
                line += QLatin1Char(' ');
        } else {
            line += c;
        }
        // Stops one character past the limit, which is how the code below knows that it must cut.
        if (line.size() > kLongestLocalServiceText)
            break;
    }
    line = line.trimmed();
    if (line.isEmpty())
        return std::nullopt;
    if (line.size() > kLongestLocalServiceText) {
        line.truncate(kLongestLocalServiceText);
        // Never half of a surrogate pair.
        if (line.back().isHighSurrogate())
            line.chop(1);
        line += QChar(0x2026);
    }
    return line;
}

bool serviceEnvNamesHost(const QByteArray& serviceEnv, const QString& host)
{
    if (host.isEmpty())
        return false;
    // The whole line must match, so port 90 does not match a line for port 9099; trimming also
    // drops a trailing carriage return.
    const QByteArray wanted = "host=" + host.toUtf8();
    for (const QByteArray& line : serviceEnv.split('\n'))
        if (line.trimmed() == wanted)
            return true;
    return false;
}

LocalServiceState readLocalServiceState(const QString& folder, const QString& host)
{
    const QDir dir(folder);
    LocalServiceState state;
    state.isServiceFolder = QFileInfo::exists(dir.filePath(QStringLiteral("service.lock")));
    if (!state.isServiceFolder)
        return state;
    // A service that is promised on the host (next.env) has not ended: it has not started.
    state.ended =
        !serviceEnvNamesHost(readSmallFile(dir.filePath(QStringLiteral("service.env"))), host) &&
        !serviceEnvNamesHost(readSmallFile(dir.filePath(QStringLiteral("next.env"))), host);
    state.notice =
        localServiceText(QString::fromUtf8(readSmallFile(dir.filePath(QStringLiteral("notice")))));
    return state;
}

} // namespace frambolt
