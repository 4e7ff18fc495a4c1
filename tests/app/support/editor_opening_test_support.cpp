/*
 * Takes a finished recording from its preview card into an editor window and tells which file that
 * editor shows. The steps run strictly in order, each waiting for the one before to show its
 * effect. A step that times out records a test failure and returns null, so callers check the
 * pointer before using it.
 */
#include "app/support/editor_opening_test_support.h"

#include "app/windows/capture/capture_preview_card.h"
#include "app/windows/capture/capture_preview_panel.h"
#include "app/windows/editor/editor_window.h"
#include "app/windows/shell/application_shell.h"
#include "editor/shell/frambolt_editor_view.h"

#include "support/event_loop_waits.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace frambolt::test {

EditorWindow* openTheCardsTakeInTheEditor(ApplicationShell& shell,
                                          const std::function<void(const QWidget&)>& click,
                                          std::size_t editorWindows)
{
    CapturePreviewPanel& card = shell.navigator().capturePreviewPanel();
    if (!waitFor([&] { return card.card() && card.panel()->isVisible(); }, 30000)) {
        ADD_FAILURE() << "no preview card showed";
        return nullptr;
    }
    QAbstractButton* open = card.card()->button(QStringLiteral("Open in Editor"));
    if (!open) {
        ADD_FAILURE() << "the preview card has no \"Open in Editor\"";
        return nullptr;
    }
    click(*open);
    // The count must match exactly, so it is the total after the click: with one editor already
    // open, pass 2, because 1 would match before the click took effect.
    if (!waitFor([&] { return shell.navigator().editorWindows().size() == editorWindows; },
                 15000)) {
        ADD_FAILURE() << "\"Open in Editor\" opened no editor window";
        return nullptr;
    }
    auto* editor = qobject_cast<EditorWindow*>(shell.navigator().editorWindows().back());
    if (!editor || !waitFor([&] { return editor->editor().hasStarted(); }, 30000)) {
        ADD_FAILURE() << "the editor did not start";
        return nullptr;
    }
    return editor;
}

QString screenTakeOf(const EditorWindow& editor)
{
    // Screen tracks without clips are passed over. toLocalFile() is also empty for a URL that is
    // not a local file.
    for (const TimelineTrack& track : editor.session().timeline.tracks)
        if (track.kind == TimelineTrackKind::screen && !track.clips.empty())
            return track.clips[0].sourceURL.toLocalFile();
    return {};
}

} // namespace frambolt::test
