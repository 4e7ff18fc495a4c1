/*
 * Finds a frame rate by comparing raw values: 30 gives fps30, 25 gives no value.
 */
#include "export/options/editor_export_options.h"

namespace frambolt {

std::optional<EditorExportFPS> editorExportFPSFromRawValue(int value)
{
    for (EditorExportFPS fps : allCases<EditorExportFPS>()) {
        if (rawValue(fps) == value)
            return fps;
    }
    return std::nullopt;
}

} // namespace frambolt
