/*
 * Tests the separate code window from the inside out: its placement, the presenter that opens and
 * closes it, and the panel driving a real editor. Placement is a plain calculation on rectangles.
 * The presenter takes requests through scheduleUpdate, applies the last one on a later turn of the
 * event loop, and calls back when the user closes the window. In the window tests a workspace flag
 * opens the panel, then keys and clicks reach the editor, and the outcome is read from the status
 * label, the text and the editor's state. As opening and closing happen later, the tests wait for
 * them.
 */
#include "editor/ui/code/code_mode_window.h"

#include "editor/shell/frambolt_editor_view.h"
#include "editor/ui/code/code_mode_buttons.h"
#include "editor/ui/code/code_mode_search_field.h"
#include "editor/ui/code/editor_auxiliary_window_presenter.h"
#include "editor/ui/code/json_code_editor.h"
#include "editor/support/editor_test_support.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "editor/code/code_mode_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The wanted place is 24 in from the editor's right edge and 72 below its top, then moved if
// needed to keep 24 from the edges of the area. For "inside" that gives x = 100 + 1360 - 720 - 24
// = 716 and y = 50 + 72 = 122, and no move is needed.
TEST(AuxiliaryWindowPlacement, OpensTopRightOfTheEditorInsideTheScreenArea)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize panel(720, 760);
    struct Case {
        const char* name;
        QRect editor;
        QRect area;
        QPoint origin;
    };
    // In the narrow case, centring 720 on an editor 600 wide gives x = 300 - 360 = -60, which the
    // left margin raises to 24. In the small area the margins contradict each other: the right one
    // wins with x = 700 - 720 - 24 = -44, and the top one keeps y at 24 where the bottom one would
    // ask for 700 - 760 - 24 = -84.
    for (const Case& c : std::vector<Case>{
             {"inside", {100, 50, 1360, 900}, screen, {100 + 1360 - 720 - 24, 50 + 72}},
             // A narrow editor near the left edge: centred on it, then kept 24 pt inside.
             {"narrow at the left", {0, 100, 600, 500}, screen, {24, 172}},
             // Low on the screen: lifted to 24 pt above the bottom.
             {"low", {400, 600, 1360, 400}, screen, {400 + 1360 - 720 - 24, 1080 - 760 - 24}},
             // A screen area smaller than the panel: the right and top margins win.
             {"small area", {0, 0, 800, 600}, {0, 0, 700, 700}, {700 - 720 - 24, 24}},
             {"offset area",
              {2000, 40, 1000, 800},
              {1920, 30, 1920, 1050},
              {2000 + 1000 - 720 - 24, 112}},
         })
        EXPECT_EQ(auxiliaryWindowOrigin(c.editor, c.area, panel), c.origin) << c.name;
}

// Plays the owner of the flag that says whether the window is open. The list keeps each value the
// presenter writes back, so a test can tell one write from two, or from none.
class AuxiliaryWindowPresenterTest : public ::testing::Test {
protected:
    AuxiliaryWindowPresenterTest()
    {
        owner.resize(800, 600);
        owner.show();
        presenter = new EditorAuxiliaryWindowPresenter(
            [this](bool value) {
                writes.push_back(value);
                presented = value;
            },
            &owner);
    }

    // Content and title bar content are functions, so the presenter makes the widgets itself.
    // Without the leading one the function stays empty, which is how a later update takes the
    // accessory away. The default size is larger than the minimum, so the two can't be confused in
    // a check.
    EditorAuxiliaryWindowPresenter::Configuration configuration(bool withLeading = true)
    {
        EditorAuxiliaryWindowPresenter::Configuration c;
        c.title = QStringLiteral("Aux");
        c.defaultSize = {600, 500};
        c.minSize = {560, 480};
        c.usesStandardWindowChrome = true;
        if (withLeading)
            c.titlebarLeadingContent = [] { return new QLabel(QStringLiteral("Leading")); };
        c.content = [] { return new QWidget; };
        return c;
    }

    QWidget owner;
    EditorAuxiliaryWindowPresenter* presenter = nullptr;
    std::vector<bool> writes;
    bool presented = false;
};

