/*
 * Builds the settings page with a recorder row per shortcut, a conflict warning, a note for some
 * Wayland desktops and a reset button. The widgets are made once in the constructor; afterwards
 * only the warning's visibility changes here, while each recorder updates its own row. The store's
 * change signal makes refresh() test the shortcuts again.
 */
#include "app/windows/settings/frambolt_settings_view.h"
#include "app/windows/settings/setting_row.h"
#include "app/windows/settings/settings_style.h"
#include "app/windows/settings/settings_tabs.h"
#include "app/windows/settings/shortcut_recorder_control.h"
#include "core/main_thread_check.h"
#include "platform/desktop_session.h"
#include "platform/settings_store.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace frambolt {

ShortcutsSettingsTab::ShortcutsSettingsTab(FramboltSettingsView& view, SettingsStore& store)
    : m_view(view), m_settings(store)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(0);
    for (const settings::SettingsShortcutRecorder row : settings::allShortcutRecorders) {
        const settings::ShortcutRow& shortcut = settings::shortcutRow(row);
        auto* control = new ShortcutRecorderControl(view, store, row);
        // The row's enum value is the index, so m_recorders needs a slot for each value in the
        // list.
        m_recorders[static_cast<int>(row)] = control;
        column->addWidget(new SettingRow(shortcut.title, shortcut.description, control));
    }
    m_conflict =
        new QLabel(QStringLiteral("Two or more shortcuts currently conflict. Change one of them."));
    m_conflict->setProperty("role", "conflict");
    m_conflict->setContentsMargins(0, 12, 0, 4);
    column->addWidget(m_conflict);
    // A Wayland desktop hands keys to the program whose window is active: without its
    // global-shortcuts portal, an X11 key grab through XWayland sees them only while a
    // Frambolt window is.
    const auto& bindsShortcuts = view.services().desktopBindsShortcuts;
    // A callback that is not set counts as a desktop that does not bind shortcuts, so the note is
    // shown. The answer is read once, while the page is built.
    if (desktopSessionKind() == DesktopSessionKind::wayland &&
        !(bindsShortcuts && bindsShortcuts())) {
        m_wayland = new QLabel(QStringLiteral(
            "On this Wayland desktop these shortcuts work only while a Frambolt window is "
            "active. For shortcuts that work everywhere, use your desktop's own keyboard "
            "shortcut settings."));
        m_wayland->setWordWrap(true);
        m_wayland->setContentsMargins(0, 12, 0, 4);
        column->addWidget(m_wayland);
    }
    column->addSpacing(12);
    m_reset = settings_style::largeButton(QStringLiteral("Reset shortcuts"), false);
    column->addWidget(m_reset);
    connect(m_reset, &QPushButton::clicked, this, [this] { m_view.resetShortcuts(); });
    column->addStretch();
    connect(&store, &SettingsStore::valueChanged, this, [this](const QString& key) {
        // The signal carries the key that changed, so other settings do not cause the shortcuts to
        // be loaded and compared.
        if (ShortcutSettings::isShortcutKey(key))
            refresh();
    });
    // A conflict that is already stored has to show before any change signal arrives.
    refresh();
}

void ShortcutsSettingsTab::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The whole set is compared, as changing one shortcut can begin or end a conflict with
    // another.
    m_conflict->setVisible(settings::shortcutsConflict(ShortcutSettings::load(m_settings)));
}

} // namespace frambolt
