// The export progress screen on the X display: card size, texts of the snapshot, the 1 s
// refresh, the settings grid and the staggered entrance, in place of the whole workspace.

#include "editor/ui/export/export_progress_screen.h"

#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/export/export_text_label.h"
#include "export/progress/export_progress_model.h"
#include "export_test_support.h"
#include "support/event_loop_waits.h"
#include "editor/export/export_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QApplication>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <string>

namespace frambolt {
namespace {

// Pushes hand-made progress snapshots through the export controller and checks what an
// ExportProgressScreen, or a workspace holding one, then shows. snapshot() stores the export
// target in the settings and has the controller build a matching snapshot; a test may alter that
// copy before handing it to setExportProgressSnapshot(), which the screen and the workspace react
// to. Labels are read back by object name, and the entrance by step number. Texts and visibility
// are checked straight after the setter, while card widths, the running timer and the end of the
// entrance are waited for through the event loop.
class ExportProgressScreenTest : public test::ExportEditorTest {
protected:
    void SetUp() override
    {
        // A skip here leaves SetUp() and keeps the test body from running, but GoogleTest still
        // calls TearDown().
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs the widgets application";
        // The expected texts hold grouped numbers such as "1,204", and the C locale writes them
        // without the comma. The locale is set before a test builds its widgets.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        editor->startEditorOnAppear({});
    }
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // next.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    EditorExportProgressSnapshot snapshot(EditorExportTarget target)
    {
        // The target has to be stored first: the call that makes the snapshot is given a file and
        // a flag, but no target.
        editor->controllers().workspace().changeStoredSettings(
            [&](EditorSettings& s) { s.setExportTarget(target); });
        // The folder name matters as well as the file name: "Exports" comes back as the value of
        // the Destination cell.
        const QString name = target == EditorExportTarget::image ? "Demo.png" : "Demo.mp4";
        return editor->controllers().exports().makeExportProgressSnapshot(
            QUrl::fromLocalFile(home.filePath(QStringLiteral("Exports/") + name)), false);
    }

