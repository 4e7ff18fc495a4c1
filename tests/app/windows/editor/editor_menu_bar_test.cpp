/*
 * Builds the editor's menu bar on a plain QMenuBar and reads it back through its QActions, with no
 * editor window behind it. Both tests pass the fixture's settings store, recording flags, notices
 * and commands to the same builder. The first checks the fresh bar and triggers two File entries;
 * the second changes flags and a stored key after the build, so it shows that a finished bar
 * follows its inputs. Entries are addressed by position, so adding or moving one shifts the
 * indexes used here.
 */
#include "app/windows/editor/editor_menu_bar.h"

#include "app/model/app_model.h"
#include "app/support/app_model_test_support.h"
#include "app/support/window_flow_doubles.h"
#include "app/support/menu_test_support.h"

#include "support/temp_home.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class EditorMenuBarTest : public test::TempHomeTest {
protected:
    AppModel model{test::modelOptions(std::make_shared<MemorySecretStore>())};
    test::RecordingFlags capture;
    QWidget window;
    QMenuBar bar;
    MenuCommands commands = [] {
        MenuCommands c;
        c.showRecordingBar = [] {};
        c.startSelection = [](CaptureMode) {};
        c.pauseOrResumeRecording = [] {};
        c.stopRecording = [] {};
        c.showCode = [] {};
        c.showLogs = [] {};
        c.openProject = [] {};
        c.quit = [] {};
        return c;
    }();

    // Looks the submenu up anew on each call, so no test keeps a menu or action pointer across a
    // change of flags or settings.
    QMenu* menu(const QString& title) { return test::submenuTitled(bar, title); }
};

TEST_F(EditorMenuBarTest, CarriesTheApplicationFileCaptureAndWindowCommands)
{
    buildEditorMenuBar(bar, window, &model.settingsStore(), &capture, model.editorWindowNotices(),
                       commands);
    QStringList menus;
    for (QAction* action : bar.actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{"Frambolt", "File", "Capture", "Window"}));
    EXPECT_TRUE(test::menuTitles(*menu("Frambolt")).contains("Check for Updates..."));
    EXPECT_EQ(test::menuTitles(*menu("File")),
              (QStringList{"Open Project...", "Open Recent", "---", "Save to Version History",
                           "Duplicate Project"}));
    EXPECT_EQ(menu("File")->actions().at(0)->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(test::menuTitles(*menu("Capture")),
              (QStringList{"Show Recording Bar", "---", "Select Display", "Select Window",
                           "Select Area"}));
    // The bar is offered from every editor, so it can be brought back without a tray.
    EXPECT_TRUE(menu("Capture")->actions().at(0)->isEnabled());
    EXPECT_EQ(menu("Capture")->actions().at(3)->shortcut(), QKeySequence("Ctrl+Shift+1"));
    EXPECT_EQ(test::menuTitles(*menu("Window")),
              (QStringList{"Minimize", "---", "Show Code", "Show Logs"}));

    int saves = 0;
    int duplicates = 0;
    // Context of both connections. Declared after the counters, it is destroyed before them and
    // takes the connections along.
    QObject context;
    EditorWindowNotices& notices = model.editorWindowNotices();
    QObject::connect(&notices, &EditorWindowNotices::saveFocusedEditorToVersionHistory, &context,
                     [&] { ++saves; });
    QObject::connect(&notices, &EditorWindowNotices::duplicateFocusedEditorProject, &context,
                     [&] { ++duplicates; });
    // A separator is an action too and takes an index: "---" is entry 2, so saving is entry 3 and
    // duplicating entry 4.
    menu("File")->actions().at(3)->trigger();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(duplicates, 0);
    menu("File")->actions().at(4)->trigger();
    EXPECT_EQ(duplicates, 1);
}

TEST_F(EditorMenuBarTest, CaptureMenuFollowsRecordingAndStoredShortcuts)
{
    buildEditorMenuBar(bar, window, &model.settingsStore(), &capture, model.editorWindowNotices(),
                       commands);
    capture.setRecordingFlag(&RecordingState::isRecording, true);
    capture.setRecordingFlag(&RecordingState::isRecordingPaused, true);
    EXPECT_EQ(test::menuTitles(*menu("Capture")),
              (QStringList{"Show Recording Bar", "---", "Select Display", "Select Window",
                           "Select Area", "Resume Recording", "Stop Recording"}));
    // Entries 5 and 6 exist only during a recording; the idle menu ends at index 4.
    capture.setRecordingFlag(&RecordingState::isStoppingRecording, true);
    EXPECT_FALSE(menu("Capture")->actions().at(5)->isEnabled());
    EXPECT_TRUE(menu("Capture")->actions().at(6)->isEnabled());

    // Just the letter is stored, in lower case; Ctrl+Shift stays, and the bar is not built again.
    model.settingsStore().setValue("frambolt.shortcut.display.key", "d");
    EXPECT_EQ(menu("Capture")->actions().at(2)->shortcut(), QKeySequence("Ctrl+Shift+D"));
}

} // namespace
} // namespace frambolt
