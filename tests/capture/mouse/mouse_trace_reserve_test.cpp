// The room a recording keeps on its disk for the pointer trace's last save: blocks really
// allocated beside the video, grown with the trace and never shrunk, kept as they were when
// the disk has no more room, and gone at the release or with the last holder.
#include "capture/mouse/mouse_trace_reserve.h"

#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace frambolt;

namespace {

constexpr qint64 headroom = MouseTraceReserve::minimumHeadroomBytes;

} // namespace

TEST(MouseTraceReserve, HoldsBlocksOfItsOwnThatGrowWithTheTraceUntilItIsReleased)
{
    QTemporaryDir folder;
    const QString video = QDir(folder.path()).filePath(QStringLiteral("take.mp4"));
    const QString path = MouseTraceReserve::pathFor(video);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(video).absolutePath());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral(".frambolt-")));
    {
        MouseTraceReserve reserve(QUrl::fromLocalFile(video));
        EXPECT_FALSE(QFileInfo::exists(path)) << "room was taken before a trace was saved";
        // Each save's size, and the room kept after it: the save plus headroom, a quarter of
        // a long trace; a smaller save keeps what a larger one made.
        const struct {
            qint64 traceBytes;
            qint64 kept;
        } saves[] = {{0, headroom},
                     {40'000, 40'000 + headroom},
                     {4'000'000, 5'000'000},
                     {100'000, 5'000'000}};
        for (const auto& save : saves) {
            reserve.cover(save.traceBytes);
            EXPECT_EQ(reserve.reservedBytes(), save.kept) << save.traceBytes;
            EXPECT_GE(test::allocatedDiskBytes(path), save.kept)
                << "a sparse reserve after " << save.traceBytes;
        }
        reserve.release();
        EXPECT_FALSE(QFileInfo::exists(path));
        reserve.cover(1000);
        EXPECT_FALSE(QFileInfo::exists(path)) << "a released reserve came back";
    }
    {
        MouseTraceReserve reserve(QUrl::fromLocalFile(video));
        reserve.cover(1000);
        ASSERT_TRUE(QFileInfo::exists(path));
    }
    EXPECT_FALSE(QFileInfo::exists(path)) << "the reserve outlived its holder";
}

TEST(MouseTraceReserve, ADiskWithoutMoreRoomKeepsWhatWasReserved)
{
    QTemporaryDir home;
    const QString folder = QDir(home.path()).filePath(QStringLiteral("small"));
    test::SmallDisk disk(folder, 1, 512 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.why().toStdString() << ")";
    const QString video = QDir(folder).filePath(QStringLiteral("take.mp4"));
    MouseTraceReserve reserve(QUrl::fromLocalFile(video));
    reserve.cover(0);
    ASSERT_EQ(reserve.reservedBytes(), headroom);
    reserve.cover(2'000'000); // more than the disk holds
    EXPECT_EQ(reserve.reservedBytes(), headroom);
    EXPECT_GE(test::allocatedDiskBytes(MouseTraceReserve::pathFor(video)), headroom);
    reserve.release();
    EXPECT_FALSE(QFileInfo::exists(MouseTraceReserve::pathFor(video)));
}
