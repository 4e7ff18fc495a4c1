// The running shell's tray menu: the version it names and the administration window it opens.

#include "app/model/services/auth_state_source.h"
#include "app/model/updates/build_version.h"
#include "app/windows/account/manage_users_window.h"
#include "app/windows/shell/application_shell.h"
#include "app/support/app_model_test_support.h"
#include "app/support/menu_test_support.h"

#include "support/temp_home.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace frambolt {
namespace {

class TrayMenuShellTest : public test::TempHomeTest {};

// The running shell's menu and its log name this build's version and build number.
TEST_F(TrayMenuShellTest, TheShellShowsThisBuildsVersionInItsMenuAndLog)
{
    ApplicationShell shell(test::modelOptions(std::make_shared<MemorySecretStore>()));
    const FramboltAppVersion version = buildAppVersion();
    EXPECT_EQ(version.shortVersion, QStringLiteral(FRAMBOLT_TEST_PROJECT_VERSION));
    EXPECT_GE(version.buildNumber, 0);
    const QString title =
        QStringLiteral("Version %1 (%2)").arg(version.shortVersion).arg(version.buildNumber);
    emit shell.menu().aboutToShow();
    EXPECT_TRUE(test::menuTitles(shell.menu()).contains(title));
    EXPECT_TRUE(shell.model().appLog().logs().filter(QStringLiteral("Frambolt ") + title).size() ==
                1)
        << shell.model().appLog().logs().join('\n').toStdString();
}

// In the running shell an administrator's "Manage Users" opens the administration window.
TEST_F(TrayMenuShellTest, ManageUsersOpensTheAdministrationWindow)
{
    AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
    SilentAuthStateSource* source = nullptr;
    options.services.give<AuthStateSource>([&source] {
        auto made = std::make_unique<SilentAuthStateSource>();
        source = made.get();
        return std::unique_ptr<AuthStateSource>(std::move(made));
    });
    ApplicationShell shell(std::move(options));
    ASSERT_NE(source, nullptr);
    FramboltUserProfile profile;
    profile.isAdminFlag = true;
    source->report({FramboltAuthStatus::signedIn(),
                    FramboltAuthenticatedUser{"u1", QStringLiteral("staff@example.org"), {}},
                    profile});
    emit shell.menu().aboutToShow();
    QAction* manage = nullptr;
    for (QAction* action : shell.menu().findChildren<QAction*>())
        if (action->text() == QStringLiteral("Manage Users"))
            manage = action;
    ASSERT_NE(manage, nullptr);
    ASSERT_TRUE(manage->isEnabled());
    manage->trigger();
    FramboltManageUsersWindowView* view = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = top->findChild<FramboltManageUsersWindowView*>();
            found && top->isVisible())
            view = found;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->window()->size(), QSize(960, 680));
}

} // namespace
} // namespace frambolt