    static QString text(QWidget& in, const char* name)
    {
        // A missing label, a hidden one and an empty one all read as "". isVisibleTo() asks only
        // whether something between the label and the given widget is hidden, so the widget itself
        // need not be on screen.
        auto* label = in.findChild<ExportTextLabel*>(QString::fromLatin1(name));
        return label && label->isVisibleTo(&in) ? label->text() : QString();
    }
    static QString stat(QWidget& in, const char* column, const char* part)
    {
        // The columns use the same names for their parts, "value" and "subtitle", so the search
        // must start at the column and not at the screen.
        QWidget* holder = in.findChild<QWidget*>(QString::fromLatin1(column));
        return holder ? text(*holder, part) : QString();
    }
};

TEST_F(ExportProgressScreenTest, TheCardKeepsItsWidthWithinTheWindow)
{
    // The card is 56 px narrower than the window, held between 320 and 540: 500 gives 444, 1200
    // would give 1144 and is cut to 540, 300 would give 244 and is raised to 320. At 376 the
    // subtraction lands on the lower bound exactly.
    for (const auto& [window, card] : {std::pair{300, 320}, {500, 444}, {1200, 540}, {376, 320}})
        EXPECT_EQ(exportProgressCardWidth(window), card) << window;

    ExportProgressScreen screen(*editor, editor->controllers().exports());
    editor->controllers().exports().setExportProgressSnapshot(snapshot(EditorExportTarget::video));
    screen.show();
    for (const auto& [window, card] : {std::pair{300, 320}, {500, 444}, {1200, 540}}) {
        screen.resize(window, 760);
        ASSERT_TRUE(test::waitFor([&] { return screen.card()->width() == card; }));
        // Holds at 300 too, where the card is 20 px wider than the window and hangs over both
        // edges evenly.
        EXPECT_EQ(screen.card()->geometry().center().x(), screen.rect().center().x());
        // The picture is taken only once the last sections are fully opaque. The video card has
        // six setting cells against the five of an image, so its entrance is followed to step 8
        // and not 7.
        ASSERT_TRUE(test::waitFor(
            [&] { return !screen.isEntranceRunning() && screen.entranceOpacity(8) == 1; }));
        screenshot(screen, QStringLiteral("export_progress_%1").arg(window));
    }
}

TEST_F(ExportProgressScreenTest, ShowsTheSnapshotAndMovesOnEverySecond)
{
    ExportProgressScreen screen(*editor, editor->controllers().exports());
    screen.resize(900, 700);
    screen.show();
    EditorExportProgressSnapshot s = snapshot(EditorExportTarget::video);
    // 65 seconds ago reads as 1:05. The texts below are read without waiting, before the timer has
    // moved on by a second.
    s.startedAt = QDateTime::currentDateTime().addSecs(-65);
    s.estimatedDurationSeconds = 100;
    s.totalFrames = 5400; // a longer export, for the grouped counter
    // Changes only the local snapshot; the screen learns of it when the snapshot is set on the
    // next line. The empty update leaves the default phase and detail in place, which are the
    // texts expected below.
    applyExportProgressUpdate(s, {}, 0.5, 1204);
    editor->controllers().exports().setExportProgressSnapshot(s);

    EXPECT_EQ(text(screen, "exportProgressTitle"), "Exporting video");
    EXPECT_EQ(text(screen, "exportProgressFileName"), "Demo.mp4");
    EXPECT_EQ(text(screen, "exportProgressPercent"), "50%");
    EXPECT_EQ(text(screen, "exportProgressPhase"), "Rendering frames");
    EXPECT_EQ(text(screen, "exportProgressPhaseDetail"),
              "Frames start counting once the compositor begins writing video.");
    EXPECT_EQ(text(screen, "exportProgressActivity"), "Frame 1,204 of 5,400");
    EXPECT_EQ(stat(screen, "exportStatElapsed", "value"), "1:05");
    EXPECT_EQ(stat(screen, "exportStatElapsed", "subtitle"), "Timer running");
    // Only the start is compared, since the remaining time depends on the clock.
    EXPECT_TRUE(stat(screen, "exportStatCompletion", "subtitle").startsWith("About "));
    EXPECT_EQ(stat(screen, "exportStatSize", "subtitle"), "Final size may vary");
    EXPECT_EQ(screen.settingCells().size(), 6u);
    // The three columns share the card's width equally; a width that does not divide by three may
    // leave them one pixel apart.
    const int statWidth = screen.findChild<QWidget*>(QStringLiteral("exportStatElapsed"))->width();
    for (const char* column : {"exportStatCompletion", "exportStatSize"})
        EXPECT_NEAR(screen.findChild<QWidget*>(QString::fromLatin1(column))->width(), statWidth, 1);

    // Without an update the elapsed timer still advances once a second.
    ASSERT_TRUE(
        test::waitFor([&] { return stat(screen, "exportStatElapsed", "value") != "1:05"; }));

    // A phase without detail shows alone; the most an exporter reports reads 100.
    EditorExportProgressUpdate update;
    // Naming a phase without a detail must also clear the default detail shown until now, which
    // would not fit the new phase.
    update.phase = QStringLiteral("Writing");
    // 0.995 is 99.5 percent and is rounded up to "100%"; cutting off the fraction would show 99.
    applyExportProgressUpdate(s, update, 0.995, std::nullopt);
    editor->controllers().exports().setExportProgressSnapshot(s);
    EXPECT_EQ(text(screen, "exportProgressPhase"), "Writing");
    EXPECT_EQ(text(screen, "exportProgressPhaseDetail"), "");
    EXPECT_EQ(text(screen, "exportProgressPercent"), "100%");
    EXPECT_EQ(stat(screen, "exportStatCompletion", "subtitle"), "Almost done");
}

// The phase and its detail read whole in the narrowest card as in the widest: broken between
// words onto the lines they need, each within the label's width, none cut off below.
TEST_F(ExportProgressScreenTest, ThePhaseAndItsDetailShowWhole)
{
    ExportProgressScreen screen(*editor, editor->controllers().exports());
    screen.show();
    EditorExportProgressSnapshot s = snapshot(EditorExportTarget::video);
    s.totalFrames = 5400;
    EditorExportProgressUpdate update;
    update.phase = QStringLiteral("Rendering segment 2 of 7");
    // The path gives the text places to break that are not blanks, which the rejoining below has
    // to allow for.
    update.detail =
        QStringLiteral("Compositing this segment before saving it to Documents/Frambolt/Temp.");
    update.currentSegment = 2;
    update.totalSegments = 7;
    applyExportProgressUpdate(s, update, 0.4, 1204);
    editor->controllers().exports().setExportProgressSnapshot(s);

    // One screen goes from the narrowest card, 320, to the widest, 540, so the labels must also
    // wrap anew when the width changes.
    for (const int window : {300, 1200}) {
        screen.resize(window, 760);
        ASSERT_TRUE(test::waitFor(
            [&] { return screen.card()->width() == exportProgressCardWidth(window); }));
        for (const char* name : {"exportProgressPhase", "exportProgressPhaseDetail"}) {
            SCOPED_TRACE(std::to_string(window) + " " + name);
            auto* label = screen.findChild<ExportTextLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr);
            // The lines are all shown, none cut off below: the layout gives them their height.
            ASSERT_TRUE(test::waitFor([&] {
                // The card can have its new width before the layout has given the label its new
                // height, hence a second wait.
                return label->height() >= label->heightForWidth(label->width());
            })) << label->height();
            const QStringList lines = label->shownText().split(QLatin1Char('\n'));
            // Broken after a blank or a slash only, never inside a word.
            QString rejoined;
            // Puts back the blank that a line break replaced, but adds none after a slash:
            // "Documents/" and "Frambolt/Temp." join directly. A word broken in the middle would
            // gain a blank here and no longer match the full text.
            for (const QString& line : lines)
                rejoined += rejoined.isEmpty() || rejoined.endsWith(QLatin1Char('/'))
                                ? line
                                : QLatin1Char(' ') + line;
            EXPECT_EQ(rejoined.toStdString(), label->text().toStdString());
            const QFontMetricsF metrics(label->font());
            for (const QString& line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << line.toStdString();
            // The label's position is mapped to the card because its own geometry is relative to
            // its direct parent.
            const QRect inCard(label->mapTo(screen.card(), QPoint(0, 0)), label->size());
            EXPECT_TRUE(screen.card()->rect().contains(inCard));
        }
        ASSERT_TRUE(test::waitFor(
            [&] { return !screen.isEntranceRunning() && screen.entranceOpacity(8) == 1; }));
        screenshot(screen, QStringLiteral("export_progress_segment_detail_%1").arg(window));
    }
}

TEST_F(ExportProgressScreenTest, AnImageExportShowsFiveCellsThatEnterInTurn)
{
    ExportProgressScreen screen(*editor, editor->controllers().exports());
    screen.resize(900, 700);
    screen.show();
    const EditorExportProgressSnapshot s = snapshot(EditorExportTarget::image);
    editor->controllers().exports().setExportProgressSnapshot(s);
    // Hidden first, entering from the next turn of the event loop.
    EXPECT_FALSE(editor->state().exportProgress.exportProgressOverlayElementsVisible);
    // Must be read before the event loop runs again, as the next turn starts the entrance.
    EXPECT_EQ(screen.entranceOpacity(0), 0);
    ASSERT_TRUE(test::waitFor(
        [&] { return editor->state().exportProgress.exportProgressOverlayElementsVisible; }));

    const auto cells = screen.settingCells();
    ASSERT_EQ(cells.size(), 5u);
    const QStringList titles{"Format", "Pixel density", "Resolution", "Quality", "Destination"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cells[std::size_t(i)]->accessibleName(), titles[i]);
        // Two columns filled row by row: cell 3 is at column 1, row 1, and cell 4 stands alone in
        // the third row at column 0, row 2.
        EXPECT_EQ(screen.cellPosition(i), QPoint(i % 2, i / 2)) << i;
    }
    EXPECT_EQ(text(*cells[4], "value"), "Exports");
    ASSERT_TRUE(test::waitFor(
        [&] { return !screen.isEntranceRunning() && screen.entranceOpacity(7) == 1; }));
    for (int step = 0; step < 8; ++step)
        EXPECT_EQ(screen.entranceOpacity(step), 1) << step;
    screenshot(screen, QStringLiteral("export_progress_image"));

