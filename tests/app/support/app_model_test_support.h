#pragma once

#include "app/flows/account/account_controller.h"
#include "app/model/app_model.h"
#include "app/model/services/app_model_dialogs.h"

#include <QStringList>

#include <memory>

namespace frambolt::test {

// The account actions' collaborators over `model`, as the shell fills them.
inline AccountController::Collaborators accountParts(AppModel& model, AccountGate& gate,
                                                     AuthService& auth)
{
    return {model.accountSession(), model.appLog(), gate, auth,
            [model = &model](FramboltAlert alert) { model->setActiveAlert(std::move(alert)); }};
}

// Stand-in for the machine's permission probes, so a test can choose each state; the real
// probes are exercised in the platform tests.
class FixedPermissions final : public PermissionsProbe {
public:
    explicit FixedPermissions(PermissionSnapshot snapshot) : m_snapshot(snapshot) {}
    bool screenCapturePreflight() override
    {
        return m_snapshot.screen == PermissionState::authorized;
    }
    bool accessibilityTrusted() override
    {
        return m_snapshot.accessibility == PermissionState::authorized;
    }
    PermissionState avPermissionState(CaptureMediaType type) override
    {
        return type == CaptureMediaType::video ? m_snapshot.camera : m_snapshot.microphone;
    }

private:
    PermissionSnapshot m_snapshot;
};

// Dialogs that never block a test: the source picker answers with the row it has selected,
// the open panel and confirmations decline, folders and files are not opened.
class FirstChoiceDialogs final : public AppModelDialogs {
public:
    std::optional<QUrl> runOpenPanel(const OpenPanelRequest&) override { return std::nullopt; }
    std::optional<int> runSourcePicker(const QString&, const QString&,
                                       const std::vector<MediaSourceOption>& options,
                                       int selectedIndex) override
    {
        if (options.empty())
            return std::nullopt;
        return selectedIndex;
    }
    bool runConfirmation(const QString&, const QString&, const QString&) override { return false; }
    void openFolder(const QUrl&) override {}
    void revealFile(const QUrl&) override {}
    void openWithDefaultApplication(const QUrl&) override {}
};

// Answers every confirmation with `answer` and keeps what was asked; panels and pickers are
// cancelled, folders and files are not opened.
class AnsweringDialogs final : public AppModelDialogs {
public:
    bool answer = false;
    QStringList asked;         // title, then message, of each question
    QStringList confirmLabels; // each question's confirm button
    std::optional<QUrl> runOpenPanel(const OpenPanelRequest&) override { return std::nullopt; }
    std::optional<int> runSourcePicker(const QString&, const QString&,
                                       const std::vector<MediaSourceOption>&, int) override
    {
        return std::nullopt;
    }
    bool runConfirmation(const QString& title, const QString& message,
                         const QString& confirmLabel) override
    {
        asked << title << message;
        confirmLabels << confirmLabel;
        return answer;
    }
    void openFolder(const QUrl&) override {}
    void revealFile(const QUrl&) override {}
    void openWithDefaultApplication(const QUrl&) override {}
};

// Options for a model on the files of the current (temporary) home, with the given secret
// store, permissions and an empty environment.
inline AppModelOptions
modelOptions(std::shared_ptr<SecretStore> secrets,
             PermissionSnapshot permissions = PermissionSnapshot::allAuthorized())
{
    AppModelOptions options;
    options.storage.secrets = std::move(secrets);
    options.environment = QProcessEnvironment();
    options.services.give<PermissionsProbe>(
        [permissions] { return std::make_unique<FixedPermissions>(permissions); });
    return options;
}

} // namespace frambolt::test
