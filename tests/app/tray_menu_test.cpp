#include "app/tray_menu.h"

#include "app/app_model.h"
#include "app_model_test_support.h"

#include "support/temp_home.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

QStringList titles(const QMenu& menu)
{
    QStringList list;
    for (const QAction* action : menu.actions())
        list << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return list;
}

class TrayMenuTest : public test::TempHomeTest {
protected:
    AppModel model{test::modelOptions(std::make_shared<MemorySecretStore>())};
    QMenu menu;
    MenuCommands commands{.showLogs = [] {}, .quit = [] {}};
};

TEST_F(TrayMenuTest, SignedOutMenuListsItsItemsInOrder)
{
    buildTrayMenu(menu, model, commands);
    EXPECT_EQ(titles(menu),
              (QStringList{"New recording...", "Show Recording Bar", "---", "Select display",
                           "Select window", "Select area", "---", "Show Code", "Show Logs",
                           "Open Font Licenses", "Check for updates...", "Show settings",
                           "Show Permissions Setup", "---", "Show previous projects", "---",
                           "Open project...", "---", "Open last project", "---",
                           appVersionMenuTitle(model), "---", "Quit app"}));
    // Commands the shell did not provide are shown disabled.
    EXPECT_FALSE(menu.actions().at(0)->isEnabled());
    EXPECT_TRUE(menu.actions().at(8)->isEnabled());
}

TEST_F(TrayMenuTest, RecordingAndAccountBlocksFollowTheModel)
{
    model.setRecordingFlag(&RecordingState::isRecording, true);
    model.setRecordingFlag(&RecordingState::isRecordingPaused, true);
    FramboltUserProfile profile;
    model.applyAuthState({FramboltAuthStatus::signedIn(),
                          FramboltAuthenticatedUser{"u1", QStringLiteral("me@example.org"), {}}, profile});
    buildTrayMenu(menu, model, commands);
    QStringList list = titles(menu);
    EXPECT_EQ(list.mid(6, 2), (QStringList{"Resume recording", "Stop recording"}));
    const auto account = list.indexOf("Email: me@example.org");
    ASSERT_GT(account, 0);
    EXPECT_EQ(list.mid(account - 1, 7),
              (QStringList{"---", "Email: me@example.org", "Plan: Free", "AI: 0 / 50k",
                           "Reset: Monthly on the first day of the month",
                           "Next reset: " + model.accountAINextResetDisplay(), "Log out"}));

    profile.isAdminFlag = true;
    model.applyAuthState({FramboltAuthStatus::signedIn(),
                          FramboltAuthenticatedUser{"u1", QStringLiteral("me@example.org"), {}}, profile});
    buildTrayMenu(menu, model, commands);
    list = titles(menu);
    EXPECT_EQ(list.at(list.indexOf("Log out") - 1), "Manage Users");
}

} // namespace
} // namespace frambolt