    // Mid-entrance the later sections trail the earlier ones, 55 ms apart.
    screen.setEntranceTime(0.12);
    // With 55 ms between steps, step 2 starts at 0.11 s and is barely visible at 0.12 s, while
    // step 7 starts at 0.385 s and has not begun.
    EXPECT_GT(screen.entranceOpacity(0), screen.entranceOpacity(2));
    EXPECT_GT(screen.entranceOpacity(2), screen.entranceOpacity(7));
    // Moves the entrance on to 0.725 s, so that the opacity of 0 read below can only come from the
    // new export.
    screen.setEntranceTime(0.055 * 7 + 0.34);

    // A new export (a restart after wake) enters again; the end of the export hides them.
    EditorExportProgressSnapshot restarted = s;
    // Everything but the id stays equal, so the id alone marks this as another export and replays
    // the entrance.
    restarted.id = QUuid::createUuid();
    editor->controllers().exports().setExportProgressSnapshot(restarted);
    EXPECT_EQ(screen.entranceOpacity(0), 0);
    ASSERT_TRUE(test::waitFor([&] { return screen.isEntranceRunning(); }));
}

TEST_F(ExportProgressScreenTest, ReplacesTheWholeWorkspaceWhileAnExportRuns)
{
    const EditorPaneRegistry standard = standardEditorPanes();
    EditorPaneRegistry registry;
    // Just two slots are filled, with the standard factories: the screen under test and one
    // ordinary pane that it has to hide.
    for (WorkspaceSlot slot : {WorkspaceSlot::topBar, WorkspaceSlot::exportProgress})
        registry.add(slot, *standard.factory(slot));
    EditorWorkspace workspace({*editor, nullptr}, registry);
    workspace.resize(1000, 700);
    workspace.show();
    QWidget* screen = workspace.slotWidget(WorkspaceSlot::exportProgress);
    ASSERT_NE(qobject_cast<ExportProgressScreen*>(screen), nullptr);
    QWidget* topBar = workspace.slotWidget(WorkspaceSlot::topBar);
    EXPECT_TRUE(topBar->isVisible());

    // No event loop runs between this call and the checks, so the workspace must swap the panes
    // and resize the screen within the call itself.
    editor->controllers().exports().setExportProgressSnapshot(snapshot(EditorExportTarget::video));
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(topBar->isVisible());
    EXPECT_EQ(screen->size(), workspace.size());
    // An empty snapshot ends the export. The screen is hidden and not destroyed, so the pointer
    // taken above still serves.
    editor->controllers().exports().setExportProgressSnapshot(std::nullopt);
    EXPECT_TRUE(topBar->isVisible());
    EXPECT_FALSE(screen->isVisible());
}

} // namespace
} // namespace frambolt
