#pragma once

// Small pieces the screen layer pane's tabs share: the divider, section headings and notes in
// the sidebar's white tints, and a binding with the inspector's gesture brackets (a slider drag
// is one undo step and one save).
//
// Thread contract: main thread only.

#include "editor/model/bindings/editor_pane_bindings.h"
#include "editor/bindings/inspector_bindings_controller.h"

class QLabel;
class QWidget;

namespace frambolt::screen_pane {

// A 1-point line in white at 8 %.
QWidget* divider(QWidget* parent);
// Text in the system font at `points` (medium weight unless `semibold`), white at `opacity`,
// wrapping unless `singleLine`.
QLabel* label(const QString& text, double points, double opacity, QWidget* parent,
              bool singleLine = false, bool semibold = false);

template <class T>
EditorBinding<T> continuous(InspectorBindingsController& bindings, EditorBinding<T> binding)
{
    binding.beginGesture = [&bindings] { bindings.beginGesture(); };
    binding.endGesture = [&bindings] { bindings.endGesture(); };
    return binding;
}

} // namespace frambolt::screen_pane
