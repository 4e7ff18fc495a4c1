/*
 * Turns the stored shortcut settings into a portal request, and the ids the portal reports back
 * into actions. bind() keeps the settings and the actions apart: the settings decide whether the
 * desktop has to be asked again, while pressed() looks the action up at the moment of the press.
 * The portal's callbacks drive the state, which listeners follow through stateChanged().
 */
#include "app/services/desktop_capture_shortcuts.h"

#include "app/services/shortcut_preferences.h"
#include "core/main_thread_check.h"
#include "platform/global_shortcuts/global_shortcuts_portal.h"

#include <QStringList>

#include <cstdio>

namespace frambolt {

// The modifiers come out in a fixed order, then the key. Raw 18 is 16 + 2, so with the grave
// accent it gives "CTRL+SHIFT+grave". Zero is a real value meaning no modifiers; only a negative
// one selects the default.
QString desktopShortcutTrigger(const QString& key, int modifiersRaw, int defaultModifiersRaw)
{
    const int modifiers = modifiersRaw < 0 ? defaultModifiersRaw : modifiersRaw;
    QStringList parts;
    if (modifiers & 16)
        parts << QStringLiteral("CTRL");
    if (modifiers & 8)
        parts << QStringLiteral("ALT");
    if (modifiers & 2)
        parts << QStringLiteral("SHIFT");
    if (modifiers & 4)
        parts << QStringLiteral("LOGO");
    // The keys a shortcut may have are letters, digits and the grave accent; the desktop
    // names a key by its keysym, which for a letter or a digit is the character itself.
    parts << (key == QStringLiteral("`") ? QStringLiteral("grave") : key.toLower());
    return parts.join(QLatin1Char('+'));
}

std::vector<GlobalShortcut> desktopCaptureShortcuts(const ShortcutSettings& settings)
{
    const auto shortcut = [](const char* id, const char* description, const QString& stored,
                             const char* fallback, int modifiersRaw, int defaultModifiersRaw) {
        const QString key =
            ShortcutPreferences::normalizedKey(stored, QString::fromLatin1(fallback));
        return GlobalShortcut{QString::fromLatin1(id), QString::fromLatin1(description),
                              desktopShortcutTrigger(key, modifiersRaw, defaultModifiersRaw)};
    };
    // The ids must stay the same as those pressed() compares with, or a press finds no action.
    return {
        shortcut("display", "Select display", settings.displayKey, "`",
                 settings.displayModifiersRaw, ShortcutPreferences::defaultDisplayModifiersRaw),
        shortcut("capture", "Select window", settings.captureKey, "1", settings.captureModifiersRaw,
                 ShortcutPreferences::defaultCaptureModifiersRaw),
        shortcut("recording", "Select area", settings.recordingKey, "2",
                 settings.recordingModifiersRaw, ShortcutPreferences::defaultRecordingModifiersRaw),
    };
}

DesktopCaptureShortcuts::DesktopCaptureShortcuts(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_portal(std::make_unique<GlobalShortcutsPortal>(std::move(bus)))
{
    m_portal->setActivated([this](const QString& id) { pressed(id); });
    // The next bind asks again.
    m_portal->setClosedByDesktop([this] {
        m_settings.reset();
        m_bound.clear();
        setState(State::failed);
    });
}

DesktopCaptureShortcuts::~DesktopCaptureShortcuts() = default;

void DesktopCaptureShortcuts::bind(const ShortcutSettings& settings, GlobalHotKeyActions actions)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_actions = std::move(actions);
    // A request that is bound or under way is not repeated, and the actions stored above already
    // serve it. After a failure the same settings are asked for again.
    if (m_settings == settings && (m_state == State::bound || m_state == State::binding))
        return;
    m_settings = settings;
    m_bound.clear();
    setState(State::binding);
    m_portal->bind(
        desktopCaptureShortcuts(settings),
        [this](const std::vector<BoundGlobalShortcut>& bound) {
            m_bound = bound;
            setState(State::bound);
        },
        [this](const GlobalShortcutsFailure& failure) {
            // A desktop without the portal is an expected case and is reported through the state
            // alone; other failures are also printed.
            if (!failure.unavailable) {
                std::printf("Frambolt: the desktop did not bind the shortcuts (%s)\n",
                            qPrintable(failure.message));
                std::fflush(stdout);
            }
            setState(failure.unavailable ? State::unavailable : State::failed);
        });
}

void DesktopCaptureShortcuts::setState(State state)
{
    if (m_state == state)
        return;
    // The state is stored before the signal goes out, so a slot that calls state() reads the new
    // value.
    m_state = state;
    emit stateChanged(state);
}

void DesktopCaptureShortcuts::pressed(const QString& id)
{
    if (m_suspended)
        return;
    const std::function<void()>* action = nullptr;
    if (id == QStringLiteral("display"))
        action = &m_actions.display;
    else if (id == QStringLiteral("capture"))
        action = &m_actions.capture;
    else if (id == QStringLiteral("recording"))
        action = &m_actions.recording;
    // An unknown id leaves the pointer null, and a known one may have an empty action, which
    // std::function would throw on when called.
    if (action && *action)
        (*action)();
}

} // namespace frambolt
