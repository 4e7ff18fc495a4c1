/*
 * Turns recent git history into one release entry. loadRecentCommits runs git and hands its output
 * to parseLog; entryFromCommits then walks the commits from the newest until a release commit,
 * passing each subject through userFacingReleaseNote. Failures along the way give empty results
 * rather than errors, which lets the caller fall back to another source of notes.
 */
#include "app/flows/updates/publishing/git_release_notes.h"

#include "core/process_runner.h"

#include <QStringDecoder>

namespace frambolt::GitReleaseNotes {

namespace {

// Applied after duplicates are removed, so repeated subjects do not use up places.
constexpr qsizetype maximumNotes = 12;

} // namespace

std::vector<Commit> parseLog(const QByteArray& output)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(output);
    // One undecodable sequence discards the whole log, not just the record that holds it.
    if (decoder.hasError())
        return {};
    std::vector<Commit> commits;
    for (const QString& record : text.split(QChar(0x1e), Qt::SkipEmptyParts)) {
        // The control characters 0x1f and 0x1e separate fields and records, so punctuation in a
        // subject cannot split it. git writes a line feed after each record, which therefore
        // starts the next piece: trimming takes it off the hash, and the last piece, a lone line
        // feed, has no separator and is skipped.
        const qsizetype separator = record.indexOf(QChar(0x1f));
        if (separator < 0)
            continue;
        const QString hash = record.left(separator).trimmed();
        const QString subject = record.mid(separator + 1).trimmed();
        if (!hash.isEmpty() && !subject.isEmpty())
            commits.push_back({hash, subject});
    }
    return commits;
}

std::vector<Commit> loadRecentCommits(const QString& checkoutRoot, const QString& gitProgram)
{
    ProcessRequest request;
    request.program = gitProgram;
    request.arguments = {QStringLiteral("-c"),
                         QStringLiteral("core.hooksPath=/dev/null"),
                         QStringLiteral("log"),
                         QStringLiteral("--no-merges"),
                         QStringLiteral("--format=%H%x1f%s%x1e"),
                         QStringLiteral("-n"),
                         QStringLiteral("200")};
    request.environment = ProcessRunner::minimalEnvironment({"PATH", "HOME", "LANG"});
    request.workingDirectory = checkoutRoot;
    request.timeout = std::chrono::seconds(10);
    const auto result = ProcessRunner::run(request);
    // A git that did not run, crashed or returned a nonzero code looks the same to the caller as a
    // history without commits.
    if (!result || result->crashed || result->exitCode != 0)
        return {};
    return parseLog(result->standardOutput);
}

bool isReleaseBoundaryCommit(const QString& subject)
{
    const QString lower = subject.toLower();
    for (const char* prefix : {"build: release ", "build: package release ", "build: sign release ",
                               "release: bump version"})
        if (lower.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// The checks run from most to least specific, and the first match decides: release commits,
// internal phrases, curated sentences, then the scope before the colon.
std::optional<QString> userFacingReleaseNote(const QString& subject)
{
    if (subject.toLower() == QLatin1String("rebuild release package") ||
        isReleaseBoundaryCommit(subject))
        return std::nullopt;
    const QString trimmed = subject.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString lower = trimmed.toLower();
    // These phrases match anywhere in the subject, whatever its case, while the release prefixes
    // must stand at its start.
    for (const char* internal :
         {"generate release changelog", "restore release draft detection", "website release file",
          "show website release url", "stabilize website release filename",
          "simplify website release file label"})
        if (lower.contains(QLatin1String(internal)))
            return std::nullopt;
    struct Curated {
        const char* contains;
        const char* note;
    };
    // Must stay ahead of the scope check: "build: add release signing support" gets its curated
    // sentence here, although the scope "build" would drop it below.
    for (const Curated& curated :
         {Curated{"signed release launch",
                  "Improved reliability when opening downloaded Frambolt builds."},
          Curated{"release signing support",
                  "Improved trust and installation checks for Frambolt downloads."},
          Curated{"relaunch guidance",
                  "Improved permission setup when Frambolt needs to relaunch after access is "
                  "granted."}})
        if (lower.contains(QLatin1String(curated.contains)))
            return QString::fromUtf8(curated.note);
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return polishedSentence(trimmed);
    // Only the text before the first colon is the scope. "settings: fix crash" becomes "Fix
    // crash.", "updates: fix crash" gives no note, and any "permissions:" subject gives the same
    // fixed sentence, so several of them collapse into one note.
    const QString scope = trimmed.left(colon).trimmed().toLower();
    if (scope == QLatin1String("build") || scope == QLatin1String("release") ||
        scope == QLatin1String("updates"))
        return std::nullopt;
    if (scope == QLatin1String("permissions"))
        return QStringLiteral("Improved permission setup and screen access guidance.");
    return polishedSentence(trimmed.mid(colon + 1).trimmed());
}

QString polishedSentence(const QString& text)
{
    QString sentence = text.trimmed();
    if (!sentence.isEmpty())
        sentence[0] = sentence[0].toUpper();
    if (!sentence.endsWith(QLatin1Char('.')) && !sentence.endsWith(QLatin1Char('!')) &&
        !sentence.endsWith(QLatin1Char('?')))
        sentence += QLatin1Char('.');
    return sentence;
}

QString synthesizedHeadline(const QString& firstNote, qsizetype remainingCount)
{
    if (remainingCount < 1)
        return firstNote;
    if (remainingCount == 1)
        return firstNote + QStringLiteral(" and 1 more update");
    return firstNote + QStringLiteral(" and %1 more updates").arg(remainingCount);
}

std::optional<ReleaseChangelogEntry> entryFromCommits(const std::vector<Commit>& commits,
                                                      const FramboltAppVersion& version)
{
    QStringList notes;
    for (const Commit& commit : commits) {
        // Commits arrive newest first, so the first release commit ends the range. When it is the
        // newest commit there are no notes and the result is none.
        if (isReleaseBoundaryCommit(commit.subject))
            break;
        // Compares finished sentences, so two different subjects that yield the same note are
        // listed once.
        if (const auto note = userFacingReleaseNote(commit.subject); note && !notes.contains(*note))
            notes << *note;
    }
    if (notes.isEmpty())
        return std::nullopt;
    if (notes.size() > maximumNotes)
        notes = notes.mid(0, maximumNotes);
    QStringList lines;
    for (const QString& note : notes)
        lines << QStringLiteral("- ") + note;
    // The headline counts what is left after the cap: 15 distinct notes are cut to 12, and the
    // headline speaks of 11 more updates.
    return ReleaseChangelogEntry{version.shortVersion, version.buildNumber,
                                 synthesizedHeadline(notes.front(), notes.size() - 1),
                                 lines.join(QLatin1Char('\n'))};
}

} // namespace frambolt::GitReleaseNotes
