#pragma once

// What layer timing calls on the inspector's bindings: their gesture brackets, so a slider
// drag of another pane lands as one undo step and one save. InspectorBindingsController
// implements it.
//
// Thread contract: main thread only.

namespace frambolt {

class BindingGestures {
public:
    // Nested brackets count; the outermost end saves.
    virtual void beginGesture() = 0;
    virtual void endGesture() = 0;

protected:
    ~BindingGestures() = default;
};

} // namespace frambolt
