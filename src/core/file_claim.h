#pragma once

// A work file's claim by the process that writes it, so that a later start-up clean-up of
// left-over work files (temporary export files, cut-off optimisation copies) can tell a file
// some running process still owns from one a killed process left behind. The claim is a shared
// flock(2) on the file itself, held for as long as the FileClaim lives; the kernel lets it go
// when the process ends however it ends, so a killed copy's files are free at the next start.
//
// A writer that starts a claimed file over, or drops what it wrote, empties it with
// discardWorkFile instead of removing it: a removed name is written again as a new file that
// no claim covers, which another copy's clean-up would take from under the writer.
//
// Thread contract: a FileClaim is used by one thread at a time; the free functions may be
// called from any thread.

#include <QString>

#include <optional>

namespace frambolt {

class FileClaim {
public:
    // Creates the file when there is none (empty, mode 0600 before the umask) and claims it;
    // a file it creates is claimed before its name appears, so no clean-up can take it first.
    // A file that cannot be opened is not claimed (isHeld() false); the writer still writes.
    explicit FileClaim(const QString& path);
    ~FileClaim();
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;
    FileClaim(FileClaim&& other) noexcept;
    FileClaim& operator=(FileClaim&& other) noexcept;

    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Drops a work file's content: a file this process claims is emptied (its claim then holds for
// what is written into it next), any other file is removed, as QFile::remove does. True when
// the name is gone or the file empty.
bool discardWorkFile(const QString& path);

// Removes the file at `path` unless a live process claims it; its size in bytes when it was
// removed, none when it is claimed, gone already, or could not be removed (`why` then says
// why, empty for a claimed or vanished file).
std::optional<qint64> removeUnclaimedFile(const QString& path, QString* why = nullptr);

} // namespace frambolt
