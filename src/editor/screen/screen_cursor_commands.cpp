/*
 * Turns actions on the cursor settings into edits of the working look held by the editor. Bindings
 * read that look afresh at each call and write through commitLook, so this object keeps no copy
 * that could go stale. Style and size are resolved from the look together with the selected clip's
 * mouse trace. Custom pictures are first imported into the shared library, and the look then
 * stores the URL of the copy. The previewed kind takes a separate path through its own state
 * writer.
 */
#include "editor/screen/screen_cursor_commands.h"

#include "editor/model/editor_look_edit.h"
#include "editor/model/screen/screen_cursor_rules.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"
#include "project/custom_cursor_asset.h"
#include "project/file_system.h"
#include "project/mouse_trace_zoom_service.h"

#include <QFileInfo>

namespace frambolt {

namespace {

// Works on the path text alone, so the file need not exist: /a/b/c.png gives /a/b.
QUrl folderOf(const QUrl& url)
{
    return QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absolutePath());
}

} // namespace

ScreenCursorCommands::ScreenCursorCommands(EditorCommitPort& editor,
                                           EditorStateWriter<ScreenCursorPreviewState> preview)
    : m_editor(editor), m_cursorPreview(std::move(preview))
{
}

// The bindings call this inside their getters, so a read follows the clip selected at that moment,
// not the one selected when the binding was made. A failed load ends as no trace, and its reason
// is dropped.
std::optional<MouseTraceFile> ScreenCursorCommands::selectedClipTrace() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::optional<TimelineClip> clip = m_editor.timelineContext().selectedScreenClip();
    if (!clip)
        return std::nullopt;
    const std::optional<QUrl> sidecar = MouseTraceZoomService::sidecarURL(clip->sourceURL);
    if (!sidecar)
        return std::nullopt;
    auto trace = MouseTraceZoomService::load(*sidecar);
    if (!trace)
        return std::nullopt;
    return std::move(*trace);
}

EditorBinding<bool> ScreenCursorCommands::motionBlurBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Both lambdas hold this, so the binding must not outlive these commands; the same goes for
    // the style and size bindings.
    return {[this] { return m_editor.state().look.layerMotionBlurEnabled; },
            [this](bool on) {
                m_editor.commitLook(
                    [on](EditorLookEdit& edit) { edit.look().layerMotionBlurEnabled = on; });
            }};
}

EditorBinding<RecordingCursorStyle> ScreenCursorCommands::styleBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                const auto trace = selectedClipTrace();
                // The local trace owns what the pointer refers to and must live until the call
                // returns; null stands for no trace.
                return screen_cursor::resolvedStyle(m_editor.state().look,
                                                    trace ? &*trace : nullptr);
            },
            [this](RecordingCursorStyle style) {
                m_editor.commitLook([style](EditorLookEdit& edit) {
                    edit.look().mediaCursorStyleRawValue = rawValue(style);
                });
            }};
}

EditorBinding<double> ScreenCursorCommands::sizePercentBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] {
                const auto trace = selectedClipTrace();
                return double(screen_cursor::resolvedSizePercent(m_editor.state().look,
                                                                 trace ? &*trace : nullptr));
            },
            [this](double value) {
                const QString text =
                    screen_cursor::sizeText(screen_cursor::quantisedSizePercent(value));
                // The edit borrows the local text by reference, so it has to run before this
                // setter returns.
                m_editor.commitLook(
                    [&](EditorLookEdit& edit) { edit.look().mediaCursorSizeRawValue = text; });
            }};
}

// Empties the stored overrides instead of copying the recording's values into them. Motion blur
// and the previewed kind are left as they are.
void ScreenCursorCommands::resetToRecordingDefaults()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_editor.commitLook([](EditorLookEdit& edit) {
        SegmentLookState& look = edit.look();
        look.mediaCursorStyleRawValue.reset();
        look.mediaCursorSizeRawValue.reset();
        look.mediaCursorCustomImageURL.reset();
        look.mediaCursorCustomImageURLsByKind.clear();
    });
}

