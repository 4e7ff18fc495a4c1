/*
 * Opens, finds and raises the application's top-level windows. Editor windows come from the
 * factory and are tracked twice: m_openWindows holds them in opening order, with or without a
 * file, while m_windows maps a file key to its window. Opening a project asks the map first, so a
 * file that is already open is brought forward; a rename or first save moves the map entry, and
 * the destruction of a window clears both records. The settings, updates and account windows are
 * instead built on first request, owned here and reused; settings and updates need their attach
 * call beforehand.
 */
#include "app/windows/shell/window_navigator.h"

#include "app/flows/app_flows.h"
#include "app/windows/account/account_window_host.h"
#include "app/windows/account/ai_usage_log_window.h"
#include "app/windows/account/manage_users_window.h"

#include "app/model/app_model.h"
#include "app/windows/settings/frambolt_settings_window.h"
#include "app/model/editor_window_notices.h"
#include "core/main_thread_check.h"
#include "project/file_system.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace frambolt {

namespace {

// Gathers what the settings view works on from the model and the flows. Designated initialisers
// must follow the declaration order of SettingsViewParts, so a new member has to be added at its
// declared place.
SettingsViewParts settingsViewParts(AppModel& model, AppFlows& flows)
{
    return {.tab = model.settingsTab(),
            .preferences = model.preferences(),
            .settings = model.settingsStore(),
            .session = model.accountSession(),
            .sources = model.captureSources(),
            .devices = &model.services().get<MediaDeviceCatalog>(),
            .recording = flows.recordingOrchestrator(),
            .cursorImage = flows.recordingCursorImage()};
}

} // namespace

WindowNavigator::WindowNavigator(EditorWindowFactory factory, QObject* parent)
    : QObject(parent), m_factory(std::move(factory))
{
}

// The key depends on the disk at the time of the call. If /p/link points to /p/a, both give /p/a;
// for a file that does not exist canonicalFilePath is empty and the tidied path becomes the key.
QString WindowNavigator::windowKey(const QUrl& projectFile)
{
    const QString path = projectFile.isLocalFile() ? projectFile.toLocalFile() : projectFile.path();
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? FileSystem::standardizedFilePath(path) : canonical;
}

QWidget* WindowNavigator::editorWindow(const QUrl& projectFile) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto it = m_windows.find(windowKey(projectFile));
    // An entry whose window has been destroyed also yields null, because its QPointer clears
    // itself.
    return it == m_windows.end() ? nullptr : it->second.data();
}

QWidget* WindowNavigator::openEditorWindow(const EditorSession& session)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (session.projectFileURL) {
        if (QWidget* existing = editorWindow(*session.projectFileURL)) {
            focus(existing);
            return existing;
        }
    }
    // With no factory, or a factory that returns null, nothing is registered and no signal goes
    // out.
    QWidget* window = m_factory ? m_factory(session) : nullptr;
    if (!window)
        return nullptr;
    window->setObjectName(QStringLiteral("frambolt.editor.window"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_openWindows.push_back(window);
    // The captured pointer is only compared, not dereferenced, since the widget is already being
    // torn down when this runs. The null checks also sweep out entries whose QPointer has been
    // cleared by then.
    connect(window, &QObject::destroyed, this, [this, window] {
        unregister(window);
        std::erase_if(m_openWindows, [window](const QPointer<QWidget>& open) {
            return open.isNull() || open.data() == window;
        });
    });
    // A session without a file stays out of the map until setProjectURL names one, so opening two
    // unsaved sessions gives two windows.
    if (session.projectFileURL)
        m_windows[windowKey(*session.projectFileURL)] = window;
    window->show();
    window->raise();
    window->activateWindow();
    emit editorWindowOpened(window);
    return window;
}

std::vector<QWidget*> WindowNavigator::editorWindows() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::vector<QWidget*> windows;
    for (const QPointer<QWidget>& window : m_openWindows)
        if (window)
            windows.push_back(window.data());
    return windows;
}

QWidget* WindowNavigator::preferredEditorWindowForInteraction() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::vector<QWidget*> windows = editorWindows();
    if (windows.empty())
        return nullptr;
    // The active window may be one of the other windows, such as settings, so it counts only when
    // it is in the list of editors.
    if (QWidget* active = QApplication::activeWindow()) {
        if (std::find(windows.begin(), windows.end(), active->window()) != windows.end())
            return active->window();
    }
    // Walks from the newest to the oldest. With A, B and C opened in that order and C minimised, B
    // is returned; if all three are minimised, the fallback below returns C.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->isVisible() && !(*it)->isMinimized())
            return *it;
    return windows.back();
}

std::optional<int> WindowNavigator::editorWindowNumber(const QWidget* window)
{
    const QVariant number = window ? window->property("editorWindowNumber") : QVariant();
    if (!number.isValid())
        return std::nullopt;
    // A property that is set but cannot be converted comes out as 0, not as none.
    return number.toInt();
}

