/*
 * Renders HTML to a picture by running a Node.js script in a child process, one process per
 * snapshot, with a JSON request on its standard input and a JSON reply holding a base64 PNG on its
 * standard output. The first call that needs the renderer looks for the programs and the script,
 * and the outcome is kept as the availability that later calls reuse. Availability and the last
 * failure text are shared between threads under `m_mutex`, which is released while files are
 * searched and while the process runs. A missing Playwright package shows only in a run's output,
 * so a failed run can still turn an available renderer into an unavailable one.
 */
#include "render/text/chromium_html_renderer_service.h"

#include "core/helper_programs.h"
#include "core/process_runner.h"
#include "render/render_log.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace frambolt {

namespace {

// Must be written in lower case, because the error text is lowered before the search; a phrase
// with a capital letter would never be found.
const char* const kMissingDependencyPhrases[] = {
    "cannot find package 'playwright'",      "cannot find package \"playwright\"",
    "cannot find package 'playwright-core'", "err_module_not_found",
    "playwright package not installed",
};

// The file test matters as well as the permission: directories usually carry the execute bit too
// and would otherwise pass.
QString executableFile(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

QString firstExistingFile(const QStringList& candidates)
{
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile())
            return QFileInfo(path).absoluteFilePath();
    return {};
}

// Limits the value before the cast, since converting a double outside the range of int is
// undefined. 640.5 gives 641, 0.3 rounds to 0 and is raised to 1, and NaN or infinity gives 1.
int roundedSide(double value)
{
    const double rounded = std::isfinite(value) ? std::round(value) : 1;
    return static_cast<int>(std::clamp(rounded, 1.0, 100000.0));
}

} // namespace

// Only builds paths, without checking that they exist. Earlier roots take precedence for the
// script, as the first existing file is used, and the developer tree's Playwright entry comes
// last. A root "/opt/app" yields "/opt/app/scripts/render_html_snapshot.mjs".
ChromiumHTMLRendererLocations
chromiumHTMLRendererLocations(const QStringList& resourceRoots,
                              const std::optional<QString>& developerSourceTree)
{
    ChromiumHTMLRendererLocations locations;
    const QString entry = QStringLiteral("node_modules/playwright-core/index.mjs");
    for (const QString& root : resourceRoots) {
        const QDir scripts(QDir(root).filePath(QStringLiteral("scripts")));
        locations.scriptCandidates.append(
            scripts.filePath(QStringLiteral("render_html_snapshot.mjs")));
        locations.playwrightEntryCandidates.append(scripts.filePath(entry));
    }
    if (developerSourceTree)
        locations.playwrightEntryCandidates.append(
            QDir(*developerSourceTree).filePath(QStringLiteral(".cache/npm/") + entry));
    return locations;
}

ChromiumHTMLRendererService::ChromiumHTMLRendererService(ChromiumHTMLRendererLocations locations,
                                                         LogSink log)
    : m_locations(std::move(locations)), m_log(std::move(log))
{
}

// Returns a copy and starts no search, so before the first lookup it reports that nothing has been
// decided yet.
ChromiumHTMLRendererService::Availability ChromiumHTMLRendererService::availability() const
{
    std::lock_guard lock(m_mutex);
    return m_availability;
}

// Called without `m_mutex` held, so a sink may ask this object for its availability.
void ChromiumHTMLRendererService::log(const QString& message) const
{
    if (m_log)
        m_log(message);
    else
        qCWarning(lcRenderHTML).noquote() << message;
}

