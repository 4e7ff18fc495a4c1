/*
 * Builds model options in which screen capture and pointer trace work on one shared Wayland
 * screen, with test doubles for secrets, account state and dialogs.
 */
#include "app/support/wayland_application_options.h"

#include "app/model/services/auth_state_source.h"
#include "app/support/app_model_test_support.h"
#include "app/windows/shell/live_capture_services.h"
#include "capture/wayland/wayland_desktop_screen.h"
#include "platform/settings_store.h"

namespace frambolt::test {

AppModelOptions waylandApplicationOptions(std::shared_ptr<WaylandDesktopScreen> screen)
{
    AppModelOptions options = modelOptions(std::make_shared<MemorySecretStore>());
    options.services.give<AuthStateSource>(
        [] { return std::make_unique<SilentAuthStateSource>(); });
    // Each factory captures its own shared pointer, so the screen stays alive while the options or
    // a copy of either factory does.
    options.services.give<ScreenCaptureHooks>(
        [screen] { return makeLiveScreenCapture(SettingsStore::isolated(), screen); });
    options.services.give<PointerTrace>([screen] { return makeLivePointerTrace(screen); });
    options.dialogs = std::make_shared<FirstChoiceDialogs>();
    return options;
}

} // namespace frambolt::test
