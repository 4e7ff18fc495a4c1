// The settings file as a user's disk leaves it: damaged bytes are kept aside instead of being
// written over, a file that cannot be written is reported once, and the values live on in
// memory either way.
#include "platform/settings_store.h"

#include "support/event_loop_waits.h"
#include "support/small_disk.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSettings>

#include <gtest/gtest.h>

#include <vector>

namespace frambolt::test {
namespace {

using Kind = SettingsFileProblem::Kind;

// Creates the folder when needed and replaces what the file held. The ASSERT leaves only this
// helper and not the calling test, and it compiles only because the helper returns void.
void writeSettingsBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray settingsBytes(const QString& path)
{
    QFile file(path);
    // A file that is missing or cannot be opened gives the same empty array as an empty file, so a
    // comparison with non-empty bytes fails in both cases.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Random bytes that never parse, as a crash or a disk fault leaves them.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(1234);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    // 0x9f is a continuation byte in UTF-8 and cannot begin a text, so the content is invalid
    // whatever the generator produced.
    bytes[0] = '\x9f';
    return bytes;
}

// Lists the copies beside the settings file by name pattern: for Frambolt.json it looks for
// Frambolt-unreadable-* in the same folder.
QStringList keptCopies(const QString& settingsPath)
{
    const QFileInfo info(settingsPath);
    return info.dir().entryList({info.completeBaseName() + QStringLiteral("-unreadable-*")},
                                QDir::Files);
}

using SettingsStoreTest = TempHomeTest;

TEST_F(SettingsStoreTest, UnreadableFileIsKeptAsideAndTheStoreStartsFromDefaults)
{
    const QString path = SettingsStore::standardFilePath();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Three ways to be unreadable: bytes that are no text, JSON that breaks off inside a key, and
    // valid JSON whose top level is an array and so has no keys to offer.
    const std::vector<Case> cases{
        {"random bytes", randomBytes(4096)},
        {"cut-off JSON", QByteArray(R"({"frambolt.microphone": "usb-mic", "frambolt.fps)")},
        {"JSON that is not an object", QByteArray("[1, 2, 3]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the whole folder, so that copies kept in an earlier round do not add to the count
        // of 1 at the end of this one.
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        writeSettingsBytes(path, c.bytes);
        {
            SettingsStore store(path);
            // The file is read during construction, so the problem is already listed before anyone
            // could connect to a signal.
            ASSERT_EQ(store.problems().size(), 1u);
            const SettingsFileProblem& problem = store.problems().front();
            EXPECT_EQ(problem.kind, Kind::unreadable);
            EXPECT_EQ(problem.filePath, path);
            EXPECT_EQ(QFileInfo(problem.keptCopyPath).absolutePath(),
                      QFileInfo(path).absolutePath());
            EXPECT_TRUE(QFileInfo(problem.keptCopyPath)
                            .fileName()
                            .startsWith(QStringLiteral("Frambolt-unreadable-")));
            EXPECT_EQ(settingsBytes(problem.keptCopyPath), c.bytes);
            EXPECT_TRUE(store.keys().isEmpty());

            store.setValue(QStringLiteral("frambolt.microphone"), QStringLiteral("usb-mic"));
            store.sync();
            // Saving new values over the damaged file must neither add a problem nor touch the
            // copy set aside.
            EXPECT_EQ(store.problems().size(), 1u);
            EXPECT_EQ(settingsBytes(problem.keptCopyPath), c.bytes);
        }
        // The next start reads what this one wrote and finds nothing wrong.
        SettingsStore again(path);
        EXPECT_TRUE(again.problems().empty());
        EXPECT_EQ(again.value(QStringLiteral("frambolt.microphone")).toString(),
                  QStringLiteral("usb-mic"));
        // Still one copy after the second start, as a readable file must not be set aside.
        EXPECT_EQ(keptCopies(path).size(), 1);
    }
}

TEST_F(SettingsStoreTest, ReadableFilesReportNothing)
{
    const QString path = SettingsStore::standardFilePath();
    // An empty file and one with only white space count as readable, just like a proper object;
    // none of them may lead to a report.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("  \n"), QByteArray(R"({"frambolt.fps": 30})")}) {
        writeSettingsBytes(path, bytes);
        SettingsStore store(path);
        EXPECT_TRUE(store.problems().empty()) << bytes.constData();
    }
    // The remaining harmless case is no file at all, as on a first start: the store must create it
    // without a report.
    QFile::remove(path);
    SettingsStore fresh(path);
    fresh.setValue(QStringLiteral("frambolt.fps"), 60);
    fresh.sync();
    EXPECT_TRUE(fresh.problems().empty());
    EXPECT_TRUE(keptCopies(path).isEmpty());
}

TEST_F(SettingsStoreTest, AFolderInThePlaceOfTheFileIsReportedOnceAndValuesStayInMemory)
{
    const QString path = SettingsStore::standardFilePath();
    // Makes a folder at the very path of the settings file, so that it can be neither read nor
    // written as a file.
    ASSERT_TRUE(QDir().mkpath(path));
    SettingsStore store(path);
    int later = 0;
    // Connected after construction, so it sees only later reports. The problem found by the
    // constructor is in problems() and does not count here.
    QObject::connect(&store, &SettingsStore::problemFound, [&] { ++later; });
    ASSERT_EQ(store.problems().size(), 1u);
    EXPECT_EQ(store.problems().front().kind, Kind::notWritable);
    EXPECT_EQ(store.problems().front().filePath, path);

    store.setValue(QStringLiteral("frambolt.microphone"), QStringLiteral("usb-mic"));
    store.setValue(QStringLiteral("frambolt.fps"), 60);
    store.sync();
    settle();
    // Two changes and a sync all meet the same obstacle, yet it is not reported again.
    EXPECT_EQ(later, 0);
    EXPECT_EQ(store.problems().size(), 1u);
    EXPECT_EQ(store.value(QStringLiteral("frambolt.microphone")).toString(),
              QStringLiteral("usb-mic"));
    // The folder belongs to the user and must not be replaced or moved aside.
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(keptCopies(path).isEmpty());
}

TEST_F(SettingsStoreTest, AWriteThatFailsLaterIsReportedOnceWhoeverWrote)
{
    // A small file system of its own can be filled without harm to the real disk. Where it cannot
    // be mounted, the test is skipped and not failed.
    SmallDisk disk(home.filePath(QStringLiteral("small")), 2, 1 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString path = home.filePath(QStringLiteral("small/Frambolt/Frambolt.json"));
    SettingsStore store(path);
    store.setValue(QStringLiteral("frambolt.fps"), 30);
    // Puts the value 30 on disk while there is still room; the last check expects to find it
    // there.
    store.sync();
    ASSERT_TRUE(store.problems().empty());

    std::vector<SettingsFileProblem> found;
    QObject::connect(&store, &SettingsStore::problemFound,
                     [&](const SettingsFileProblem& problem) { found.push_back(problem); });
    disk.fillUp(0);
    // Written through the settings object itself, as the editor writes, and flushed by it.
    store.backingSettings()->setValue(QStringLiteral("editor.zoom"), QString(8192, 'z'));
    // The test calls no sync here: QSettings writes pending changes by itself once the event loop
    // runs, so the waiting is what lets the write happen and fail.
    ASSERT_TRUE(waitFor([&] { return !found.empty(); }));
    EXPECT_EQ(found.front().kind, Kind::notWritable);
    EXPECT_EQ(found.front().filePath, path);
    // A second failing write, this time through the store. From here memory and disk differ: the
    // store answers 60, the file still holds 30, and the number of reports stays at one.
    store.setValue(QStringLiteral("frambolt.fps"), 60);
    store.sync();
    settle();
    EXPECT_EQ(found.size(), 1u);
    EXPECT_EQ(store.value(QStringLiteral("frambolt.fps")).toInt(), 60);
    // What was on disk before stays whole.
    EXPECT_EQ(QJsonDocument::fromJson(settingsBytes(path)).object().value("frambolt.fps").toInt(),
              30);
}

} // namespace
} // namespace frambolt::test
