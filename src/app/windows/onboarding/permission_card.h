#pragma once

// One permission's card on the welcome screen: its title and explanation, and either an
// "Authorize" button or the "Authorized" badge, following the permission's live state.
//
// Thread contract: main thread only.

#include "platform/permission_types.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace frambolt {

class GlassButton;

struct PermissionStepDescriptor {
    QString title;
    QString subtitle;
    PermissionState state = PermissionState::notDetermined;
    PermissionSettingsDestination destination = PermissionSettingsDestination::screenRecording;
};

// The two cards the welcome screen shows for a snapshot, in order (camera and microphone
// have none).
std::vector<PermissionStepDescriptor> permissionSteps(const PermissionSnapshot& permissions);

class PermissionCard : public QWidget {
    Q_OBJECT
public:
    PermissionCard(const PermissionStepDescriptor& step, std::function<void()> authorize,
                   QWidget* parent = nullptr);

    void setState(PermissionState state);
    // The "Authorize" button (hidden while authorized).
    GlassButton* authorizeButton() const { return m_authorize; }
    // The visible trailing control's text: "Authorize" or "Authorized".
    QString trailingText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GlassButton* m_authorize;
    QWidget* m_badge;
};

} // namespace frambolt
