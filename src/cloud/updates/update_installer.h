#pragma once

// Downloads, checks and stages one update, then hands it to the update helper of the running
// installation. The download runs in the network stack and the checking and unpacking on a
// worker thread; nothing downloaded is run or unpacked before its checks pass.
//
// Thread contract: main thread; `done` runs on the main thread.

#include "cloud/app_version.h"
#include "cloud/http_client.h"
#include "cloud/updates/release_signature.h"
#include "cloud/updates/update_service_error.h"

#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <vector>

namespace frambolt {

class UpdateInstaller : public QObject {
    Q_OBJECT
public:
    // The unpacked, verified tree, ready for the helper.
    using StageResult = std::expected<QString, UpdateServiceError>;

    UpdateInstaller(HttpClient& http, std::vector<ReleasePublicKey> trustedKeys,
                    QObject* parent = nullptr);

    bool isBusy() const { return m_busy; }

    // Downloads the release's archive (HTTPS only) and, when its size, checksum and signature
    // match, unpacks it into a private staging folder beside `target` and checks its VERSION.
    // Any failure removes the staging folder. Ignored (false) while a staging is under way.
    bool stage(const FramboltAppRelease& release, const QString& target,
               std::function<void(StageResult)> done);

private:
    HttpClient& m_http;
    std::vector<ReleasePublicKey> m_trustedKeys;
    bool m_busy = false;
};

// Checks, stages and unpacks a downloaded archive; blocking, for a worker thread.
UpdateInstaller::StageResult stageDownloadedArchive(const FramboltAppRelease& release,
                                                    const QByteArray& archive,
                                                    const QString& target,
                                                    const std::vector<ReleasePublicKey>& keys);

} // namespace frambolt
