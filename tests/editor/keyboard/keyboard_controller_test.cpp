// The keyboard controller over the commit-port fixture: which command each key press runs,
// what a focused text input keeps for itself, that a held Delete keeps deleting while a held
// Space or letter does not repeat, and that Delete reaches the timeline when the window sets
// no Delete of its own.

#include "editor/keyboard/keyboard_controller.h"

#include "editor/clipboard/clipboard_controller.h"
#include "editor/support/commit_port_fixture.h"
#include "editor/support/timeline_editing_test_support.h"
#include "editor/timeline/timeline_controller.h"
#include "project/timeline_queries.h"
#include "support/temp_home.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt::test {
namespace {

using Key = EditorKeyPress::Key;

EditorKeyPress press(Key key, QString character = {}, bool command = false, bool shift = false,
                     bool repeat = false)
{
    EditorKeyPress made;
    made.key = key;
    made.character = std::move(character);
    made.command = command;
    made.shift = shift;
    made.isRepeat = repeat;
    return made;
}

// Letters travel as Key::other and are told apart by their text. Shift is only a flag: redo below
// is a lowercase z with command and shift set.
EditorKeyPress letter(const char* character, bool command = false, bool shift = false,
                      bool repeat = false)
{
    return press(Key::other, QString::fromLatin1(character), command, shift, repeat);
}

// A clipboard holding nothing, so no test reads the display's.
class EmptyClipboard : public LayerClipboard {
public:
    // A refused write and a default content leave nothing to paste as a layer, so command-v goes
    // on to the window's paste hook.
    bool write(const QByteArray&) override { return false; }
    LayerClipboardContent read() const override { return {}; }
};

// Stands in for the history, the workspace, the project's saving and the preview, which the
// keys reach through their interfaces: it writes down which command ran.
class RecordedCommands : public EditHistory,
                         public KeyboardWorkspace,
                         public ProjectSaving,
                         public PlaybackToggle {
public:
    void undo() override { ran << QStringLiteral("undo"); }
    void redo() override { ran << QStringLiteral("redo"); }
    void handleEscape() override { ran << QStringLiteral("escape"); }
    void setActiveTool(EditorTool tool) override
    {
        // The raw value is part of the entry, so a press that picks the wrong tool fails the
        // comparison: t has to read "tool text".
        ran << QStringLiteral("tool ") + rawValue(tool);
    }
    void saveProject() override { ran << QStringLiteral("save"); }
    void togglePlayback() override { ran << QStringLiteral("play"); }

    // Entries stand in call order. The window's hooks append to this same list, so an extra or
    // misplaced command shows up whichever side ran it.
    QStringList ran;
};

// The members build on one another in declaration order: settings and session feed the port, the
// port feeds the timeline and the clipboard, and the keyboard takes them all. Moving a member
// above one it uses would hand it an object that is not built yet.
class KeyboardControllerTest : public TempHomeTest {
protected:
    // The body runs after every member is built, so the clipboard is swapped before a test can
    // send its first key.
    KeyboardControllerTest() { clipboard.setLayerClipboard(std::make_shared<EmptyClipboard>()); }

