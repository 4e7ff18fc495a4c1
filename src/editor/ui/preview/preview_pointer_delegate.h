#pragma once

// Where the live preview stage sends the pointer: hover, leave and drags over the stage, in
// stage points (origin at the stage's top-left corner, y downwards). Hit testing, selection
// and drawing on the canvas implement it; without a delegate the stage ignores the pointer.
//
// Thread contract: main thread only.

#include <QPointF>
#include <Qt>

namespace frambolt {

class PreviewPointerDelegate {
public:
    virtual ~PreviewPointerDelegate() = default;
    virtual void pointerMoved(QPointF stagePoint, Qt::MouseButtons buttons) = 0;
    virtual void pointerLeft() = 0;
    virtual void pointerPressed(QPointF stagePoint, Qt::MouseButton button,
                                Qt::KeyboardModifiers modifiers) = 0;
    virtual void pointerReleased(QPointF stagePoint, Qt::MouseButton button) = 0;
};

} // namespace frambolt
