// The note of a recording in progress, and the announcement of a recovered one, both read back
// at the next start from the same folder.

#include "fuzz_check.h"

#include "capture/recording/recording_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    if (const auto announcement = decodeRecoveryAnnouncement(bytes)) {
        fuzz::check(!announcement->path.isEmpty(), "a decoded announcement names a recording");
        const auto again = decodeRecoveryAnnouncement(encodeRecoveryAnnouncement(*announcement));
        fuzz::check(again.has_value(), "an encoded announcement decodes");
        fuzz::check(*again == *announcement, "the announcement survives a round trip");
    }
    const auto entry = decodeRecordingJournal(bytes);
    if (!entry)
        return 0;
    fuzz::check(!entry->files.isEmpty(), "a decoded note names a file");
    const auto again = decodeRecordingJournal(encodeRecordingJournal(*entry));
    fuzz::check(again.has_value(), "an encoded note decodes");
    fuzz::check(*again == *entry, "the note survives a round trip");
    return 0;
}
