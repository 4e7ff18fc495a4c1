#include "capture/screen/screen_source_record.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace frambolt;

// Each capture mode records its X server source, and each record names what its start needs:
// the X server for the three of the X server, the region picker for the area alone, neither for
// the stream the owner opened (its portal granted the access).
TEST(ScreenSourceRecord, EachSourceNamesWhatItsStartNeeds)
{
    struct Case {
        ScreenSourceKind kind;
        std::optional<CaptureMode> mode; // the X server's source of this mode
        bool needsXServer;
        bool asksRegion;
    };
    const Case cases[] = {
        {ScreenSourceKind::x11Display, CaptureMode::display, true, false},
        {ScreenSourceKind::x11Window, CaptureMode::window, true, false},
        {ScreenSourceKind::x11Area, CaptureMode::region, true, true},
        {ScreenSourceKind::desktopStream, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        const ScreenSourceRecord& record = screenSourceRecord(c.kind);
        SCOPED_TRACE(record.name.data());
        EXPECT_EQ(record.kind, c.kind);
        if (c.mode) {
            EXPECT_EQ(x11ScreenSource(*c.mode), c.kind);
        }
        EXPECT_EQ(record.needsXServer, c.needsXServer);
        EXPECT_EQ(record.asksRegion, c.asksRegion);
        EXPECT_TRUE(record.resolveTarget && record.openStream && record.journalEntry);
    }
}

// The desktop's source records only a stream its owner opened: without one nothing resolves
// and no stream is made, so a start fails instead of falling back to the X server.
TEST(ScreenSourceRecord, DesktopStreamWithoutAnOpenedStreamIsRefused)
{
    const ScreenSourceRecord& record = screenSourceRecord(ScreenSourceKind::desktopStream);
    const RecordingOptions options;
    const auto target = record.resolveTarget(ScreenSourceScene{options});
    ASSERT_FALSE(target.has_value());
    EXPECT_EQ(target.error(), ScreenCaptureServiceError::Code::noDisplayAvailable);

    RecordingStartPlan plan;
    plan.outputSize = QSize(640, 480);
    EXPECT_FALSE(record.openStream(plan, {}).has_value());
}

// The note every screen source leaves before its capture starts names this process, the
// plan's container and its first file, which is what the next start recovers after a kill.
TEST(ScreenSourceRecord, JournalNoteNamesTheFirstFileOfThePlan)
{
    RecordingStartPlan plan;
    plan.extension = QStringLiteral("mov");
    plan.output.path = QStringLiteral("/tmp/takes/recording.mov");
    for (ScreenSourceKind kind : {ScreenSourceKind::x11Display, ScreenSourceKind::x11Window,
                                  ScreenSourceKind::x11Area, ScreenSourceKind::desktopStream}) {
        const RecordingJournalEntry note = screenSourceRecord(kind).journalEntry(plan);
        EXPECT_EQ(note.processID, QCoreApplication::applicationPid());
        EXPECT_EQ(note.container, QStringLiteral("mov"));
        EXPECT_EQ(note.files, QStringList{plan.output.path});
        EXPECT_TRUE(note.startedAt.isValid());
        EXPECT_FALSE(note.handedOver);
        // The note decodes as the recovery reads it.
        EXPECT_EQ(decodeRecordingJournal(encodeRecordingJournal(note)), note);
    }
}
