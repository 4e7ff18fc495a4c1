// ImportController: the zoom list's import of a mouse trace for one screen clip.

#include "editor/import/import_controller.h"

#include "editor/import/mouse_trace_import.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"
#include "project/file_system.h"
#include "project/frambolt_media_folder.h"
#include "project/timeline_queries.h"

namespace frambolt {

void ImportController::importMouseTraceJSON(const MouseTraceChooser& chooseTrace)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    std::optional<TimelineClip> clip = context().selectedScreenClip();
    if (!clip) {
        const std::vector<TimelineClip> clips = editorScreenClips(state().editorTimeline);
        if (const TimelineClip* at =
                timelineClipAt(state().playbackTime, clips, kPlayheadLookupTolerance))
            clip = *at;
    }
    if (!clip) {
        const std::vector<TimelineClip> segments = screenSegments(state().editorTimeline);
        if (!segments.empty())
            clip = segments.front();
    }
    if (!clip) {
        m_editor.showStatusMessage(
            QStringLiteral("Select a screen clip before importing a mouse trace."));
        m_editor.announceStateChanged();
        return;
    }
    const auto traces = FileSystem::framboltMediaDirectory(FramboltMediaFolder::json);
    const QUrl startFolder = traces ? *traces : clip->sourceURL.adjusted(QUrl::RemoveFilename);
    const std::optional<QUrl> chosen = chooseTrace ? chooseTrace(*clip, startFolder) : std::nullopt;
    if (!chosen || chosen->isEmpty())
        return;
    const auto imported = applyMouseTraceImport(FileSystem::standardizedFileURL(*chosen), clip->id,
                                                true, true, false);
    m_editor.showStatusMessage(imported ? mouseTraceImportMessage(*imported)
                                        : QStringLiteral("Mouse trace import failed: ") +
                                              imported.error());
    m_editor.announceStateChanged();
}

} // namespace frambolt
