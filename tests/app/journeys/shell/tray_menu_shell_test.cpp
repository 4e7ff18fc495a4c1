// The running shell's tray menu: the version it names, the administration window it opens and
// the folder of previous projects it shows.

#include "app/model/services/auth_state_source.h"
#include "app/model/updates/build_version.h"
#include "app/windows/account/manage_users_window.h"
#include "app/windows/shell/application_shell.h"
#include "app/support/app_model_test_support.h"
#include "app/support/menu_test_support.h"
#include "app/windows/alerts/toast_service.h"
#include "project/file_system.h"

#include "support/event_loop_waits.h"
#include "support/temp_home.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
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

// "Show previous projects" on a desktop with no file manager: the toast names the folder the
// project documents are in, and that folder is there.
TEST_F(TrayMenuShellTest, ShowPreviousProjectsNamesTheMediaLibrarysFolder)
{
    // No folder handler anywhere: the folder can only be named.
    qputenv("XDG_DATA_DIRS", home.path().toUtf8());
    qputenv("XDG_CONFIG_DIRS", home.path().toUtf8());
    ApplicationShell shell(test::modelOptions(std::make_shared<MemorySecretStore>()));
    emit shell.menu().aboutToShow();
    QAction* show = nullptr;
    for (QAction* action : shell.menu().findChildren<QAction*>())
        if (action->text() == QStringLiteral("Show previous projects"))
            show = action;
    ASSERT_NE(show, nullptr);
    shell.toasts().show(QStringLiteral("Before"), 30);
    show->trigger();

    const QString media = QDir::toNativeSeparators(
        QDir::cleanPath(home.path() + QStringLiteral("/.local/share/Frambolt/Projects/Media")));
    EXPECT_EQ(FileSystem::framboltMediaDirectory()->toLocalFile(), media);
    const QString where = QStringLiteral("No file manager to show it: it is in ") + media;
    EXPECT_TRUE(test::waitFor([&] { return shell.toasts().message() == where; }))
        << shell.toasts().message().toStdString();
    EXPECT_TRUE(QFileInfo(media).isDir());
}

} // namespace
} // namespace frambolt
