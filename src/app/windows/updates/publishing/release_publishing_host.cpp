/*
 * Builds one publishing command for this object's lifetime and hands out release forms that work
 * on it. The constructor ties the command to the session, the cloud publisher and the toasts
 * through small callbacks, so admin rights, the signed-in user and the publisher are looked up
 * when asked for, not stored. Each form gets its own set of commands, and its seeding has been
 * started by the time the caller receives it.
 */
#include "app/windows/updates/publishing/release_publishing_host.h"

#include "app/model/account/account_session.h"
#include "app/model/log/app_log.h"
#include "app/model/services/auth_state_source.h"
#include "app/model/services/capture_feedback.h"
#include "app/model/services/release_observation.h"
#include "app/model/updates/app_updates.h"
#include "app/services/cloud_auth_state_source.h"
#include "app/windows/updates/publishing/release_publishing_form.h"
#include "core/main_thread_check.h"

#include <QFileDialog>

namespace frambolt {

ReleasePublishingHost::ReleasePublishingHost(ReleasePublishingParts parts,
                                             std::function<bool()> isInstallingUpdate,
                                             QObject* parent)
    : QObject(parent), m_parts(parts), m_isInstallingUpdate(std::move(isInstallingUpdate))
{
    AccountSession& session = parts.session;
    // Without a cloud sign-in service m_cloud stays null, and the publisher callback below then
    // answers nullptr.
    if (AuthService* auth = parts.auth.cloudAuthService()) {
        const QString config = CloudAuthStateSource::shippedConfigurationPath();
        m_cloud = std::make_unique<CloudReleasePublisher>(*auth, loadCloudInfoDictionary(config),
                                                          currentProcessEnvironment(), config);
    }
    // The callbacks refer to the session and the toasts themselves, not to the local copy of the
    // parts, which is gone once the constructor returns.
    m_publishing = std::make_unique<ReleasePublishing>(ReleasePublishing::Collaborators{
        parts.updates, parts.releases, parts.log, parts.secrets,
        [&session] { return session.hasAdminAccess(); },
        [&session] { return session.authenticatedUser(); },
        [this]() -> ReleasePublisher* { return m_cloud ? m_cloud->publisher() : nullptr; },
        [toasts = &parts.toasts](const QString& message) { toasts->show(message, 1.6); }});
}

ReleasePublishingHost::~ReleasePublishingHost() = default;

QWidget* ReleasePublishingHost::makeSection()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ReleasePublishingFormCommands commands;
    // The template is computed on a worker thread, so the version, the latest release and the
    // search are copied here on the main thread. A release published later reaches only forms made
    // after it.
    commands.suggest =
        [version = m_parts.updates.currentAppVersion(),
         latest = m_parts.updates.latestPublishedRelease(),
         search = ReleaseWorkspaceSearch::ofThisProcess()](std::optional<QString> preferred) {
            return suggestedReleasePublishingTemplate({search, preferred, version, latest});
        };
    commands.chooseAsset = []() -> std::optional<QString> {
        const auto root = ReleaseWorkspace::repositoryRoot(ReleaseWorkspaceSearch::ofThisProcess());
        // With no checkout or no packaged archive the dialog gets an empty start folder, which Qt
        // takes as the current directory.
        const auto newest = root ? ReleaseWorkspace::latestDistArchive(*root) : std::nullopt;
        QFileDialog dialog(nullptr, QStringLiteral("Choose Frambolt Release"),
                           newest ? QFileInfo(*newest).path() : QString());
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({QStringLiteral("Frambolt release archive (*.tar.gz)"),
                               QStringLiteral("Installed Frambolt folder (VERSION)")});
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Use Release"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        QString chosen = dialog.selectedFiles().front();
        // Picking an installed tree's VERSION file chooses the tree.
        if (QFileInfo(chosen).fileName() == QLatin1String("VERSION"))
            chosen = QFileInfo(chosen).absolutePath();
        return QDir::cleanPath(chosen);
    };
    commands.chooseSigningKeyFile = []() -> std::optional<QString> {
        const QString file = QFileDialog::getOpenFileName(
            nullptr, QStringLiteral("Import Release Signing Key"), QString(),
            QStringLiteral("PEM private key (*.pem *.key);;All files (*)"));
        return file.isEmpty() ? std::nullopt : std::optional(file);
    };
    // Copied, not moved: the next call needs the member again.
    commands.isInstallingUpdate = m_isInstallingUpdate;
    // The form has no parent yet, so the caller must take ownership. It refers to *m_publishing
    // and must be gone before this host is.
    auto* form = new ReleasePublishingForm(*m_publishing, std::move(commands));
    form->seedDraft();
    return form;
}

} // namespace frambolt
