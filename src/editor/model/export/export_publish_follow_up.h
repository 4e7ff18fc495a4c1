#pragma once

// What follows a finished video export on the publish side: the publish panel refreshes its
// automatic cover and cover ingredients for the attached file, then an automatic share link
// is asked for. Until the publish panel exists, the one implementation answers that sharing
// is not configured, and the export job tells of the file itself.
//
// Thread contract: main thread only; a completion runs once, on the main thread, possibly
// before the call returns.

#include "editor/model/export/export_share_history.h"
#include "cloud/cloud_project_setup_hint.h"
#include "project/project_publish_state.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace frambolt {

class ExportPublishFollowUp {
public:
    // The share made, or none with the status the publish panel shows instead.
    struct ShareOutcome {
        std::optional<ZelProjectPublishFramboltShare> share;
        FramboltShareStatus status;
    };
    using ShareCompletion = std::function<void(const ShareOutcome& outcome)>;

    virtual ~ExportPublishFollowUp() = default;
    // The automatic cover and cover ingredients made again for the attached video.
    virtual void refreshAutomaticCover(const QUrl& attachedVideo) = 0;
    // Uploads the exported video for an automatic share link.
    virtual void submitAutomaticShare(const QUrl& video, ShareCompletion completion) = 0;
};

// Why no share link is made where this copy of Frambolt has no backend functions, and what
// the user does about it.
inline const QString kFramboltSharingNotConfigured =
    QStringLiteral("Exported locally. Frambolt sharing is not configured for this build. ") +
    cloudProjectSetupHint();

// No publish panel and no share service: no cover, and every share answers "not configured".
class UnconfiguredExportPublishFollowUp : public ExportPublishFollowUp {
public:
    void refreshAutomaticCover(const QUrl&) override {}
    void submitAutomaticShare(const QUrl&, ShareCompletion completion) override
    {
        ShareOutcome outcome;
        outcome.status.message = kFramboltSharingNotConfigured;
        outcome.status.messageIsError = false; // the export itself succeeded
        completion(outcome);
    }
};

} // namespace frambolt
