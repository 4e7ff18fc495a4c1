#pragma once

// The updates window: the running version, the newest published release, whether an update
// waits, the recent changelog, and the buttons that check again and install. It keeps no
// update logic of its own: it reads AppUpdates and UpdateCheck and calls the commands it is
// given. A skipped release is still offered here (skipping belongs to the recording bar's
// banner).
//
// Thread contract: main thread only. The models outlive the window.

#include "app/model/updates/app_updates.h"
#include "app/model/updates/update_check.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace frambolt {

struct UpdatesWindowCommands {
    // A user-initiated check.
    std::function<void()> checkForUpdates;
    // Asks, then installs the available release.
    std::function<void()> installAvailableUpdate;
    // Whether an installation is under way.
    std::function<bool()> isInstallingUpdate;
    // Whether the signed-in account may publish releases (the publishing section shows).
    std::function<bool()> hasAdminAccess;
    // The version the installation's files hold now (its VERSION file), read when the window is
    // rebuilt: the package manager or an update may have replaced them since this copy started.
    std::function<std::optional<FramboltAppVersion>()> installedVersion;
    // Whether the system's package manager installed this copy (and so updates it).
    std::function<bool()> isPackageManaged;
};

// The texts the window computes. `now` is read when the window is rebuilt.
QString updatesHeroSubtitle(const std::optional<FramboltAppRelease>& available,
                            bool packageManaged = false);
// "Frambolt v0.3.0 (20) has been installed since this copy started: restart Frambolt to use
// build 20."; empty while the installed build is the running one, or is not known.
QString restartHint(const FramboltAppVersion& running,
                    const std::optional<FramboltAppVersion>& installed);
QString latestReleaseDetail(const std::optional<FramboltAppRelease>& latest, const QDateTime& now);
QString lastUpdateCheckValue(const std::optional<QDateTime>& lastCheck, const QDateTime& now);
// "<publisher> • <size>", either alone, or empty without both.
QString releaseFooter(const FramboltAppRelease& release);
// "in 5 min", "3 h ago", "just now": a short relative time.
QString shortRelativeTime(const QDateTime& when, const QDateTime& now);

class UpdatesWindow : public QWidget {
    Q_OBJECT
public:
    UpdatesWindow(AppUpdates& updates, UpdateCheck& check, UpdatesWindowCommands commands,
                  QWidget* parent = nullptr);

    // Rebuilds the content from the models (also run on every change they announce).
    void refresh();
    // The administrator's publishing section, kept (with what was typed) across rebuilds and
    // shown below the changelog while `hasAdminAccess` holds. The window takes ownership.
    void setPublishingSection(QWidget* section);

private:
    QWidget* heroCard();
    QWidget* changelogCard();

    AppUpdates& m_updates;
    UpdateCheck& m_check;
    UpdatesWindowCommands m_commands;
    QVBoxLayout* m_content = nullptr;
    QWidget* m_publishingSection = nullptr;
};

} // namespace frambolt