TEST_F(AuxiliaryWindowPresenterTest, UpdatesOfOneTurnApplyOnceWithTheLastValue)
{
    presenter->scheduleUpdate(true, configuration());
    presenter->scheduleUpdate(false, configuration());
    presenter->scheduleUpdate(true, configuration());
    EXPECT_EQ(presenter->panel(), nullptr); // nothing before the next turn
    ASSERT_TRUE(test::waitFor([&] { return presenter->appliedUpdateCount() > 0; }));
    // Three requests but one update: the false in the middle was never carried out, and the last
    // value, true, opened the window.
    EXPECT_EQ(presenter->appliedUpdateCount(), 1);
    ASSERT_NE(presenter->panel(), nullptr);
    QWidget* panel = presenter->panel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->minimumSize(), QSize(560, 480));
    EXPECT_EQ(panel->windowTitle(), "Aux");

    // Again within one turn while open: the same window stays open, where it is.
    const QPoint place = panel->pos();
    // A false followed by a true in the same turn must not close and reopen the window, which
    // would lose its position. The kept pointer shows that it is the same widget, while the new
    // configuration still takes effect.
    presenter->scheduleUpdate(false, configuration());
    presenter->scheduleUpdate(true, configuration(false));
    ASSERT_TRUE(test::waitFor([&] { return presenter->appliedUpdateCount() == 2; }));
    EXPECT_EQ(presenter->panel(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->pos(), place);
    EXPECT_EQ(presenter->leadingAccessory(), nullptr); // dropped with its function
}

TEST_F(AuxiliaryWindowPresenterTest, OnlyTheUsersCloseWritesTheFlagBack)
{
    presenter->scheduleUpdate(true, configuration());
    ASSERT_TRUE(test::waitFor([&] { return presenter->panel() != nullptr; }));
    // Closing the widget itself is what the user's close amounts to, in contrast to scheduleUpdate
    // with false further down.
    presenter->panel()->close();
    ASSERT_TRUE(test::waitFor([&] { return !writes.empty(); }));
    // Gives a second write the chance to arrive; without this the comparison with a single false
    // could pass too early.
    test::settle();
    EXPECT_EQ(writes, std::vector<bool>{false});
    EXPECT_EQ(presenter->panel(), nullptr);

    writes.clear();
    presenter->scheduleUpdate(true, configuration());
    ASSERT_TRUE(test::waitFor([&] { return presenter->panel() != nullptr; }));
    // The presenter may delete the panel or merely hide it. QPointer turns null on deletion, so
    // the check below can accept both without touching a dead widget.
    QPointer<QWidget> panel = presenter->panel();
    presenter->scheduleUpdate(false, configuration());
    ASSERT_TRUE(test::waitFor([&] { return presenter->panel() == nullptr; }));
    test::settle();
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(!panel || !panel->isVisible());

    // Removing the presenter closes its window; an update still queued does nothing.
    presenter->scheduleUpdate(true, configuration());
    // Deleted in the same turn as the request, so the update is still waiting when its presenter
    // goes.
    delete presenter;
    test::settle();
    EXPECT_TRUE(writes.empty());
}

// The window over an editor of a recording made with ffmpeg.
class CodeModeWindowTest : public test::TempHomeTest {
protected:
    // The code window comes last because it is built on the editor's controllers and on the editor
    // window. The editor already has its look by then, so the panel opens on a complete document.
    void SetUp() override
    {
        const QString movie = home.filePath(QStringLiteral("Window take.mp4"));
        ASSERT_TRUE(test::generateVideo(movie, {.seconds = 2}));
        EditorSession session;
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(movie);
        session.timelineDuration = 2;
        session.timeline = TimelineProject::empty(QStringLiteral("Window take"));
        TimelineClip clip = test::screenClip(0, 2);
        clip.sourceURL = session.sourceURL;
        // Put straight into the first track, so this relies on an empty project having a track
        // there for screen clips.
        session.timeline.tracks[0].clips.push_back(clip);
        FramboltEditorView::Options o;
        o.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        editor = std::make_unique<FramboltEditorView>(session, settings, o);
        editor->segmentState().applyEditorState(test::minimalEditorState(), true, true, clip);
        editor->startEditorOnAppear({});
        editorWindow.resize(1200, 800);
        editorWindow.show();
        window = new CodeModeWindow(*editor, editor->controllers().codeMode(),
                                    editor->controllers().workspace(), &editorWindow);
    }

    // Opens the window the way the editor does, by setting the flag, and waits because the
    // presenter acts later. After a timeout the result is null, so callers must check it before
    // use.
    CodeModePanel* openPanel()
    {
        editor->controllers().workspace().setCodeModeWindowPresented(true);
        EXPECT_TRUE(test::waitFor([&] { return window->panel() != nullptr; }));
        return window->panel();
    }

    // Declared before the editor that is given it, and so destroyed after it.
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    std::unique_ptr<FramboltEditorView> editor;
    // Declared after the editor, so it is destroyed first, while the controllers handed to the
    // code window still exist.
    QWidget editorWindow;
    CodeModeWindow* window = nullptr;
};

