/*
 * Keeps usage reports in memory and mirrors the list to a JSON file, so that they can be loaded
 * again at the next start. The constructor loads the file through the decoder, and each change
 * rewrites the whole list on a single background thread. The list itself is changed on the main
 * thread, and the writer gets its own encoded copy.
 */
#include "cloud/ai_usage_pending_reports.h"

#include "core/atomic_file.h"
#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

#include <QRegularExpression>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace frambolt {

namespace {

// One path segment: a user ID names the usage document.
bool isUserID(const QString& id)
{
    // The ID becomes part of a document path, where a slash would add a segment and point to
    // another place.
    return !id.isEmpty() && id.size() <= 128 && !id.contains(QLatin1Char('/')) &&
           id != QLatin1String(".") && id != QLatin1String("..");
}

// A bucket key is one field name of "aiTokens".
bool isBucketKey(const QString& key)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,63}$"));
    return pattern.match(key).hasMatch();
}

std::optional<QString> textMember(const nlohmann::json& object, const char* name)
{
    auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

std::vector<AIUsageReport> decodePendingUsageReports(const QByteArray& bytes)
{
    // With exceptions turned off, broken JSON yields a discarded value, which is not an object and
    // so ends as an empty list.
    const nlohmann::json document =
        nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!document.is_object())
        return {};
    auto list = document.find("reports");
    if (list == document.end() || !list->is_array())
        return {};
    std::vector<AIUsageReport> reports;
    for (const auto& item : *list) {
        if (!item.is_object())
            continue;
        const auto requestID = textMember(item, "requestID");
        const auto userID = textMember(item, "userID");
        const auto bucket = textMember(item, "bucket");
        auto tokens = item.find("tokenCount");
        // A faulty entry is skipped alone, and the others still load. A count written as 12.0 is a
        // floating-point number in JSON and is not accepted.
        if (!requestID || !AIUsageReport::isValidRequestID(*requestID) || !userID ||
            !isUserID(*userID) || !bucket || !isBucketKey(*bucket) || tokens == item.end() ||
            !tokens->is_number_integer())
            continue;
        // The parser holds non-negative integers as unsigned. Limiting them before the cast turns
        // 18446744073709551615 into the largest signed value instead of -1.
        const std::int64_t count = tokens->is_number_unsigned()
                                       ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                             tokens->get<std::uint64_t>(), INT64_MAX))
                                       : tokens->get<std::int64_t>();
        if (count <= 0)
            continue;
        // A request ID is kept once, and its first entry wins.
        const bool duplicate = std::any_of(reports.begin(), reports.end(), [&](const auto& r) {
            return r.requestID == *requestID;
        });
        if (!duplicate)
            reports.push_back({*requestID, *userID, *bucket, count});
    }
    // Cuts from the front, where add leaves the oldest reports: two entries over capacity lose the
    // first two. Duplicates are already gone, so they take up no room.
    if (reports.size() > AIUsagePendingReports::capacity)
        reports.erase(reports.begin(),
                      reports.end() - static_cast<std::ptrdiff_t>(AIUsagePendingReports::capacity));
    return reports;
}

QByteArray encodePendingUsageReports(const std::vector<AIUsageReport>& reports)
{
    nlohmann::json list = nlohmann::json::array();
    for (const AIUsageReport& report : reports)
        list.push_back({{"requestID", report.requestID.toStdString()},
                        {"userID", report.userID.toStdString()},
                        {"bucket", report.bucket.toStdString()},
                        {"tokenCount", report.tokenCount}});
    // The decoder looks only at "reports" and does not check the version.
    const nlohmann::json document{{"version", 1}, {"reports", list}};
    return QByteArray::fromStdString(document.dump(2));
}

AIUsagePendingReports::AIUsagePendingReports(QString filePath)
    : m_filePath(std::move(filePath)), m_writer(std::make_unique<QThreadPool>())
{
    // One writer thread: writes run in the order they were asked for.
    m_writer->setMaxThreadCount(1);
    // An empty path means memory only: nothing is loaded here, and save does nothing.
    if (m_filePath.isEmpty())
        return;
    if (auto bytes = readWholeFile(m_filePath))
        m_reports = decodePendingUsageReports(*bytes);
}

AIUsagePendingReports::~AIUsagePendingReports()
{
    // Lets the queued writes finish, so the last change reaches the disk step before the object
    // goes away.
    waitForWrites();
}

void AIUsagePendingReports::waitForWrites()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_writer->waitForDone();
}

std::optional<AIUsageReport> AIUsagePendingReports::add(AIUsageReport report)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::optional<AIUsageReport> dropped;
    // Makes room before adding, so the list does not grow past capacity. The oldest report is
    // handed back because it is gone from the list and, after the write, from the file.
    if (m_reports.size() >= capacity) {
        dropped = m_reports.front();
        m_reports.erase(m_reports.begin());
    }
    // The report is not checked here. It must already meet the decoder's rules, since an entry
    // that breaks them is skipped at the next load.
    m_reports.push_back(std::move(report));
    save();
    return dropped;
}

void AIUsagePendingReports::remove(const QString& requestID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto removed = std::erase_if(
        m_reports, [&](const AIUsageReport& report) { return report.requestID == requestID; });
    // An unknown ID changes nothing and causes no write.
    if (removed > 0)
        save();
}

void AIUsagePendingReports::save()
{
    if (m_filePath.isEmpty())
        return;
    // The list is encoded here, on the calling thread, and captured by value, so the writer never
    // touches m_reports while it changes. Each write holds the complete list, so the last one
    // queued carries the latest state.
    startOnPool(*m_writer, [path = m_filePath, bytes = encodePendingUsageReports(m_reports)] {
        // A failed write keeps the previous file; the reports stay in memory and the next
        // change writes them again.
        (void)writeFileAtomically(path, bytes);
    });
}

} // namespace frambolt
