// The note of an export in progress, read back at the next start.

#include "fuzz_check.h"

#include "export/jobs/export_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const auto entry = decodeExportJournal(fuzz::bytesOf(data, size));
    if (!entry)
        return 0;
    fuzz::check(!entry->output.isEmpty(), "a decoded note names its export file");
    const auto again = decodeExportJournal(encodeExportJournal(*entry));
    fuzz::check(again.has_value(), "an encoded note decodes");
    fuzz::check(*again == *entry, "the note survives a round trip");
    return 0;
}
