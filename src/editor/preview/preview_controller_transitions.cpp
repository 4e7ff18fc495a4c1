/*
 * Builds the scene-transition preview, registers it with the playback and installs the editor
 * hooks that keep its player and stills current. Its new frames are emitted as the playback's own
 * previewFrameChanged, so one signal covers both sources.
 */
#include "editor/preview/preview_controller.h"

#include "editor/editor_change_observers.h"
#include "editor/preview/preview_transition_player.h"

namespace frambolt {

void PreviewController::createSceneTransitionPreview(
    std::unique_ptr<PreviewMediaPlayerOpener> players)
{
    m_sceneTransitionPreview = std::make_unique<SceneTransitionPreview>(
        m_editor.state(), m_writers.loadedSources, m_editor.timelineContext(), m_editor.settings(),
        std::move(players), [this] { emit m_playback->previewFrameChanged(); });
    m_playback->setSceneTransitionPreview(m_sceneTransitionPreview.get());
    EditorObserverHooks& hooks = m_editor.observerHooks();
    hooks.synchronizeSceneTransitionVideoPlayer = [this] {
        m_sceneTransitionPreview->synchronizeSceneTransitionVideoPlayer(false);
    };
    // A preview setting changed: stills of another quality are loaded afresh, and the player
    // follows the scene-transition preference.
    hooks.handleEditorPerformanceSettingsChange =
        [this, previous = std::move(hooks.handleEditorPerformanceSettingsChange)] {
            // The handler installed earlier was moved into `previous` and still runs, before this
            // one. It may be empty, and calling an empty std::function throws.
            if (previous)
                previous();
            m_sceneTransitionPreview->stills().clear();
            if (m_editor.settings().preview().editorPreviewSceneTransitionsEnabled())
                m_sceneTransitionPreview->synchronizeSceneTransitionVideoPlayer(true);
            else
                m_sceneTransitionPreview->clearSceneTransitionVideoPlayer();
        };
}

} // namespace frambolt
