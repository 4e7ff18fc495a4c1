// A work file's claim against another copy's start-up clean-up running at the same moment: a
// file the writer is creating is never taken between its creation and its claim.
#include "core/file_claim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace frambolt {
namespace {

TEST(FileClaimTest, ASweepRunningWhileFilesAreClaimedTakesNoneOfThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::atomic<int> seen = 0;
    std::atomic<int> removed = 0;
    std::optional<std::jthread> sweeper(std::in_place, [&](std::stop_token stop) {
        const QDir folder(dir.path());
        while (!stop.stop_requested())
            for (const QString& name :
                 folder.entryList({QStringLiteral("frambolt-*")}, QDir::Files)) {
                ++seen;
                if (removeUnclaimedFile(folder.filePath(name)))
                    ++removed;
            }
    });
    constexpr int claims = 3000;
    int held = 0;
    int present = 0;
    for (int index = 0; index < claims; ++index) {
        const QString path = dir.filePath(QStringLiteral("frambolt-export-%1.mov").arg(index));
        const FileClaim claim(path);
        held += claim.isHeld();
        present += QFileInfo::exists(path);
        QFile::remove(path); // before the claim goes, as the export's own files are
    }
    sweeper.reset();
    EXPECT_GT(seen, 0) << "the sweep never saw a claimed file";
    EXPECT_EQ(removed, 0) << "the sweep took files that were being claimed";
    EXPECT_EQ(held, claims);
    EXPECT_EQ(present, claims);
}

} // namespace
} // namespace frambolt
