/*
 * Checks what is typed for a release and converts releases to and from the typed values of a
 * stored document. On the way out, releaseDocumentFields writes one fixed set of keys; on the way
 * back, releaseFromDocument reads them through small helpers that accept several stored forms and
 * treat blank text as missing. Only a wrong platform, a missing version or an unusable download
 * address rejects a document; other bad fields become defaults. The functions share no state
 * beyond constant patterns.
 */
#include "cloud/release/release_document.h"

#include "cloud/updates/release_manifest.h"

#include <QRegularExpression>

#include <cmath>

namespace frambolt {

namespace {

using Kind = UpdateServiceError::Kind;

// The pointer refers into the given fields, so it is good only while they live unchanged. Null
// covers both a missing key and fields that are no object.
const docvalue::Value* documentMember(const docvalue::Fields& fields, const char* key)
{
    if (!fields.is_object())
        return nullptr;
    const auto found = fields.find(key);
    return found == fields.end() ? nullptr : &*found;
}

std::optional<QString> trimmedText(const docvalue::Fields& fields, const char* key)
{
    const docvalue::Value* value = documentMember(fields, key);
    if (!value)
        return std::nullopt;
    const auto text = docvalue::asText(*value);
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// An integer field as the database or an older writer may hold it: an integer, a double
// (its fraction dropped) or decimal text.
std::optional<std::int64_t> integerOf(const docvalue::Fields& fields, const char* key)
{
    const docvalue::Value* value = documentMember(fields, key);
    if (!value || !value->is_object())
        return std::nullopt;
    // The first form present decides: a malformed integerValue gives none and does not fall
    // through to the others. The integer may be held as text, "37", or as a number.
    if (const auto found = value->find("integerValue"); found != value->end()) {
        if (found->is_string())
            return parseDecimalInteger(QString::fromStdString(found->get<std::string>()));
        if (found->is_number_integer())
            return found->get<std::int64_t>();
        return std::nullopt;
    }
    if (const auto found = value->find("doubleValue"); found != value->end()) {
        if (!found->is_number())
            return std::nullopt;
        // Truncation goes toward zero: 37.9 gives 37 and -1.5 gives -1. The bounds lie just inside
        // the 64-bit range of about 9.22e18, because converting a double beyond it is undefined.
        const double number = std::trunc(found->get<double>());
        if (!std::isfinite(number) || number >= 9.2e18 || number <= -9.2e18)
            return std::nullopt;
        return std::int64_t(number);
    }
    if (const auto text = docvalue::asText(*value))
        return parseDecimalInteger(text->trimmed());
    return std::nullopt;
}

std::optional<QDateTime> dateOf(const docvalue::Fields& fields, const char* key)
{
    const docvalue::Value* value = documentMember(fields, key);
    if (!value)
        return std::nullopt;
    if (auto date = docvalue::asTimestamp(*value))
        return date->isValid() ? std::optional(date->toUTC()) : std::nullopt;
    if (const auto text = docvalue::asText(*value)) {
        // The pattern insists on a full time with a zone, since Qt's ISO parser also takes a bare
        // date or a time without a zone, which it reads as local time. "12:00:00+02:00" becomes
        // 10:00 UTC; fractions of a second are refused.
        static const QRegularExpression form(
            QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
        if (!form.match(*text).hasMatch())
            return std::nullopt;
        const QDateTime date = QDateTime::fromString(*text, Qt::ISODate);
        if (date.isValid())
            return date.toUTC();
    }
    return std::nullopt;
}

// A missing text is written as an explicit null, not left out, so that merging into a stored
// document replaces an earlier value.
docvalue::Value optionalText(const std::optional<QString>& text)
{
    return text ? docvalue::text(*text) : docvalue::null();
}

} // namespace

std::expected<QString, UpdateServiceError> normalizedReleaseVersion(const QString& typed)
{
    static const QRegularExpression form(QStringLiteral("^\\d+(?:\\.\\d+){1,2}$"));
    const QString version = typed.trimmed();
    // \d also matches digits of other scripts; only ASCII digits make a version.
    for (const QChar c : version)
        if (c.unicode() > 0x7f)
            return std::unexpected(UpdateServiceError{Kind::invalidVersion});
    if (!form.match(version).hasMatch())
        return std::unexpected(UpdateServiceError{Kind::invalidVersion});
    return version;
}

// Requiring at least 1 keeps typed builds apart from the 0 that releaseFromDocument gives a
// document without a readable build.
std::expected<std::int64_t, UpdateServiceError> parsedReleaseBuildNumber(const QString& typed)
{
    const auto value = parseDecimalInteger(typed.trimmed());
    if (!value || *value < 1)
        return std::unexpected(UpdateServiceError{Kind::invalidBuildNumber});
    return *value;
}

// The build is not part of the ID, so two builds of one version share a document. A run of
// separators becomes a single "-", so "1.2" and "1..2" give the same ID.
QString releaseDocumentID(const QString& version)
{
    static const QRegularExpression separators(QStringLiteral("[^a-zA-Z0-9]+"));
    QString id = version;
    id.replace(separators, QStringLiteral("-"));
    return QLatin1String(releasePlatformName) + QLatin1Char('-') + id;
}

std::optional<QString> releasePublisherName(const ReleasePublisherIdentity& publisher)
{
    if (publisher.displayName && !publisher.displayName->trimmed().isEmpty())
        return publisher.displayName->trimmed();
    // The address itself is never the name: it is stored beside it.
    if (publisher.email)
        return publisherNameOverride(*publisher.email);
    return std::nullopt;
}

// The publisher's name and address come from the given identity, not from the release, whose own
// publisher fields, ID and publication time are ignored.
docvalue::Fields releaseDocumentFields(const FramboltAppRelease& release,
                                       const ReleasePublisherIdentity& publisher)
{
    using namespace docvalue;
    Fields fields = Fields::object();
    fields["platform"] = text(QLatin1String(releasePlatformName));
    fields["version"] = text(release.version);
    fields["build"] = integer(release.buildNumber);
    // Derived here from the same version and build as the fields above, so the three agree in each
    // write; releaseFromDocument does not read it back.
    fields["releaseRank"] =
        integer(FramboltAppVersion::releaseRank(release.version, release.buildNumber));
    fields["title"] = optionalText(release.title);
    fields["changelog"] = text(release.changelog);
    // Full encoding matters for reading back: releaseFromDocument parses strictly and would refuse
    // an address with a raw space.
    fields["downloadURL"] = text(release.downloadURL.toString(QUrl::FullyEncoded));
    fields["storagePath"] = optionalText(release.storagePath);
    fields["assetFileName"] = optionalText(release.assetFileName);
    fields["fileSize"] = release.fileSizeBytes ? integer(*release.fileSizeBytes) : null();
    fields["diskImageDownloadURL"] =
        release.diskImageDownloadURL
            ? text(release.diskImageDownloadURL->toString(QUrl::FullyEncoded))
            : null();
    fields["diskImageStoragePath"] = optionalText(release.diskImageStoragePath);
    fields["diskImageFileName"] = optionalText(release.diskImageFileName);
    fields["diskImageFileSize"] =
        release.diskImageFileSizeBytes ? integer(*release.diskImageFileSizeBytes) : null();
    fields["arch"] = optionalText(release.arch);
    fields["sha256"] = optionalText(release.sha256);
    fields["signature"] = optionalText(release.signature);
    fields["publishedByUID"] = text(publisher.uid);
    fields["publishedByName"] = optionalText(releasePublisherName(publisher));
    fields["publishedByEmail"] = optionalText(publisher.email);
    return fields;
}

std::optional<FramboltAppRelease> releaseFromDocument(const docvalue::Fields& fields,
                                                      const QString& documentID)
{
    // A platform that is missing or not text lets the document pass; only a different text rejects
    // it. Case and outer spaces do not count.
    if (const docvalue::Value* platform = documentMember(fields, "platform")) {
        if (const auto text = docvalue::asText(*platform);
            text && text->trimmed().toLower() != QLatin1String(releasePlatformName))
            return std::nullopt;
    }
    const auto version = trimmedText(fields, "version");
    const auto download = trimmedText(fields, "downloadURL");
    if (!version || !download)
        return std::nullopt;
    const QUrl downloadURL(*download, QUrl::StrictMode);
    if (!downloadURL.isValid() || downloadURL.isRelative())
        return std::nullopt;

    FramboltAppRelease release;
    release.id = documentID;
    release.platform = QLatin1String(releasePlatformName);
    release.version = *version;
    release.buildNumber = integerOf(fields, "build").value_or(0);
    if (const docvalue::Value* changelog = documentMember(fields, "changelog"))
        release.changelog = docvalue::asText(*changelog).value_or(QString()).trimmed();
    release.title = trimmedText(fields, "title");
    release.downloadURL = downloadURL;
    release.storagePath = trimmedText(fields, "storagePath");
    release.assetFileName = trimmedText(fields, "assetFileName");
    release.fileSizeBytes = integerOf(fields, "fileSize");
    // A bad package address is dropped and the release kept, unlike a bad archive address above.
    // The other package fields are read regardless, so they can be set without an address.
    if (const auto diskImage = trimmedText(fields, "diskImageDownloadURL")) {
        const QUrl url(*diskImage, QUrl::StrictMode);
        if (url.isValid() && !url.isRelative())
            release.diskImageDownloadURL = url;
    }
    release.diskImageStoragePath = trimmedText(fields, "diskImageStoragePath");
    release.diskImageFileName = trimmedText(fields, "diskImageFileName");
    release.diskImageFileSizeBytes = integerOf(fields, "diskImageFileSize");
    release.publishedAt = dateOf(fields, "publishedAt");
    release.publishedByName = trimmedText(fields, "publishedByName");
    release.publishedByEmail = trimmedText(fields, "publishedByEmail");
    release.arch = trimmedText(fields, "arch");
    release.sha256 = trimmedText(fields, "sha256");
    release.signature = trimmedText(fields, "signature");
    return release;
}

// Needs no valid release: a document that releaseFromDocument refuses can still give its stored
// paths.
std::optional<QString> storedObjectPath(const docvalue::Fields& fields, const char* key)
{
    return trimmedText(fields, key);
}

} // namespace frambolt
