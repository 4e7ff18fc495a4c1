// The cover prompt a project file stores: read back for its directions and rebuilt around
// them by the title and picture syncs.

#include "fuzz_check.h"

#include "editor/model/publish/cover/cover_prompt.h"

// Takes any text as the stored prompt and runs it through composing, both sync reasons and the
// rebuild from its own directions. The context stays fixed, so the outcome depends on the stored
// text alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const QString stored = QString::fromUtf8(fuzz::bytesOf(data, size));
    const CoverPromptContext context{QStringLiteral("Title"), QStringLiteral("Hook"),
                                     QStringLiteral("Demo"), {}};

    fuzz::check(looksLikeActualCoverPrompt(composedCoverPrompt(stored, context)),
                "a generation always sends a composed prompt");
    CoverPromptFields fields{QStringLiteral("Hook"), QString(), stored, QString()};
    syncActualCoverPrompt(fields, context, CoverPromptSyncReason::titleOrHook);
    fuzz::check(looksLikeActualCoverPrompt(fields.coverPrompt),
                "a title sync leaves a composed prompt");
    // The second sync starts from its own copy of the stored text, because the first may have
    // rewritten fields.coverPrompt.
    CoverPromptFields pictures{QStringLiteral("Hook"), QString(), stored, QString()};
    syncActualCoverPrompt(pictures, context, CoverPromptSyncReason::attachments);

    // The comparison is between directions read before and after the rebuild. The stored prompt
    // itself may differ from the rebuilt one.
    if (const auto directions = extraDirectionsOfActualCoverPrompt(stored)) {
        const QString rebuilt = suggestedActualCoverPrompt(context, directions);
        fuzz::check(extraDirectionsOfActualCoverPrompt(rebuilt) == directions,
                    "the directions survive a rebuild");
    }
    return 0;
}
