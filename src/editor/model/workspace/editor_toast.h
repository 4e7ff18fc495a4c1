#pragma once

namespace frambolt {

// How long the editor's commands show their toasts.
inline constexpr double kEditorToastSeconds = 1.6;

} // namespace frambolt