void ScreenCursorCommands::selectPreviewKind(MouseTraceCursorKind kind)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // View state only: not part of the saved look, so no undo step and no save.
    m_cursorPreview.write()->selectedCursorPreviewKind = kind;
}

void ScreenCursorCommands::setCustomImage(std::optional<MouseTraceCursorKind> kind,
                                          const QUrl& chosen)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_editor.timelineContext().selectedScreenClip())
        return;
    // Opened before the import so that the look edit and the message, or the failure message
    // alone, go out together when the scope ends, on the early return too.
    EditorChangeScope scope(m_editor);
    const auto imported = CustomCursorAssets::importCustomCursorAssetIntoSharedLibrary(
        QUrl::fromLocalFile(QFileInfo(chosen.toLocalFile()).absoluteFilePath()));
    if (!imported) {
        m_editor.showStatusMessage(QStringLiteral("Custom cursor image failed: ") +
                                   imported.error().description());
        // Nothing is committed on this path, so the message needs its own announcement.
        m_editor.announceStateChanged();
        return;
    }
    const QUrl copy = *imported;
    const QString name = QFileInfo(copy.toLocalFile()).fileName();
    m_editor.commitLook([&](EditorLookEdit& edit) {
        SegmentLookState& look = edit.look();
        // Style and picture change in one edit, so a single undo takes back both.
        look.mediaCursorStyleRawValue = rawValue(RecordingCursorStyle::custom);
        // A picture for one kind replaces that kind's earlier entry and leaves the shared picture
        // and the other kinds alone.
        if (kind)
            look.mediaCursorCustomImageURLsByKind[MouseTraceCursorKinds::rawValue(*kind)] = copy;
        else
            look.mediaCursorCustomImageURL = copy;
    });
    m_editor.showStatusMessage(
        kind ? screen_cursor::kindTitle(*kind) + QStringLiteral(" cursor image set to ") + name +
                   QLatin1Char('.')
             : QStringLiteral("Shared custom cursor image set to ") + name + QLatin1Char('.'));
    m_editor.announceStateChanged();
}

void ScreenCursorCommands::clearVariant(MouseTraceCursorKind kind)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Leaving early when there is no entry avoids an undo step and a save that change nothing.
    // Clearing a picture does not touch the stored style, here or in clearSharedImage.
    if (!m_editor.state().look.mediaCursorCustomImageURLsByKind.contains(
            MouseTraceCursorKinds::rawValue(kind)))
        return;
    m_editor.commitLook([kind](EditorLookEdit& edit) {
        edit.look().mediaCursorCustomImageURLsByKind.erase(MouseTraceCursorKinds::rawValue(kind));
    });
}

void ScreenCursorCommands::clearSharedImage()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_editor.state().look.mediaCursorCustomImageURL)
        return;
    m_editor.commitLook(
        [](EditorLookEdit& edit) { edit.look().mediaCursorCustomImageURL.reset(); });
}

// The first source that yields a folder wins: with a kind that has no picture of its own but a
// shared one at /p/s.png, the result is /p. An empty URL comes back when none does.
QUrl ScreenCursorCommands::dialogStartFolder(std::optional<MouseTraceCursorKind> kind) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const SegmentLookState& look = m_editor.state().look;
    if (kind) {
        const auto found =
            look.mediaCursorCustomImageURLsByKind.find(MouseTraceCursorKinds::rawValue(*kind));
        if (found != look.mediaCursorCustomImageURLsByKind.end())
            return folderOf(found->second);
    }
    if (look.mediaCursorCustomImageURL)
        return folderOf(*look.mediaCursorCustomImageURL);
    if (const auto images = FileSystem::framboltMediaDirectory(FramboltMediaFolder::images))
        return *images;
    if (const auto clip = m_editor.timelineContext().selectedScreenClip())
        return folderOf(clip->sourceURL);
    return {};
}

} // namespace frambolt