TEST_F(CodeModeWindowTest, FollowsTheEditorsFlagAndItsCommands)
{
    CodeModePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    QWidget* shown = window->presenter().panel();
    EXPECT_EQ(shown->windowTitle(), "Code Mode");
    EXPECT_EQ(shown->size(), QSize(720, 760));
    // The panel must show the text held in the controller's store, not a copy of its own.
    EXPECT_EQ(panel->codeEditor()->documentText(),
              editor->controllers().codeMode().codeModeEditorStore().text);
    ASSERT_NE(window->statusLabel(), nullptr);
    EXPECT_EQ(window->statusLabel()->text(), "Loaded");

    // The search field and the buttons drive the editor's commands.
    QTest::keyClicks(panel->searchField(), QStringLiteral("\"version\""));
    EXPECT_EQ(editor->state().codeMode.codeModeSearchQuery, "\"version\"");
    // The quoted key occurs once in the document, so there is one mark. The "Replaced 1" below
    // rests on the same count.
    EXPECT_EQ(panel->codeEditor()->extraSelections().size(), 1);
    QTest::mouseClick(panel->button(QStringLiteral("Validate")), Qt::LeftButton, {}, {2, 2});
    EXPECT_EQ(window->statusLabel()->text(), "Valid JSON");
    QTest::mouseClick(panel->button(QStringLiteral("All")), Qt::LeftButton);
    EXPECT_EQ(window->statusLabel()->text(), "Replaced 1"); // an empty replacement deletes
    EXPECT_FALSE(panel->codeEditor()->documentText().contains("\"version\""));
    // With the key deleted the query matches nothing, so its mark must go as well.
    EXPECT_TRUE(panel->codeEditor()->extraSelections().isEmpty());

    // Runs just when the variable names a folder, and saves a picture without checking anything.
    // The replacement above changed the text, so Reload is clicked before the picture is taken.
    if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty()) {
        editor->controllers().codeMode().setCodeModeSearchQuery(QStringLiteral("alpha"));
        QTest::mouseClick(panel->button(QStringLiteral("Reload")), Qt::LeftButton);
        QDir().mkpath(dir);
        shown->grab().save(QDir(dir).filePath(QStringLiteral("code-mode-window.png")));
    }

    // The close button writes false once; the window is gone and the focus flags cleared.
    shown->close();
    // The flag is written back after the close, so wait for it before looking at the panel and the
    // focus.
    ASSERT_TRUE(test::waitFor([&] { return !editor->state().panels.isCodeModeWindowPresented; }));
    EXPECT_EQ(window->panel(), nullptr);
    EXPECT_FALSE(editor->controllers().workspace().state().isCodeEditorFocused);
}

