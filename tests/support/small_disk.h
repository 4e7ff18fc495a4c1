#pragma once

#include <QString>

namespace frambolt::test {

// A real small file system: a tmpfs of `megabytes` mounted at `folder` (created) while the
// object lives, filled by a file "filler.bin" until `freeBytes` are left. Mounting needs root;
// a test skips when `mounted()` is false and says `why()`.
class SmallDisk {
public:
    SmallDisk(const QString& folder, int megabytes, qint64 freeBytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& why() const { return m_why; }
    // Grows (or shrinks) the filler until `freeBytes` are left.
    void fillUp(qint64 freeBytes = 0);
    // Removes the filler: the disk has room again.
    void makeRoom();

private:
    QString m_folder;
    QString m_why;
    bool m_mounted = false;
};

// The bytes of disk the file at `path` holds: its allocated blocks, which a sparse file lacks,
// not its length. -1 when there is no such file.
qint64 allocatedDiskBytes(const QString& path);

} // namespace frambolt::test
