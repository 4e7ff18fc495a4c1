/*
 * Mounts a small tmpfs and uses up its space with one filler file, so that a test can meet a
 * nearly full disk. The constructor mounts and then calls fillUp(), which may be called again for
 * another amount, while makeRoom() deletes the filler; the destructor unmounts only what was
 * mounted.
 */
#include "support/small_disk.h"

#include "core/disk_space.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

namespace frambolt::test {
namespace {

bool run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ran = process.waitForFinished(30000) &&
                     process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return ran;
}

} // namespace

SmallDisk::SmallDisk(const QString& folder, int megabytes, qint64 freeBytes) : m_folder(folder)
{
    QDir().mkpath(folder);
    m_mounted = run(
        QStringLiteral("mount"),
        {"-t", "tmpfs", "-o", QStringLiteral("size=%1m").arg(megabytes), "tmpfs", folder}, &m_why);
    // Without the mount the folder lies on the real disk, which fillUp() would then fill.
    if (!m_mounted)
        return;
    fillUp(freeBytes);
}

SmallDisk::~SmallDisk()
{
    // The lazy unmount detaches the folder even while a file on it is still open.
    if (m_mounted)
        run(QStringLiteral("umount"), {"-l", m_folder});
}

void SmallDisk::fillUp(qint64 freeBytes)
{
    QFile filler(QDir(m_folder).filePath(QStringLiteral("filler.bin")));
    // Truncating comes before measuring, so the space of an earlier filler counts as free again.
    filler.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const qint64 fill = availableDiskBytes(m_folder).value_or(0) - freeBytes;
    const QByteArray block(64 * 1024, 'f');
    qint64 written = 0;
    // Whole blocks first, then the rest: 200 KiB to fill makes three blocks of 64 KiB and a last
    // write of 8 KiB. A `fill` of zero or less writes nothing.
    for (; written + block.size() <= fill; written += block.size())
        filler.write(block);
    if (fill > written)
        filler.write(block.left(fill - written));
}

qint64 allocatedDiskBytes(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // st_blocks counts units of 512 bytes, whatever the file system's own block size.
    return qint64(info.st_blocks) * 512;
}

void SmallDisk::makeRoom()
{
    QFile::remove(QDir(m_folder).filePath(QStringLiteral("filler.bin")));
}

} // namespace frambolt::test