bool WindowNavigator::showCodeWindowForPreferredEditor(EditorWindowNotices& notices)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QWidget* window = preferredEditorWindowForInteraction();
    if (!window)
        return false;
    focus(window);
    if (const std::optional<int> number = editorWindowNumber(window))
        emit notices.showEditorCode(*number);
    return true;
}

void WindowNavigator::projectFileRenamed(const QUrl& from, const QUrl& to)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The old file no longer exists, so its key is found among the registered windows by
    // the key it had when it was registered.
    const QString oldKey = windowKey(from);
    auto it = m_windows.find(oldKey);
    if (it == m_windows.end())
        return;
    // The pointer is copied before the erase destroys the entry that holds it. If the window is
    // already gone, the stale entry is simply dropped.
    QPointer<QWidget> window = it->second;
    m_windows.erase(it);
    if (window)
        m_windows[windowKey(to)] = window;
}

void WindowNavigator::setProjectURL(QWidget* window, const std::optional<QUrl>& projectFile)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The old entry goes first, so a window has at most one key. Passing no file therefore leaves
    // the window open but unregistered.
    unregister(window);
    if (window && projectFile)
        m_windows[windowKey(*projectFile)] = window;
}

void WindowNavigator::focus(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

// Searches by window, not by key, because the key may have changed since registration. erase
// returns the next iterator, which keeps the loop valid while it removes entries.
void WindowNavigator::unregister(QWidget* window)
{
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (it->second.isNull() || it->second.data() == window)
            it = m_windows.erase(it);
        else
            ++it;
    }
}

// Only the addresses of the model and flows are kept, so both must outlive any later
// openSettingsWindow call.
void WindowNavigator::attachSettingsWindow(AppModel& model, AppFlows& flows,
                                           SettingsWindowServices services)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_settingsModel = &model;
    m_settingsFlows = &flows;
    m_settingsServices = std::move(services);
}

void WindowNavigator::openSettingsWindow(std::optional<FramboltSettingsTab> tab)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_settingsModel || !m_settingsFlows)
        return;
    // The tab is selected before the view is built or refreshed, so the view starts from the new
    // selection.
    if (tab)
        m_settingsModel->settingsTab().select(*tab);
    // The cast holds because the branch below is the only place that fills m_settingsWindow.
    if (auto* window = static_cast<FramboltSettingsWindow*>(m_settingsWindow.get())) {
        window->installFreshView();
    } else {
        auto created = std::make_unique<FramboltSettingsWindow>(
            settingsViewParts(*m_settingsModel, *m_settingsFlows), m_settingsServices);
        // Centres the window on the usable screen area. For an area of 1920 x 1040 at the origin
        // and a window of 800 x 600, (959, 519) minus (399, 299) puts the corner at (560, 220).
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            created->move(screen->availableGeometry().center() - created->rect().center());
        m_settingsWindow = std::move(created);
        emit settingsWindowCreated(m_settingsWindow.get());
    }
    focus(m_settingsWindow.get());
}

QWidget* WindowNavigator::settingsWindow() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_settingsWindow.get();
}

// The factory is used only while no updates window exists; attaching another one later does not
// replace a window already built.
void WindowNavigator::attachUpdatesWindow(std::function<QWidget*()> factory)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_updatesWindowFactory = std::move(factory);
}

void WindowNavigator::openUpdatesWindow()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_updatesWindow) {
        if (!m_updatesWindowFactory)
            return;
        m_updatesWindow.reset(m_updatesWindowFactory());
    }
    focus(m_updatesWindow.get());
}

// Defined here, not in the header, because destroying the unique_ptr members needs the complete
// AccountWindowHost type, which the header only declares.
WindowNavigator::~WindowNavigator() = default;

QWidget* WindowNavigator::openAIUsageLogWindow(AppModel& model)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_aiUsageLogWindow)
        m_aiUsageLogWindow = std::make_unique<AccountWindowHost>(QStringLiteral("AI Usage"));
    // The host is kept while each call hands it a newly built view, so the content reflects the
    // model passed to this call.
    m_aiUsageLogWindow->present(new FramboltAIUsageLogWindowView(
        model.aiUsageRecording(), model.services().get<AIUsageObservation>(),
        model.accountSession()));
    return m_aiUsageLogWindow.get();
}

QWidget* WindowNavigator::openManageUsersWindow(AppModel& model)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_manageUsersWindow)
        m_manageUsersWindow = std::make_unique<AccountWindowHost>(QStringLiteral("Manage Users"));
    m_manageUsersWindow->present(new FramboltManageUsersWindowView(
        model.accountSession(), model.services().get<AIUsageObservation>().documentClient()));
    return m_manageUsersWindow.get();
}

QWidget* WindowNavigator::aiUsageLogWindow() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_aiUsageLogWindow.get();
}

} // namespace frambolt
