#pragma once

// The first screen a new user meets: a small glowing device whose screen asks for the two
// permissions capture needs, one card each with its live state, and offers "Refresh
// Permissions", "Reset Permissions" and "Done". It does no permission work itself: it reads
// the permissions flow's permissions and calls its operations; results arrive as the flow's
// permissions, log lines and alerts.
//
// Thread contract: main thread only.

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class PermissionsFlow;
class GlassButton;
class PermissionCard;
class PermissionWelcomeArtworkBackdrop;
class PermissionWelcomeAtmosphereOverlay;
class PermissionWelcomeArtifacts;
class StaggerRevealModifier;

class PermissionWelcomeDialog : public QWidget {
    Q_OBJECT
public:
    // `onClose(true)` runs when the user presses "Done" (or Return). The screen shows the
    // shipped welcome artworks unless `artworks` gives others (none: the drawn gradient).
    PermissionWelcomeDialog(PermissionsFlow& permissions, std::function<void(bool)> onClose,
                            QWidget* parent = nullptr,
                            std::optional<std::vector<QImage>> artworks = std::nullopt);

    const std::vector<PermissionCard*>& cards() const { return m_cards; }
    GlassButton* doneButton() const { return m_done; }
    GlassButton* refreshButton() const { return m_refresh; }
    GlassButton* resetButton() const { return m_reset; }
    const std::vector<StaggerRevealModifier*>& reveals() const { return m_reveals; }
    // The animated layers' widgets (their clocks run only while shown).
    std::vector<QWidget*> animatedLayers() const;
    // Seconds on the onboarding clock where the artwork cycle starts (the last appearance).
    double cycleOrigin() const { return m_cycleOrigin; }

    // The size of the device's screen area.
    static constexpr QSize screenSize() { return {888, 668}; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildContent(QWidget* screen);
    void renderCards();
    void done();

    PermissionsFlow& m_permissions;
    std::function<void(bool)> m_onClose;
    double m_cycleOrigin = 0;
    PermissionWelcomeArtworkBackdrop* m_backdrop = nullptr;
    PermissionWelcomeAtmosphereOverlay* m_atmosphere = nullptr;
    PermissionWelcomeArtifacts* m_artifacts = nullptr;
    std::vector<PermissionCard*> m_cards;
    std::vector<StaggerRevealModifier*> m_reveals;
    GlassButton* m_refresh = nullptr;
    GlassButton* m_reset = nullptr;
    GlassButton* m_done = nullptr;
};

} // namespace frambolt
