/*
 * Runs a single check for a newer release and reports it through a status line, an optional toast
 * and the caller's callback. checkForUpdates first rules out configuration problems, then fetches
 * the releases and hands them to AppUpdates, which decides whether one is offered. Listeners learn
 * of status and progress changes through the changed signal.
 */
#include "app/model/updates/update_check.h"

#include "app/model/log/app_log.h"
#include "core/main_thread_check.h"

#include <QPointer>

namespace frambolt {

namespace {
constexpr int kCheckedReleaseLimit = 12;
} // namespace

QString releaseLabel(const FramboltAppRelease& release)
{
    return QStringLiteral("v%1 (%2)").arg(release.version).arg(release.buildNumber);
}

UpdateCheck::UpdateCheck(Collaborators collaborators, bool previewAuthConfigurationIssue,
                         QObject* parent)
    : QObject(parent), m_collaborators(std::move(collaborators)),
      m_previewAuthConfigurationIssue(previewAuthConfigurationIssue)
{
}

void UpdateCheck::setStatus(QString message, bool isError)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_statusMessage = std::move(message);
    m_statusIsError = isError;
    emit changed();
}

void UpdateCheck::checkForUpdates(bool userInitiated, const FramboltAuthStatus& authStatus,
                                  std::function<void(std::optional<Result>)> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto finish = [done](std::optional<Result> result) {
        if (done)
            done(result);
    };
    // Being set is what marks a problem; its text may be empty, and the status then falls back to
    // a general sentence.
    std::optional<QString> problem;
    if (m_previewAuthConfigurationIssue)
        problem = QString();
    else if (authStatus.kind == FramboltAuthStatus::Kind::configurationError)
        problem = authStatus.message;
    else if (const auto error = m_collaborators.authService.configurationError())
        problem = *error;
    if (problem) {
        if (userInitiated)
            setStatus(problem->isEmpty()
                          ? QStringLiteral("Firebase is not configured for this build.")
                          : *problem,
                      true);
        finish(std::nullopt);
        return;
    }
    // A count, not a flag, because checks may overlap: with two running, the first to finish
    // leaves 1. It rises before the signal so listeners already see the check as running.
    ++m_checking;
    if (userInitiated)
        setStatus(QStringLiteral("Checking for updates..."), false);
    else
        emit changed();
    QPointer<UpdateCheck> self(this);
    m_collaborators.releaseService.fetchReleases(
        kCheckedReleaseLimit, [self, userInitiated, finish](ReleaseListResult releases) {
            // The callback holds its own copy of done, so the caller still gets an answer when
            // this object is gone.
            if (!self) {
                finish(std::nullopt);
                return;
            }
            std::optional<Result> result;
            auto& c = self->m_collaborators;
            if (releases) {
                // The releases must be stored before the next question, which compares the stored
                // latest release with the running version.
                c.updates.applyObservedAppReleases(std::move(*releases));
                self->m_lastCheck = QDateTime::currentDateTimeUtc();
                // This asks for the available release, not the visible one, so a skipped release
                // is still reported here.
                if (const auto offered = c.updates.availableUpdateRelease()) {
                    self->setStatus(QStringLiteral("Frambolt %1 is ready to install.")
                                        .arg(releaseLabel(*offered)),
                                    false);
                    if (userInitiated && c.toast)
                        c.toast(QStringLiteral("Update found: ") + releaseLabel(*offered));
                    result = Result::updateAvailable;
                } else {
                    if (userInitiated) {
                        self->setStatus(QStringLiteral("Frambolt is already up to date."), false);
                        if (c.toast)
                            c.toast(QStringLiteral("Frambolt is up to date"));
                    }
                    result = Result::upToDate;
                }
            } else {
                c.log.appendLog(QStringLiteral("Frambolt update check failed: ") +
                                releases.error().description());
                self->setStatus(releases.error().description(), true);
            }
            // The count falls before the signal and the callback, so both see this check as
            // finished.
            --self->m_checking;
            emit self->changed();
            finish(result);
        });
}

} // namespace frambolt
