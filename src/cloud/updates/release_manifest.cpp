/*
 * Converts between the manifest's JSON text and release values, and reduces a decoded manifest to
 * the list a user is offered. Decoding parses with a depth limit, then reads each member through a
 * small reader that throws on the first bad one; the public function catches that and returns the
 * place as text, so a caller gets a whole manifest or none. Encoding writes the same member names,
 * so a new field has to be added on both sides. The selection functions work on copies and leave
 * the manifest as it was.
 */
#include "cloud/updates/release_manifest.h"
#include "core/json.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace frambolt {

namespace {

using nlohmann::json;

// Thrown inside this file to leave nested reading at once; `where` is a place such as
// "releases[2].version".
struct Invalid {
    QString where;
};

// The pattern runs first because Qt::ISODate alone would also take a date without a time, or one
// with a fraction. An offset is converted: "2025-03-01T12:15:30+02:00" gives 10:15:30 UTC.
std::optional<QDateTime> parseInternetDate(const std::string& text)
{
    // Whole seconds and a UTC "Z" or a numeric offset; no fraction.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    const QString value = QString::fromStdString(text);
    if (!form.match(value).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(value, Qt::ISODate);
    // The pattern checks digits only; "2025-02-30T10:00:00Z" matches it and is refused here as no
    // real day.
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

// The "Z" is literal text in the format, so without toUTC() a local time would be labelled as UTC.
// Milliseconds are dropped, which keeps the result readable by parseInternetDate.
QString dateText(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

// Typed access to the members of one JSON object. A missing member and one of the wrong type throw
// the same Invalid, naming the object's place and the key. The reader keeps a reference, so the
// JSON object must outlive it.
class ReleaseReader {
public:
    ReleaseReader(const json& object, QString where) : m_object(object), m_where(std::move(where))
    {
    }

    QString text(const char* key) const
    {
        const json* value = member(key);
        if (!value || !value->is_string())
            throw Invalid{m_where + QLatin1Char('.') + QLatin1String(key)};
        return QString::fromStdString(value->get<std::string>());
    }
    // Only an absent or null member gives none. A present one goes through the strict reader, so a
    // "title" of 5 still rejects the manifest; the other optional readers work the same way.
    std::optional<QString> optionalText(const char* key) const
    {
        if (isAbsent(key))
            return std::nullopt;
        return text(key);
    }
    // Takes JSON integers only: 12 passes, while 12.0 and "12" throw.
    std::int64_t integer(const char* key) const
    {
        const json* value = member(key);
        if (!value || !value->is_number_integer())
            throw Invalid{m_where + QLatin1Char('.') + QLatin1String(key)};
        // The parser holds large positive numbers as unsigned. Without this test
        // 9223372036854775808, one above the largest int64, would turn negative in the conversion
        // below.
        if (value->is_number_unsigned() &&
            value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            throw Invalid{m_where + QLatin1Char('.') + QLatin1String(key)};
        return value->get<std::int64_t>();
    }
    std::optional<std::int64_t> optionalInteger(const char* key) const
    {
        if (isAbsent(key))
            return std::nullopt;
        return integer(key);
    }
    QUrl url(const char* key) const
    {
        const auto value = parseUrlAsWritten(text(key));
        // A text without a scheme, such as "files/app.tar.gz", is relative and cannot be
        // downloaded on its own.
        if (!value || value->isRelative())
            throw Invalid{m_where + QLatin1Char('.') + QLatin1String(key)};
        return *value;
    }
    std::optional<QUrl> optionalUrl(const char* key) const
    {
        if (isAbsent(key))
            return std::nullopt;
        return url(key);
    }
    QDateTime date(const char* key) const
    {
        const json* value = member(key);
        if (!value || !value->is_string())
            throw Invalid{m_where + QLatin1Char('.') + QLatin1String(key)};
        const auto parsed = parseInternetDate(value->get<std::string>());
        if (!parsed)
            throw Invalid{m_where + QLatin1Char('.') + QLatin1String(key)};
        return *parsed;
    }
    std::optional<QDateTime> optionalDate(const char* key) const
    {
        if (isAbsent(key))
            return std::nullopt;
        return date(key);
    }

private:
    // The pointer leads into the JSON object itself and holds only as long as that object is
    // unchanged.
    const json* member(const char* key) const
    {
        const auto found = m_object.find(key);
        return found == m_object.end() ? nullptr : &*found;
    }
    bool isAbsent(const char* key) const
    {
        const json* value = member(key);
        return !value || value->is_null();
    }

    const json& m_object;
    QString m_where;
};

// Reads one entry; the first bad member throws, so a half-filled release never leaves this
// function. Members read without "optional" are required.
FramboltAppRelease readRelease(const json& object, const QString& where)
{
    // Tested here so that an entry such as 5 is reported as "releases[0]" and not as a missing
    // "id" within it.
    if (!object.is_object())
        throw Invalid{where};
    const ReleaseReader read(object, where);
    FramboltAppRelease release;
    release.id = read.text("id");
    release.platform = read.text("platform");
    release.version = read.text("version");
    release.buildNumber = read.integer("buildNumber");
    release.title = read.optionalText("title");
    release.changelog = read.text("changelog");
    release.downloadURL = read.url("downloadURL");
    release.storagePath = read.optionalText("storagePath");
    release.assetFileName = read.optionalText("assetFileName");
    release.fileSizeBytes = read.optionalInteger("fileSizeBytes");
    release.diskImageDownloadURL = read.optionalUrl("diskImageDownloadURL");
    release.diskImageStoragePath = read.optionalText("diskImageStoragePath");
    release.diskImageFileName = read.optionalText("diskImageFileName");
    release.diskImageFileSizeBytes = read.optionalInteger("diskImageFileSizeBytes");
    release.publishedAt = read.optionalDate("publishedAt");
    release.publishedByName = read.optionalText("publishedByName");
    release.publishedByEmail = read.optionalText("publishedByEmail");
    release.arch = read.optionalText("arch");
    release.sha256 = read.optionalText("sha256");
    release.signature = read.optionalText("signature");
    return release;
}

// Leaves the key out for none instead of writing null; the decoder reads both as none.
void putText(json& object, const char* key, const std::optional<QString>& value)
{
    if (value)
        object[key] = value->toStdString();
}

} // namespace

// Members that are not asked for by name are ignored, so a feed may carry additional ones without
// being rejected.
std::expected<ReleaseManifest, QString> decodeReleaseManifest(const QByteArray& bytes)
{
    // Nesting is bounded so that a hostile feed cannot exhaust the stack.
    int depth = 0;
    bool tooDeep = false;
    // The root opens at level 0 and counts as depth 1, so 64 nested objects or arrays pass and the
    // 65th sets `tooDeep`. Returning false discards a value but does not end the parse; since the
    // flag stays set, everything after it is discarded too.
    const json::parser_callback_t limitDepth = [&](int level, json::parse_event_t event, json&) {
        if (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start)
            depth = std::max(depth, level + 1);
        tooDeep = tooDeep || depth > 64;
        return !tooDeep;
    };
    // The last argument turns parse exceptions off: a syntax error gives a discarded value, which
    // the next test catches along with roots such as [] or null.
    json root = json::parse(bytes.begin(), bytes.end(), limitDepth, false);
    if (tooDeep || root.is_discarded() || !root.is_object())
        return std::unexpected(QStringLiteral("not a JSON object"));
    try {
        const ReleaseReader read(root, QStringLiteral("manifest"));
        // Format and version are checked before the rest, so a feed of another layout is reported
        // as such and not by some member it happens to lack.
        if (read.text("format") != QLatin1String("frambolt-release-feed"))
            throw Invalid{QStringLiteral("manifest.format")};
        if (read.integer("formatVersion") != 1)
            throw Invalid{QStringLiteral("manifest.formatVersion")};
        ReleaseManifest manifest;
        manifest.generatedAt = read.date("generatedAt");
        const auto releases = root.find("releases");
        if (releases == root.end() || !releases->is_array())
            throw Invalid{QStringLiteral("manifest.releases")};
        // Releases of all platforms are read here, so one malformed entry rejects the manifest
        // even if it belongs to another platform.
        for (std::size_t index = 0; index < releases->size(); ++index)
            manifest.releases.push_back(
                readRelease((*releases)[index], QStringLiteral("releases[%1]").arg(index)));
        return manifest;
    } catch (const Invalid& invalid) {
        return std::unexpected(QStringLiteral("invalid %1").arg(invalid.where));
    } catch (const json::exception& error) {
        return std::unexpected(QString::fromUtf8(error.what()));
    }
}

// The keys and forms must stay those that readRelease accepts: dates go through dateText, and URLs
// are written fully encoded.
QByteArray encodeReleaseManifest(const ReleaseManifest& manifest)
{
    // nlohmann::json keeps object members sorted by name.
    json releases = json::array();
    for (const FramboltAppRelease& release : manifest.releases) {
        json object = json::object();
        object["id"] = release.id.toStdString();
        object["platform"] = release.platform.toStdString();
        object["version"] = release.version.toStdString();
        object["buildNumber"] = release.buildNumber;
        putText(object, "title", release.title);
        object["changelog"] = release.changelog.toStdString();
        object["downloadURL"] = release.downloadURL.toString(QUrl::FullyEncoded).toStdString();
        putText(object, "storagePath", release.storagePath);
        putText(object, "assetFileName", release.assetFileName);
        if (release.fileSizeBytes)
            object["fileSizeBytes"] = *release.fileSizeBytes;
        if (release.diskImageDownloadURL)
            object["diskImageDownloadURL"] =
                release.diskImageDownloadURL->toString(QUrl::FullyEncoded).toStdString();
        putText(object, "diskImageStoragePath", release.diskImageStoragePath);
        putText(object, "diskImageFileName", release.diskImageFileName);
        if (release.diskImageFileSizeBytes)
            object["diskImageFileSizeBytes"] = *release.diskImageFileSizeBytes;
        if (release.publishedAt)
            object["publishedAt"] = dateText(*release.publishedAt).toStdString();
        putText(object, "publishedByName", release.publishedByName);
        putText(object, "publishedByEmail", release.publishedByEmail);
        putText(object, "arch", release.arch);
        putText(object, "sha256", release.sha256);
        putText(object, "signature", release.signature);
        releases.push_back(std::move(object));
    }
    json root = json::object();
    root["format"] = "frambolt-release-feed";
    root["formatVersion"] = 1;
    root["generatedAt"] = dateText(manifest.generatedAt).toStdString();
    root["releases"] = std::move(releases);
    return QByteArray::fromStdString(root.dump(2));
}

// Keeps the listed order, on which the tie rule of collapsedReleasesByVersion depends.
std::vector<FramboltAppRelease> platformReleases(const ReleaseManifest& manifest)
{
    std::vector<FramboltAppRelease> kept;
    for (const FramboltAppRelease& release : manifest.releases)
        if (release.platform == QLatin1String(releasePlatformName))
            kept.push_back(release);
    return kept;
}

// Makes one pass that holds the best release seen for each version, then sorts and cuts. With
// 1.2.0 build 7, 1.1.0 build 5 and 1.2.0 build 9, the third replaces the first in slot 0 if it
// ranks higher, and two releases remain.
std::vector<FramboltAppRelease>
collapsedReleasesByVersion(const std::vector<FramboltAppRelease>& releases, qsizetype limit)
{
    std::vector<FramboltAppRelease> held;
    std::map<QString, std::size_t> indexOfVersion;
    for (const FramboltAppRelease& release : releases) {
        // held.size() is the slot the push_back below will fill. For a known version try_emplace
        // changes nothing and returns the slot already noted. Indices are stored because growth of
        // the vector would invalidate pointers.
        const auto [found, isNew] = indexOfVersion.try_emplace(release.version, held.size());
        if (isNew) {
            held.push_back(release);
            continue;
        }
        FramboltAppRelease& current = held[found->second];
        // The strict comparison leaves the earlier release in place on equal rank.
        if (FramboltAppVersion::releaseRank(release.version, release.buildNumber) >
            FramboltAppVersion::releaseRank(current.version, current.buildNumber))
            current = release;
    }
    std::stable_sort(held.begin(), held.end(), releaseSort);
    // The cut follows the sort, so the releases dropped are the last in release order. A limit of
    // 0 or below gives an empty list.
    if (limit < qsizetype(held.size()))
        held.resize(std::size_t(std::max<qsizetype>(limit, 0)));
    return held;
}

} // namespace frambolt
