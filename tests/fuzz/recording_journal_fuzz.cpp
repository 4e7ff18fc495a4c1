// The note of a recording in progress, read back at the next start.

#include "fuzz_check.h"

#include "capture/recording/recording_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const auto entry = decodeRecordingJournal(fuzz::bytesOf(data, size));
    if (!entry)
        return 0;
    fuzz::check(!entry->files.isEmpty(), "a decoded note names a file");
    const auto again = decodeRecordingJournal(encodeRecordingJournal(*entry));
    fuzz::check(again.has_value(), "an encoded note decodes");
    fuzz::check(*again == *entry, "the note survives a round trip");
    return 0;
}
