#pragma once

// Turns an exported video into an expiring public share link: a share copy under the size
// limit (made by the preparer its owner hands in, since encoding is not this module's work),
// uploaded to the cloud storage at "frambolt-shares/<uid>/<share ID>/video.mp4", then the
// backend function "framboltCreateShare" registers the share with the user's ID token as
// bearer credential. Three status texts tell the caller how far it got. The copy is deleted
// when the share ends, and an uploaded copy is deleted again (best effort) when a later step
// fails. Without a configured cloud project, or for a demo project without a storage
// emulator, the share fails with `notConfigured` before anything is encoded or sent.
//
// Thread contract: main thread only (the thread of the HttpClient). Status texts and the
// completion run on that thread; the completion runs exactly once unless the HttpClient is
// destroyed first. The service keeps no state between calls, so shares may overlap.

#include "cloud/account_model.h"
#include "cloud/firebase_configuration.h"
#include "cloud/http_client.h"
#include "cloud/share/share_reply.h"
#include "cloud/upload_retry.h"
#include "project/share/share_video.h"

#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace frambolt {

// The web domain of share links, named in the third status text.
inline const QString kFramboltShareWebDomain = QStringLiteral("frambolt.app");

// A random UUID, lower-case, without hyphens: 32 hexadecimal digits.
QString makeShareIdentifier();
// "frambolt-shares/<uid>/<share ID>/video.mp4"
QString shareStoragePath(const QString& uid, const QString& shareID);

class FramboltShareService {
public:
    using StatusUpdate = std::function<void(const QString& status)>;
    using Completion =
        std::function<void(std::expected<FramboltShareResult, FramboltShareServiceError>)>;

    FramboltShareService(HttpClient& http, ShareVideoPreparer preparer,
                         UploadRetryPolicy uploadRetry = {});

    // `configuration` is the loaded cloud configuration (absent in the local default mode);
    // `environment` names the storage emulator host.
    void createShare(const QString& sourcePath, const QString& title,
                     const FramboltAuthenticatedUser& user, const QString& idToken,
                     const std::optional<FramboltFirebaseConfiguration>& configuration,
                     const CloudEnvironment& environment, StatusUpdate statusUpdate,
                     Completion done);

    static QString optimizingStatus();
    static QString uploadingStatus();
    static QString creatingLinkStatus();

private:
    HttpClient& m_http;
    ShareVideoPreparer m_preparer;
    UploadRetryPolicy m_uploadRetry;
};

} // namespace frambolt
