#pragma once

// Release notes made from the checkout's recent commit subjects: the commits since the last
// release commit, each turned into a user-facing sentence (tooling and release commits
// dropped), at most 12. git runs with hooks disabled. Blocking (a child process): call off
// the GUI thread.

#include "app/flows/updates/publishing/release_changelog.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace frambolt::GitReleaseNotes {

struct Commit {
    QString hash;
    QString subject;
    bool operator==(const Commit&) const = default;
};

// "git log" output in the form "%H%x1f%s%x1e", newest first; malformed records dropped.
std::vector<Commit> parseLog(const QByteArray& output);
// The newest 200 commits of the checkout; empty when git fails or is missing.
std::vector<Commit> loadRecentCommits(const QString& checkoutRoot,
                                      const QString& gitProgram = QStringLiteral("/usr/bin/git"));

bool isReleaseBoundaryCommit(const QString& subject);
// A sentence for users, or none for a commit users do not see.
std::optional<QString> userFacingReleaseNote(const QString& subject);
// Upper-cases the first character and ends the text with a full stop.
QString polishedSentence(const QString& text);
// "<note>", "<note> and 1 more update" or "<note> and <n> more updates".
QString synthesizedHeadline(const QString& firstNote, qsizetype remainingCount);

// The entry for `version` made from these commits (newest first); none without a note.
std::optional<ReleaseChangelogEntry> entryFromCommits(const std::vector<Commit>& commits,
                                                      const FramboltAppVersion& version);

} // namespace frambolt::GitReleaseNotes