    EditorWindowActionHooks windowActions()
    {
        EditorWindowActionHooks made;
        made.removeFocusedItem = [this] { ran << QStringLiteral("delete"); };
        // Records the call and then reports that nothing was pasted, which is why the paste case
        // expects the key to be unused although its hook ran.
        made.pasteScreenMediaFromClipboard = [this] {
            ran << QStringLiteral("paste media");
            return false;
        };
        return made;
    }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    EditorSession session =
        CommitPortFixture::testSession(home.filePath(QStringLiteral("take.mov")), 10);
    CommitPortFixture port{session, settings, home.filePath(QStringLiteral("Projects"))};
    TimelineController timeline{port, port.writers().timelineViewport(), {}};
    ClipboardController clipboard{port, timeline.deletion()};
    RecordedCommands commands;
    // A reference, not a copy, so clearing it empties the recorder's own list. It has to follow
    // commands, and the hooks built next write through it.
    QStringList& ran = commands.ran;
    EditorWindowActionHooks window = windowActions();
    // One recorder fills four of the five command slots; the fifth is the timeline's real
    // deletion. The window hooks must stay visible to the controller after construction, because a
    // test below clears one of them and expects the next press to notice.
    KeyboardController keyboard{port,
                                timeline.view(),
                                timeline.edits(),
                                clipboard,
                                {commands, commands, commands, commands, timeline.deletion()},
                                window};
};

TEST_F(KeyboardControllerTest, EachKeyRunsItsCommandAndAFocusedTextInputKeepsAllButEscape)
{
    // The return value and the commands that ran are checked apart, since they can differ: a paste
    // that finds nothing runs its hook and still leaves the key unused.
    struct Case {
        const char* name;
        EditorKeyPress key;
        bool textInputFocused;
        bool used;
        QStringList ran;
    };
    const Case cases[] = {
        {"escape in a text input", press(Key::escape), true, true, {"escape"}},
        {"undo in a text input", letter("z", true), true, false, {}},
        {"delete in a text input", press(Key::backspace), true, false, {}},
        {"undo", letter("z", true), false, true, {"undo"}},
        {"redo", letter("z", true, true), false, true, {"redo"}},
        {"save", letter("s", true), false, true, {"save"}},
        {"space", press(Key::space), false, true, {"play"}},
        {"held space", press(Key::space, {}, false, false, true), false, false, {}},
        {"held delete", press(Key::forwardDelete, {}, false, false, true), false, true, {"delete"}},
        {"text tool", letter("t"), false, true, {"tool text"}},
        {"held letter", letter("t", false, false, true), false, false, {}},
        {"ctrl-t is no tool", letter("t", true), false, false, {}},
        {"trim with nothing selected", letter("q"), false, false, {}},
        {"paste with no layer", letter("v", true), false, false, {"paste media"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all the cases, so the list is emptied before each press.
        ran.clear();
        EXPECT_EQ(keyboard.handleEditorKeyDown(c.key, c.textInputFocused), c.used);
        EXPECT_EQ(ran, c.ran);
        // An edit scope left open by one key would carry over into the next case, so the depth
        // must be back at 0 even after a refused press.
        EXPECT_EQ(port.scopeDepth(), 0);
    }
}

TEST_F(KeyboardControllerTest, DeleteGoesToTheTimelineWhenTheWindowSetsNoDeleteOfItsOwn)
{
    // The focused item is the only layer, which the timeline refuses to delete with a toast.
    window.removeFocusedItem = {};
    QStringList toasts;
    LayerDeletionHooks hooks;
    hooks.showToast = [&](const QString& message, double) { toasts << message; };
    timeline.deletion().setLayerDeletionHooks(hooks);
    TimelineTrack* screen =
        firstTrack(port.arrangedState().editorTimeline, TimelineTrackKind::screen);
    ASSERT_TRUE(screen);
    screen->clips = {test::clipOf(session.sourceURL, 0, 10)};
    // The id is read from the clip now on the track, so the selection names a clip the deletion
    // can find.
    port.arrangedState().selection.selectedScreenClipID = screen->clips.front().id;

    // The key counts as used although the deletion is refused: the timeline took it and answered
    // with a toast.
    EXPECT_TRUE(keyboard.handleEditorKeyDown(press(Key::backspace), false));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("At least one layer is required")});
    EXPECT_EQ(firstTrack(port.state().editorTimeline, TimelineTrackKind::screen)->clips.size(), 1u);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(port.scopeDepth(), 0);
}

// Both pairs also press once more than needed at the lower end. The playhead goes 0, 1, 0 and
// stays at 0; the zoom goes to 150, back to 100 and stays there.
TEST_F(KeyboardControllerTest, ArrowsStepThePlayheadAndZoomKeysStepTheTimelineZoom)
{
    EXPECT_TRUE(keyboard.handleEditorKeyDown(press(Key::rightArrow), false));
    EXPECT_DOUBLE_EQ(port.state().playbackTime, 1);
    EXPECT_TRUE(keyboard.handleEditorKeyDown(press(Key::leftArrow), false));
    EXPECT_TRUE(keyboard.handleEditorKeyDown(press(Key::leftArrow), false));
    EXPECT_DOUBLE_EQ(port.state().playbackTime, 0);

    EXPECT_TRUE(keyboard.handleEditorKeyDown(letter("=", true), false));
    EXPECT_DOUBLE_EQ(port.state().timelineViewport.timelineZoomPercent, 150);
    EXPECT_TRUE(keyboard.handleEditorKeyDown(letter("-", true), false));
    EXPECT_TRUE(keyboard.handleEditorKeyDown(letter("-", true), false));
    EXPECT_DOUBLE_EQ(port.state().timelineViewport.timelineZoomPercent, 100);
    // Neither the playhead nor the zoom passes through the recorded commands, so an entry here
    // would mean that a key also ran something else.
    EXPECT_TRUE(ran.isEmpty());
}

} // namespace
} // namespace frambolt::test
