#pragma once

#include "app/app_model.h"

#include <memory>

namespace frambolt::test {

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

// Options for a model on the files of the current (temporary) home, with the given secret
// store, permissions and an empty environment.
inline AppModelOptions
modelOptions(std::shared_ptr<SecretStore> secrets,
             PermissionSnapshot permissions = PermissionSnapshot::allAuthorized())
{
    AppModelOptions options;
    options.storage.secrets = std::move(secrets);
    options.environment = QProcessEnvironment();
    options.services.permissions = [permissions] {
        return std::make_unique<FixedPermissions>(permissions);
    };
    return options;
}

} // namespace frambolt::test
