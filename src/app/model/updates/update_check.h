#pragma once

#include "app/model/services/auth_state_source.h"
#include "app/model/services/release_observation.h"
#include "app/model/updates/app_updates.h"
#include "cloud/account_model.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace frambolt {

class AppLog;

// The update check the menus and the updates window start, and the one status line of the
// update area.
//
// Thread contract: main thread only. Every collaborator outlives this object.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        AppUpdates& updates;
        ReleaseObservation& releaseService;
        const AuthStateSource& authService;
        AppLog& log;
        // Shows a short message (1.6 s).
        std::function<void(const QString&)> toast;
    };
    enum class Result { updateAvailable, upToDate };

    UpdateCheck(Collaborators collaborators, bool previewAuthConfigurationIssue,
                QObject* parent = nullptr);

    // Reads up to 12 releases and applies them. With a cloud configuration problem nothing is
    // sent; a user-initiated check then shows the problem. `done` gets no result when the
    // check did not run or failed.
    void checkForUpdates(bool userInitiated, const FramboltAuthStatus& authStatus,
                         std::function<void(std::optional<Result>)> done = {});

    bool isCheckingForUpdates() const { return m_checking > 0; }
    const std::optional<QDateTime>& lastUpdateCheckDate() const { return m_lastCheck; }
    const std::optional<QString>& statusMessage() const { return m_statusMessage; }
    bool statusIsError() const { return m_statusIsError; }
    void setStatus(QString message, bool isError);

signals:
    void changed();

private:
    Collaborators m_collaborators;
    bool m_previewAuthConfigurationIssue = false;
    int m_checking = 0;
    std::optional<QDateTime> m_lastCheck;
    std::optional<QString> m_statusMessage;
    bool m_statusIsError = false;
};

// "v<version> (<build>)"
QString releaseLabel(const FramboltAppRelease& release);

} // namespace frambolt
