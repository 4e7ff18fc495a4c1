#pragma once

// Opening a stopped take in the editor from its preview card, as a user does, with whatever
// pointer the test's desktop has.

#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>

namespace frambolt {
class ApplicationShell;
class EditorWindow;
} // namespace frambolt

namespace frambolt::test {

// Presses the preview card's "Open in Editor" through `click` once the card shows, and returns
// the editor window it opened (the shell's `editorWindows`-th) once its editor has started; null,
// with the test failed, when the card, its button or the editor did not come.
EditorWindow* openTheCardsTakeInTheEditor(ApplicationShell& shell,
                                          const std::function<void(const QWidget&)>& click,
                                          std::size_t editorWindows = 1);

// The file of the first clip on the editor's screen track; empty when the track has none.
QString screenTakeOf(const EditorWindow& editor);

} // namespace frambolt::test
