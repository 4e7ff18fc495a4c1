#pragma once

// Turns an HTML document into an image with headless Chromium: runs Node.js with the shipped
// renderer script, which drives Debian's Chromium through the pinned browser driver, hands
// it one JSON request and reads back a PNG. The document is treated as untrusted: the
// child gets a minimal environment (PATH, HOME and the driver's candidate paths), and the
// script turns scripts off and aborts every request but the document and data: URLs.
//
// Once the service learns that a piece is missing (no Node.js, no script, the driver
// missing) it stays unavailable and later calls start nothing. A timed-out or failing run is
// logged and may be retried by the next call. No error leaves `renderSnapshot`.
//
// Thread contract: any thread; the availability is guarded by m_mutex; a call blocks its
// thread while the child runs (at most the timeout, at least 1 s, plus reading the pipes).

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>
#include <variant>

namespace frambolt {

struct ChromiumHTMLRendererLocations {
    // Node.js: the first executable file of these, else "node" on the search path.
    QStringList nodeCandidates{QStringLiteral("/usr/local/bin/node"),
                               QStringLiteral("/usr/bin/node")};
    QStringList scriptCandidates;          // the first existing file is the renderer script
    QStringList playwrightEntryCandidates; // handed to the script; it loads the first present
    // The browser the shipped script launches; empty: not looked for (a script that drives no
    // browser).
    QString chromium = QStringLiteral("/usr/bin/chromium");
};

// Where an installation (resource folders) and, for a developer build, the checkout it was
// built from keep the renderer script and the pinned browser driver.
ChromiumHTMLRendererLocations
chromiumHTMLRendererLocations(const QStringList& resourceRoots,
                              const std::optional<QString>& developerSourceTree);

class ChromiumHTMLRendererService {
public:
    struct Available {
        QString nodePath;
        QString scriptPath;
    };
    struct Unavailable {
        QString reason;
        // A helper program that is not installed: its name and its Debian package.
        QString missingProgram = {};
        QString missingPackage = {};
    };
    struct Unknown {};
    using Availability = std::variant<Unknown, Available, Unavailable>;

    using LogSink = std::function<void(const QString& message)>;

    // `log` receives the failure lines; unset: the render logging category.
    explicit ChromiumHTMLRendererService(ChromiumHTMLRendererLocations locations, LogSink log = {});

    // The snapshot of `html` laid out at `size` points (rounded, at least 1 × 1) at pixel
    // density `scale` (1…4); none when the renderer is unavailable, fails or times out.
    std::optional<QImage> renderSnapshot(const QString& html, const QSizeF& size, double scale,
                                         double timeoutSeconds);

    Availability availability() const;
    // Where Node.js or Chromium is not installed, what an HTML box's user is told: that the box
    // draws as plain text and how to install the program; none otherwise. Looks the pieces up
    // on the first call.
    std::optional<QString> missingHelperNotice();
    // Why renders give no picture, for a user: the missing helper's notice, the reason the
    // renderer is unavailable, or the last failed run's error; empty when nothing failed.
    QString failureReason();

private:
    std::optional<Available> resolvedRenderer();
    // "<program> is not installed. <how to install it>" where a helper program is missing.
    std::optional<QString> missingHelper();
    void markUnavailableIfMissingDependency(const QString& errorText);
    void log(const QString& message) const;

    ChromiumHTMLRendererLocations m_locations;
    LogSink m_log;
    mutable std::mutex m_mutex;
    Availability m_availability; // guarded by m_mutex
    QString m_lastFailure;       // guarded by m_mutex
};

} // namespace frambolt
