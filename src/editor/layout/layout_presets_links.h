#pragma once

// What the screen layer's layout commands read of the layout presets: the stage they are
// measured against. LayoutPresetsController implements it.
//
// Thread contract: main thread only.

#include "render/layout/layout_preset_metrics.h"

namespace frambolt {

class LayoutPresetEnvironmentSource {
public:
    virtual LayoutPresetEnvironment environment() const = 0;

protected:
    ~LayoutPresetEnvironmentSource() = default;
};

} // namespace frambolt
