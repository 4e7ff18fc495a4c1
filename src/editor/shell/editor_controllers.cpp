#include "editor/shell/editor_controllers.h"

#include "editor/assistant/assistant_conversation.h"
#include "editor/audio/audio_cleanup_controller.h"
#include "editor/audio/clip_audio_controller.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/canvas/canvas_controller.h"
#include "editor/captions/caption_generation_controller.h"
#include "editor/captions/captions_controller.h"
#include "editor/clipboard/clipboard_controller.h"
#include "editor/code/code_mode_controller.h"
#include "editor/export/export_controller.h"
#include "editor/import/import_controller.h"
#include "editor/keyboard/keyboard_controller.h"
#include "editor/layout/layout_presets_controller.h"
#include "editor/look/background_look_controller.h"
#include "editor/media_gallery/media_preview_controller.h"
#include "editor/preview/preview_controller.h"
#include "editor/publish/cover/publish_cover_controller.h"
#include "editor/publish/project_publish_controller.h"
#include "editor/recording/lane_recording_controller.h"
#include "editor/screen/screen_layer_controller.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/timeline/undo_redo_commands.h"
#include "editor/timing/layer_timing_controller.h"
#include "editor/versions/versions_controller.h"
#include "editor/workspace/workspace_controller.h"
#include "core/main_thread_check.h"

namespace frambolt {

EditorControllers::EditorControllers() = default;

EditorControllers::~EditorControllers() = default;

void EditorControllers::releaseForClosing()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_assistant.reset(); // its request is cancelled before anything it saves through goes
    m_publish.reset();   // runs under way drop their answers: nothing saved after this
    // The cover waits for its picture pass; it reaches the imports.
    m_publishCover.reset();
    m_mediaGalleryPreview.reset(); // its player stops first
    m_imports.reset();             // no import result arrives while the rest is torn down
    m_recording.reset();           // its recorder's reports reach the timeline
    m_preview.reset();
    // Reported results would reach widgets that are being torn down: the project document,
    // released after this, only waits.
    m_versions.reset();
}

} // namespace frambolt
