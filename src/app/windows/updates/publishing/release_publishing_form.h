#pragma once

// The updates window's administrator section: a release form pre-filled from the checkout
// (version, build, headline, notes, the newest packaged archive and its Debian package),
// the signing key's state, and "Upload and Publish". The form validates nothing itself;
// the publishing command's checks come back in its status banner. The template is computed
// off the GUI thread (it lists folders and runs git).
//
// Thread contract: main thread only. The commands outlive the form.

#include "app/flows/updates/publishing/release_publishing.h"
#include "app/flows/updates/publishing/release_workspace.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace frambolt {

struct ReleasePublishingFormCommands {
    // Blocking: runs on a worker thread.
    std::function<ReleasePublishingTemplate(std::optional<QString> preferredAsset)> suggest;
    // The asset picker: a .tar.gz or an installed Frambolt folder; none when cancelled.
    std::function<std::optional<QString>()> chooseAsset;
    // A PEM file to import as the signing key; none when cancelled.
    std::function<std::optional<QString>()> chooseSigningKeyFile;
    std::function<bool()> isInstallingUpdate;
};

class ReleasePublishingForm : public QWidget {
    Q_OBJECT
public:
    ReleasePublishingForm(ReleasePublishing& publishing, ReleasePublishingFormCommands commands,
                          QWidget* parent = nullptr);

    // Fills the form from a fresh template (replacing what was typed) once it is computed.
    void seedDraft(std::optional<QString> preferredAsset = std::nullopt);
    void publish();
    void resetDraft();
    void chooseAsset();
    void importSigningKey();
    void regenerateFeed();

    bool isSeeding() const { return m_seeding; }
    QString statusMessage() const { return m_statusMessage; }
    bool statusIsError() const { return m_statusIsError; }

signals:
    void seeded();
    void published();

private:
    // The card's sections below its header: the version, build, headline and changelog; the
    // release assets and the signing key; the publish, reset and regenerate buttons.
    void addDraftFields(QVBoxLayout* column);
    void addAssetRows(QVBoxLayout* column);
    void addActions(QVBoxLayout* column);
    void applyTemplate(const ReleasePublishingTemplate& draft);
    void updateState();
    void setStatus(QString message, bool isError);

    ReleasePublishing& m_publishing;
    ReleasePublishingFormCommands m_commands;
    QLineEdit* m_version = nullptr;
    QLineEdit* m_build = nullptr;
    QLineEdit* m_headline = nullptr;
    QPlainTextEdit* m_changelog = nullptr;
    QPushButton* m_assetButton = nullptr;
    QLabel* m_assetRow = nullptr;
    QLabel* m_packageRow = nullptr;
    QLabel* m_keyState = nullptr;
    QPushButton* m_keyButton = nullptr;
    QPushButton* m_publishButton = nullptr;
    QPushButton* m_resetButton = nullptr;
    QPushButton* m_regenerateButton = nullptr;
    QLabel* m_status = nullptr;
    std::optional<QString> m_assetPath;
    std::optional<QString> m_packagePath;
    QString m_statusMessage;
    bool m_statusIsError = false;
    bool m_feedNeedsRegeneration = false;
    bool m_seeding = false;
    int m_seedGeneration = 0;
};

} // namespace frambolt