// Search and Replace show what they found or changed: the match is selected and scrolled
// into view, also when it lies far down the text, so the user sees which occurrence a
// Replace changed before Apply.
TEST_F(CodeModeWindowTest, SearchAndReplaceSelectAndScrollToEachMatch)
{
    CodeModePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    JSONCodeEditor* text = panel->codeEditor();
    // Until the viewport has a height, asking whether the cursor lies inside it means nothing.
    ASSERT_TRUE(test::waitFor([&] { return text->isVisible() && text->viewport()->height() > 0; }));
    const QString query = QStringLiteral("\"paddingAmount\"");
    const QString document = text->documentText();
    // The quotes are part of the query, so it finds the whole key and not a longer name that
    // begins the same way.
    const qsizetype first = document.indexOf(query);
    const qsizetype second = document.indexOf(query, first + 1);
    ASSERT_GE(second, 0) << "the project's look and the segment's";
    const auto selection = [&] {
        const QTextCursor cursor = text->textCursor();
        return std::pair{qsizetype(cursor.selectionStart()), cursor.selectedText()};
    };
    // Asks for the whole cursor rectangle inside the viewport, so a line cut off at the edge
    // doesn't count as shown.
    const auto shown = [&] { return text->viewport()->rect().contains(text->cursorRect()); };
    // With more than 60 lines between them the two matches can't be in view together, so reaching
    // the second one has to scroll.
    ASSERT_GT(document.left(second).count('\n'), document.left(first).count('\n') + 60)
        << "the two matches lie more than a view apart";

    // Each action is kept as a function and run in its turn, since every step starts from the text
    // and selection the previous one left.
    struct Step {
        const char* name;
        std::function<void()> act;
        qsizetype at;
        QString selected;
    };
    // The new key no longer contains the query, because the closing quote has moved, so the first
    // place doesn't match again and All finds just the second. The query has 15 characters and the
    // replacement 22, so the second match then starts 7 further on than at first.
    const QString replacement = QStringLiteral("\"paddingAmountChanged\"");
    for (const Step& step : std::vector<Step>{
             {"typing the search text finds the first match",
              [&] { QTest::keyClicks(panel->searchField(), query); }, first, query},
             {"Return goes on to the next match",
              [&] { QTest::keyClick(panel->searchField(), Qt::Key_Return); }, second, query},
             {"Return after the last match starts again at the first",
              [&] { QTest::keyClick(panel->searchField(), Qt::Key_Return); }, first, query},
             {"Return again: the far match, scrolled to",
              [&] { QTest::keyClick(panel->searchField(), Qt::Key_Return); }, second, query},
             {"Replace selects what it wrote, where the first match was",
              [&] {
                  QTest::keyClicks(panel->replaceField(), replacement);
                  QTest::mouseClick(panel->button(QStringLiteral("Replace")), Qt::LeftButton);
              },
              first, replacement},
             {"All selects the first of its replacements (the rest of the matches)",
              [&] { QTest::mouseClick(panel->button(QStringLiteral("All")), Qt::LeftButton); },
              second + replacement.size() - query.size(), replacement},
         }) {
        // Names the step in a failure message, as all steps share the checks below.
        SCOPED_TRACE(step.name);
        step.act();
        ASSERT_TRUE(test::waitFor([&] { return selection().second == step.selected; }))
            << selection().second.toStdString();
        EXPECT_EQ(selection().first, step.at);
        EXPECT_TRUE(shown()) << "the selection is outside the view";
    }
    // One and not two: the single Replace had already used up the first match.
    EXPECT_EQ(window->statusLabel()->text(), "Replaced 1");

    // A search that finds nothing leaves the selection where it was and says so on Return.
    QTest::keyClicks(panel->searchField(), QStringLiteral("nowhere in the text"));
    QTest::keyClick(panel->searchField(), Qt::Key_Return);
    EXPECT_EQ(window->statusLabel()->text(), "No match");
    // The failed search must not clear or move the selection, so the last replacement is still
    // selected.
    EXPECT_EQ(selection().second, replacement);
}

// The look stands in the document twice (the project's and its segment's copy); a single
// Replace changes the first one. Applying it changes the editor's look, and an Apply that
// changes nothing does not claim it did.
TEST_F(CodeModeWindowTest, AReplaceReachesTheLookAndOnlyARealChangeSaysApplied)
{
    CodeModePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    const double before = editor->segmentState().currentEditorState().paddingAmount;
    // Allows any spacing around the colon and takes in sign, decimals and exponent, so the test
    // doesn't depend on how the document writes its numbers.
    const QRegularExpression padding(QStringLiteral(R"("paddingAmount"\s*:\s*[-0-9.e+]+)"));
    const QString text = panel->codeEditor()->documentText();
    ASSERT_EQ(text.count(padding), 2) << "the project's look and the segment's";
    // The exact text of the first match becomes the search text, so key and number are replaced
    // together.
    const QString first = padding.match(text).captured(0);
    // Differs from the current value, so Apply has a real change to make. QString::number writes
    // six significant digits by default, so the exact comparison below needs a value that fits in
    // them.
    const double wanted = before + 37;

    QTest::keyClicks(panel->searchField(), first);
    QTest::keyClicks(panel->replaceField(),
                     QStringLiteral("\"paddingAmount\": ") + QString::number(wanted));
    QTest::mouseClick(panel->button(QStringLiteral("Replace")), Qt::LeftButton);
    // Replace changes the panel's text; the editor's look takes on the value with the Apply that
    // follows.
    EXPECT_EQ(window->statusLabel()->text(), "Replaced 1");
    QTest::mouseClick(panel->button(QStringLiteral("Apply")), Qt::LeftButton);
    EXPECT_EQ(window->statusLabel()->text(), "Applied");
    EXPECT_EQ(editor->segmentState().currentEditorState().paddingAmount, wanted);
    // Apply also leads to saving, so the text is read again once the writes are done, to see that
    // the new value is still there.
    editor->waitForPendingWrites();
    EXPECT_TRUE(panel->codeEditor()->documentText().contains(QString::number(wanted)));

    // Applied again, the same document changes nothing.
    QTest::mouseClick(panel->button(QStringLiteral("Apply")), Qt::LeftButton);
    EXPECT_NE(window->statusLabel()->text(), "Applied");
    EXPECT_EQ(window->statusLabel()->text(), "No changes to apply");
    EXPECT_EQ(editor->segmentState().currentEditorState().paddingAmount, wanted);
}

} // namespace
} // namespace frambolt
