/*
 * Expands the editor state's field table three times, into the key list, the reads and the writes,
 * so that all three stay in step.
 */
#include "project/zel_editor_state.h"

namespace frambolt {

std::vector<std::string_view> zelEditorStateKeys()
{
    return {FRAMBOLT_ZEL_EDITOR_STATE_FIELDS(FRAMBOLT_ZEL_KEY_OF_FIELD)};
}

void readJson(const JsonObjectReader& in, ZelEditorState& out)
{
    FRAMBOLT_ZEL_EDITOR_STATE_FIELDS(FRAMBOLT_ZEL_READ_FIELD)
}

void writeJson(JsonObjectWriter& out, const ZelEditorState& in)
{
    FRAMBOLT_ZEL_WRITE_FIELDS(ZelEditorState, FRAMBOLT_ZEL_EDITOR_STATE_FIELDS);
}

} // namespace frambolt
