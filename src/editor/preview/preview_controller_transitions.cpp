#include "editor/frambolt_editor_view.h"

#include "editor/preview/preview_transition_player.h"

namespace frambolt {

void FramboltEditorView::createSceneTransitionPreview(
    std::unique_ptr<PreviewMediaPlayerOpener> players)
{
    m_sceneTransitionPreview = std::make_unique<SceneTransitionPreview>(
        m_state, *m_context, m_settings, std::move(players),
        [this] { emit m_playback->previewFrameChanged(); });
    m_playback->setSceneTransitionPreview(m_sceneTransitionPreview.get());
    m_observerHooks.synchronizeSceneTransitionVideoPlayer = [this] {
        m_sceneTransitionPreview->synchronizeSceneTransitionVideoPlayer(false);
    };
    // A preview setting changed: stills of another quality are loaded afresh, and the player
    // follows the scene-transition preference.
    m_observerHooks.handleEditorPerformanceSettingsChange =
        [this, previous = std::move(m_observerHooks.handleEditorPerformanceSettingsChange)] {
            if (previous)
                previous();
            m_sceneTransitionPreview->stills().clear();
            if (m_settings.editorPreviewSceneTransitionsEnabled())
                m_sceneTransitionPreview->synchronizeSceneTransitionVideoPlayer(true);
            else
                m_sceneTransitionPreview->clearSceneTransitionVideoPlayer();
        };
}

} // namespace frambolt