// Settles the availability once: a stored answer, good or bad, is returned at once, so a program
// installed later is not noticed through this path. The search runs without the lock, so two early
// callers may both search and each store a result.
std::optional<ChromiumHTMLRendererService::Available>
ChromiumHTMLRendererService::resolvedRenderer()
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto* available = std::get_if<Available>(&m_availability))
            return *available;
        if (std::holds_alternative<Unavailable>(m_availability))
            return std::nullopt;
    }
    // Configured candidates win over a `node` found on the PATH.
    QString node = executableFile(m_locations.nodeCandidates);
    if (node.isEmpty())
        node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        std::lock_guard lock(m_mutex);
        m_availability = Unavailable{QStringLiteral("Node.js executable not found"),
                                     QStringLiteral("Node.js"), QStringLiteral("nodejs")};
        return std::nullopt;
    }
    // An empty Chromium path skips this check; a path that is given must name an executable file.
    if (!m_locations.chromium.isEmpty() && executableFile({m_locations.chromium}).isEmpty()) {
        std::lock_guard lock(m_mutex);
        m_availability =
            Unavailable{QStringLiteral("Chromium not found at %1").arg(m_locations.chromium),
                        QStringLiteral("Chromium"), QStringLiteral("chromium")};
        return std::nullopt;
    }
    const QString script = firstExistingFile(m_locations.scriptCandidates);
    if (script.isEmpty()) {
        std::lock_guard lock(m_mutex);
        // Names no program or package, which makes `missingHelper` return nothing and leaves
        // `failureReason` to pass on this text.
        m_availability = Unavailable{QStringLiteral("Chromium renderer script not found")};
        return std::nullopt;
    }
    const Available available{node, script};
    std::lock_guard lock(m_mutex);
    m_availability = available;
    return available;
}

std::optional<QString> ChromiumHTMLRendererService::missingHelper()
{
    // Called for its effect on the availability; it takes the lock itself, so it has to come
    // before the lock below.
    resolvedRenderer();
    std::lock_guard lock(m_mutex);
    const auto* unavailable = std::get_if<Unavailable>(&m_availability);
    if (!unavailable || unavailable->missingPackage.isEmpty())
        return std::nullopt;
    return QStringLiteral("%1 is not installed. ").arg(unavailable->missingProgram) +
           installHelperAdvice(unavailable->missingPackage, QStringLiteral("start Frambolt again"));
}

std::optional<QString> ChromiumHTMLRendererService::missingHelperNotice()
{
    const std::optional<QString> missing = missingHelper();
    return missing ? std::optional(QStringLiteral("HTML boxes draw as plain text: ") + *missing)
                   : std::nullopt;
}

// Goes from the most useful answer to the least: advice on a program to install, then the reason
// the renderer is unavailable, then the last failure. A successful snapshot does not clear that
// last text, so it describes the latest failure, not necessarily the latest call.
QString ChromiumHTMLRendererService::failureReason()
{
    if (std::optional<QString> missing = missingHelper())
        return *missing;
    std::lock_guard lock(m_mutex);
    if (const auto* unavailable = std::get_if<Unavailable>(&m_availability))
        return unavailable->reason;
    return m_lastFailure;
}

// Once a phrase is found, `resolvedRenderer` returns nothing and no further processes are started.
// Takes the lock itself, so callers must not hold it.
void ChromiumHTMLRendererService::markUnavailableIfMissingDependency(const QString& errorText)
{
    const QString lowered = errorText.toLower();
    const bool missing =
        std::any_of(std::begin(kMissingDependencyPhrases), std::end(kMissingDependencyPhrases),
                    [&](const char* phrase) { return lowered.contains(QLatin1String(phrase)); });
    if (!missing)
        return;
    std::lock_guard lock(m_mutex);
    m_availability = Unavailable{QStringLiteral("Playwright dependency missing")};
}

