/*
 * Runs the start-up clean-up on two temporary folders, one in the role of the system's temporary
 * folder and one of a media library, and checks which files go, which stay and what the log says.
 * Claims decide whether a matching file is left over, so the test takes some in its own process
 * and some in child shells, and drops the latter by killing the shell. The claims have to be in
 * place before the clean-up runs. A second run shows that a spared file goes once its holder is
 * dead.
 */
#include "app/windows/shell/leftover_work_files.h"

#include "core/file_claim.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace frambolt {
namespace {

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The fatal assertion returns from this helper only: a failed open marks the test as failed, but
// the caller carries on.
void writeFile(const QString& path, qint64 bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(QByteArray(bytes, 'x'));
}

// A process of its own that holds a shared claim on `path` (a flock(1) on a descriptor the
// shell keeps, as FileClaim takes it) until it is killed; started once it holds it.
class ClaimingProcess {
public:
    // The path reaches the script as $0, so it needs no quoting of its own. The redirect opens it
    // for reading and does not create it, so the file must be written before this runs.
    explicit ClaimingProcess(const QString& path)
    {
        m_process.start(QStringLiteral("sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("exec 9<\"$0\" && flock --shared 9 && echo held && "
                                        "exec sleep 60"),
                         path});
        // "held" is printed only after flock has succeeded, so seeing it means the lock is in
        // place. The last exec turns the shell into sleep under the same process id with
        // descriptor 9 still open; a separate sleep child would keep the lock after the shell was
        // killed.
        m_started = m_process.waitForStarted(5000) && m_process.waitForReadyRead(10000) &&
                    m_process.readAll().startsWith("held");
    }
    ~ClaimingProcess() { killHard(); }
    bool started() const { return m_started; }
    void killHard()
    {
        // The test kills its writers itself and the destructor calls this again, so a second call
        // has to do nothing.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill(); // SIGKILL: no clean-up of its own
        // The kernel drops the lock when the dying process's descriptors close; waiting for the
        // exit keeps the caller from running the clean-up too early.
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    bool m_started = false;
};

// Compares the strings exactly, so the report has to spell a path as QDir::filePath built it.
bool removedPath(const LeftoverCleanupReport& report, const QString& path)
{
    return std::ranges::any_of(report.removed,
                               [&](const LeftoverWorkFile& file) { return file.path == path; });
}

// Left-overs of work cut off by a kill go, with their sizes in the log; files a live process
// claims (here or in another process), other names, folders and links stay.
TEST(LeftoverWorkFiles, RemovesWhatNoLiveProcessClaims)
{
    QTemporaryDir temporary;
    QTemporaryDir library;
    const QDir tmp(temporary.path());
    const QDir media(library.path());
    const QString audio = tmp.filePath("frambolt-export-audio-" + uuid() + ".m4a");
    const QString killed = tmp.filePath("frambolt-export-intermediate-" + uuid() + ".mov");
    const QString heldElsewhere = tmp.filePath("frambolt-export-segment-" + uuid() + ".mov");
    const QString heldHere = tmp.filePath("frambolt-export-joined-" + uuid() + ".mov");
    const QString optimisation = media.filePath(".frambolt-opt-" + uuid() + ".mp4");
    const QString heldOptimisation = media.filePath(".frambolt-opt-" + uuid() + ".mov");
    writeFile(audio, 900);
    writeFile(killed, 2048);
    writeFile(heldElsewhere, 10);
    writeFile(optimisation, 4096);
    // Near misses: "exported" has no hyphen after "export", "share" is another kind of file, and
    // the two library names lack the leading dot.
    const QStringList kept{tmp.filePath("frambolt-exported.mov"),
                           tmp.filePath("frambolt-share-" + uuid() + ".mp4"),
                           media.filePath("take.mp4"), media.filePath("frambolt-opt-visible.mp4")};
    for (const QString& path : kept)
        writeFile(path, 5);
    ASSERT_TRUE(tmp.mkdir("frambolt-export-folder-" + uuid()));
    const QString outside = tmp.filePath("outside.mp4");
    writeFile(outside, 5);
    // The name has the prefix and suffix of a left-over, so only its being a link can save it, and
    // its target must survive as well.
    const QString link = media.filePath(".frambolt-opt-link.mp4");
    ASSERT_TRUE(QFile::link(outside, link));

    // Another user's, in a shared temporary folder (made so where this test may give files away).
    const QString othersFile = tmp.filePath("frambolt-export-audio-" + uuid() + ".m4a");
    writeFile(othersFile, 7);
    // Changing the owner needs privileges. Where it fails, the file is still this user's and would
    // be a fourth removal, so the test deletes it beforehand.
    const bool givenAway = ::chown(QFile::encodeName(othersFile).constData(), 65534, 65534) == 0;
    if (!givenAway)
        QFile::remove(othersFile);

    ClaimingProcess killedWriter(killed);
    ClaimingProcess liveWriter(heldElsewhere);
    ASSERT_TRUE(killedWriter.started() && liveWriter.started()) << "flock(1) could not run";
    killedWriter.killHard();
    // Neither of these two files was written above; the claims bring them into being, and the
    // check below expects them to exist.
    const FileClaim claimHere(heldHere);
    const FileClaim claimedOptimisation(heldOptimisation);
    ASSERT_TRUE(claimHere.isHeld() && claimedOptimisation.isHeld());

    // The library is passed twice, once with a trailing slash; its left-over must still be counted
    // once, giving three removals and not four.
    const LeftoverCleanupReport report =
        removeLeftoverWorkFiles(temporary.path(), {library.path(), library.path() + "/"});

    ASSERT_EQ(report.removed.size(), 3u);
    EXPECT_TRUE(removedPath(report, audio));
    EXPECT_TRUE(removedPath(report, killed));
    EXPECT_TRUE(removedPath(report, optimisation));
    EXPECT_EQ(report.removedBytes(), 900 + 2048 + 4096);
    EXPECT_TRUE(report.failures.isEmpty()) << qPrintable(report.failures.join('\n'));
    for (const QString& path : {audio, killed, optimisation})
        EXPECT_FALSE(QFile::exists(path)) << qPrintable(path);
    // QFile::exists follows links, so the link is tested as a link first and counts as kept
    // whatever becomes of its target.
    for (const QString& path : kept + QStringList{heldElsewhere, heldHere, heldOptimisation, link})
        EXPECT_TRUE(QFileInfo(path).isSymLink() || QFile::exists(path)) << qPrintable(path);
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(QFile::exists(othersFile), givenAway);

    const QStringList lines = leftoverCleanupLogLines(report);
    EXPECT_TRUE(lines.contains("Removed left-over work file " + audio + " (900 bytes)"))
        << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines.contains("Removed left-over work file " + optimisation + " (4.0 kB)"))
        << qPrintable(lines.join('\n'));
    // The unit is 1024 bytes: 900 + 2048 + 4096 = 7044, and 7044 / 1024 = 6.88, shown as 6.9 kB.
    EXPECT_EQ(lines.last().toStdString(),
              "Start-up clean-up removed 3 left-over work file(s), 6.9 kB");

    // Once the live writer is gone too, its file goes at the next start.
    liveWriter.killHard();
    // `claimHere` is still held in this process, so its file is spared again and the count is one.
    const LeftoverCleanupReport next = removeLeftoverWorkFiles(temporary.path(), {});
    ASSERT_EQ(next.removed.size(), 1u);
    EXPECT_EQ(next.removed.front().path, heldElsewhere);
}

// With nothing removed the log gets no lines, not even a summary with a count of zero.
TEST(LeftoverWorkFiles, NothingToDoSaysNothing)
{
    QTemporaryDir temporary;
    const LeftoverCleanupReport report = removeLeftoverWorkFiles(temporary.path(), {""});
    EXPECT_TRUE(report.removed.empty());
    EXPECT_TRUE(leftoverCleanupLogLines(report).isEmpty());
}

} // namespace
} // namespace frambolt
