/*
 * Checks the permission probes by changing the environment they read: with an X display, screen
 * and accessibility are granted, and without one both are refused. The environment is shared by
 * the whole process, so changes go through a scoped object that undoes them. The device probes
 * depend on the machine, so only the range of their answers is checked.
 */
#include "platform/linux_permissions.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // No value means that the variable is unset for the scope. The old value is optional as well,
    // so a variable that was unset is not put back as an empty one.
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : m_name(name),
          m_old(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~ScopedEnv() { m_old ? qputenv(m_name, *m_old) : qunsetenv(m_name); }

private:
    // Kept as a pointer, not copied, so the name must outlive the object; a string literal does.
    const char* m_name;
    std::optional<QByteArray> m_old;
};

TEST(LinuxPermissionsTest, AnXServerWithTheExtensionsAllowsScreenAndAccessibility)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    const auto screen = linux_permissions::probeScreen();
    EXPECT_EQ(screen.state, PermissionState::authorized) << screen.reason.toStdString();
    EXPECT_TRUE(linux_permissions::probeAccessibility());
}

TEST(LinuxPermissionsTest, WithoutADisplayScreenIsDeniedWithTheReason)
{
    ScopedEnv display("DISPLAY", std::nullopt);
    {
        // The inner scope ends before the second half, which asks again with neither display set.
        ScopedEnv wayland("WAYLAND_DISPLAY", QByteArray("wayland-0"));
        const auto screen = linux_permissions::probeScreen();
        EXPECT_EQ(screen.state, PermissionState::denied);
        EXPECT_TRUE(screen.reason.startsWith("Screen capture needs an X11 session."));
        EXPECT_TRUE(screen.reason.contains("Wayland"));
    }
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    EXPECT_EQ(linux_permissions::probeScreen().state, PermissionState::denied);
    EXPECT_FALSE(linux_permissions::probeAccessibility());
}

TEST(LinuxPermissionsTest, DeviceProbesAnswerWithoutPrompting)
{
    // Whatever this machine has, the probes answer with one of the three states and return.
    for (const PermissionState state :
         {linux_permissions::probeCamera(), linux_permissions::probeMicrophone()})
        EXPECT_TRUE(state == PermissionState::authorized || state == PermissionState::denied ||
                    state == PermissionState::notDetermined);
}

} // namespace
} // namespace frambolt