// Blocks until the process ends or times out. Returns nothing on failure, with the cause left for
// `failureReason`.
std::optional<QImage> ChromiumHTMLRendererService::renderSnapshot(const QString& html,
                                                                  const QSizeF& size, double scale,
                                                                  double timeoutSeconds)
{
    nlohmann::ordered_json request;
    request["html"] = html.toStdString();
    request["width"] = roundedSide(size.width());
    request["height"] = roundedSide(size.height());
    // Keeps the scale between 1 and 4: 0.5 becomes 1 and 6 becomes 4.
    request["scale"] = std::isfinite(scale) ? std::clamp(scale, 1.0, 4.0) : 1.0;
    const std::string payload = request.dump();

    const auto renderer = resolvedRenderer();
    if (!renderer)
        return std::nullopt;

    ProcessRequest process;
    process.program = renderer->nodePath;
    process.arguments = {renderer->scriptPath};
    process.environment =
        ProcessRunner::minimalEnvironment({QStringLiteral("PATH"), QStringLiteral("HOME")});
    // Joined with a double colon, so a single colon inside a path does not split it; the script
    // has to split at the same separator.
    if (!m_locations.playwrightEntryCandidates.isEmpty())
        process.environment.insert(
            QStringLiteral("FRAMBOLT_PLAYWRIGHT_ENTRY_CANDIDATES"),
            m_locations.playwrightEntryCandidates.join(QStringLiteral("::")));
    process.standardInput = QByteArray::fromStdString(payload);
    // At least one second, also for a NaN or infinite timeout: 0.2 gives 1000 ms, 2.5 gives 2500
    // ms.
    const double seconds = std::isfinite(timeoutSeconds) ? std::max(timeoutSeconds, 1.0) : 1.0;
    process.timeout = std::chrono::milliseconds(static_cast<qint64>(seconds * 1000));

    const auto result = ProcessRunner::run(process);
    QString errorText;
    QString outputText;
    bool failed = false;
    if (!result) {
        // Returns before the dependency check and leaves the availability alone, so the next
        // snapshot tries to start Node.js again. Any other error of the runner is reported as a
        // timeout.
        if (result.error() == ProcessRunnerError::failedToStart) {
            std::lock_guard lock(m_mutex);
            m_lastFailure =
                QStringLiteral("Node.js could not be started at %1").arg(renderer->nodePath);
            return std::nullopt;
        }
        errorText = QStringLiteral("Chromium HTML renderer timed out");
        failed = true;
    } else if (result->crashed || result->exitCode != 0) {
        errorText = QString::fromUtf8(result->standardError);
        outputText = QString::fromUtf8(result->standardOutput);
        failed = true;
    }
    // Standard error comes before standard output in the message. When both are empty, the stored
    // text says "no picture" and nothing is logged.
    if (failed) {
        QStringList parts;
        for (const QString& part : {errorText, outputText})
            if (!part.isEmpty())
                parts.append(part);
        const QString message = parts.join(QLatin1Char('\n'));
        {
            std::lock_guard lock(m_mutex);
            m_lastFailure = QStringLiteral("Chromium HTML renderer failed: %1")
                                .arg(message.isEmpty() ? QStringLiteral("no picture") : message);
        }
        markUnavailableIfMissingDependency(message);
        if (!message.isEmpty())
            log(QStringLiteral("Chromium HTML renderer failed: %1").arg(message));
        return std::nullopt;
    }

    // The last argument turns exceptions off, so empty or malformed output gives a discarded value
    // to test for.
    const auto reply = nlohmann::json::parse(result->standardOutput.begin(),
                                             result->standardOutput.end(), nullptr, false);
    if (reply.is_discarded()) {
        std::lock_guard lock(m_mutex);
        m_lastFailure = QStringLiteral("the Chromium HTML renderer replied without a picture");
        return std::nullopt;
    }
    if (reply.is_object()) {
        const auto ok = reply.find("ok");
        const auto png = reply.find("pngBase64");
        // The types are checked before the values are read, because `get` throws on a mismatch. A
        // reply such as {"ok": false} falls through to the common failure below.
        if (ok != reply.end() && ok->is_boolean() && ok->get<bool>() && png != reply.end() &&
            png->is_string()) {
            // Strict decoding rejects the whole text at an invalid character; the default mode
            // would skip it and hand on damaged data.
            const auto decoded =
                QByteArray::fromBase64Encoding(QByteArray::fromStdString(png->get<std::string>()),
                                               QByteArray::AbortOnBase64DecodingErrors);
            if (decoded) {
                QImage image = QImage::fromData(*decoded, "PNG");
                if (!image.isNull())
                    return image;
            }
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_lastFailure = QStringLiteral("the Chromium HTML renderer replied without a picture");
    }
    // A script can exit with code 0 and still report a missing package on standard error, so that
    // text is searched here too.
    markUnavailableIfMissingDependency(QString::fromUtf8(result->standardError));
    return std::nullopt;
}

} // namespace frambolt
