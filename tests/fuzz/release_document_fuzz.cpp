// Release documents as the database hands them over from any writer. The input is the
// fields object in the wire form. A document that reads as a release must survive being
// written back the way publishing writes it.

#include "fuzz_check.h"

#include "cloud/release/release_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const nlohmann::json fields = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (fields.is_discarded())
        return 0;
    const auto release = releaseFromDocument(fields, QStringLiteral("linux-1-2"));
    if (!release)
        return 0;
    fuzz::check(release->id == QStringLiteral("linux-1-2"), "the record keeps its document's ID");
    fuzz::check(!release->version.isEmpty() && release->version == release->version.trimmed(),
                "a version is trimmed and never blank");
    fuzz::check(release->downloadURL.isValid() && !release->downloadURL.isRelative(),
                "the archive has an absolute address");
    (void)FramboltAppVersion::releaseRank(release->version, release->buildNumber);
    docvalue::Fields written =
        releaseDocumentFields(*release, ReleasePublisherIdentity{"u1", {}, {}});
    if (release->publishedAt)
        written["publishedAt"] = docvalue::timestamp(*release->publishedAt);
    if (release->publishedByName)
        written["publishedByName"] = docvalue::text(*release->publishedByName);
    const auto again = releaseFromDocument(written, release->id);
    fuzz::check(again.has_value(), "a written release reads back");
    fuzz::check(again->version == release->version && again->buildNumber == release->buildNumber &&
                    again->sha256 == release->sha256 && again->signature == release->signature &&
                    again->fileSizeBytes == release->fileSizeBytes,
                "what installations check survives a round trip");
    return 0;
}
