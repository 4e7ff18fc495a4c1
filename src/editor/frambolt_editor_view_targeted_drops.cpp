// Drops with one purpose: a background picture or movie, a rectangle's fill. The dropped
// files are copied into the shared media library first and the library's copies are applied.

#include "editor/frambolt_editor_view.h"

#include "editor/import/targeted_media_drops.h"
#include "media/thumbnail.h"
#include "project/media_gallery_rules.h"

#include <algorithm>

namespace frambolt {

namespace {

// The drop's files resolved and imported; the completion gets the import's outcome: the
// library's copies and the files refused.
bool importDroppedFiles(FramboltEditorView& editor, const QMimeData& data,
                        const std::function<bool(const std::vector<QUrl>&)>& accepts,
                        std::function<void(const MediaGalleryImportResult&)> apply)
{
    // Returns false only when the data yields no media files, so the caller can treat the drop as
    // not its own. In the other cases it returns true, even before the import has finished or when
    // it brings nothing in.
    auto resolved = DroppedMediaFiles::resolve(data);
    if (!resolved)
        return false;
    // Copied out because the completion runs after this function's locals may be gone; the lambda
    // keeps its own list of what to delete.
    const std::vector<QUrl> temporary = resolved->temporaryFiles;
    // A refused drop still counts as handled, but its temporary files must be deleted here, since
    // no completion will run to do it.
    if (!accepts(resolved->urls)) {
        DroppedMediaFiles::removeTemporaryImportedMedia(temporary);
        return true;
    }
    editor.importMediaIntoSharedLibraryInBackground(
        resolved->urls, [temporary, apply = std::move(apply)](const MediaGalleryImportResult& r) {
            // The temporary files can go before apply runs, because apply works with the library's
            // copies listed in the import result.
            DroppedMediaFiles::removeTemporaryImportedMedia(temporary);
            apply(r);
        });
    return true;
}

} // namespace

bool FramboltEditorView::handleBackgroundPreviewDrop(const QMimeData& data)
{
    // No check before the import: whatever the drop resolves to goes to the library, and
    // applyDroppedBackgroundMedia picks out what can be a background. With std::nullopt there,
    // either a picture or a movie will do.
    return importDroppedFiles(
        *this, data, [](const std::vector<QUrl>&) { return true; },
        [this](const MediaGalleryImportResult& imported) {
            showMediaImportFailures(imported);
            applyDroppedBackgroundMedia(imported.importedURLs, std::nullopt);
        });
}

bool FramboltEditorView::handleBackgroundPickerDrop(const QMimeData& data, EditorMediaType expected)
{
    // Only the picker's own kind is imported.
    return importDroppedFiles(
        *this, data,
        [expected](const std::vector<QUrl>& urls) {
            // One file of the expected kind is enough to let the whole drop through. With a
            // picture and a movie dropped on the picture picker, both are imported, and the same
            // filter in applyDroppedBackgroundMedia then leaves the movie out.
            return !supportedBackgroundMediaURLs(urls, expected).empty();
        },
        [this, expected](const MediaGalleryImportResult& imported) {
            showMediaImportFailures(imported);
            applyDroppedBackgroundMedia(imported.importedURLs, expected);
        });
}

void FramboltEditorView::applyDroppedBackgroundMedia(const std::vector<QUrl>& urls,
                                                     std::optional<EditorMediaType> expected)
{
    const std::vector<QUrl> media = supportedBackgroundMediaURLs(urls, expected);
    // Empty when every file was refused by the import or none is of the expected kind; the current
    // background then stays as it is.
    if (media.empty())
        return;
    // Only the first usable file becomes the background. The others stay in the library.
    const QUrl& url = media.front();
    const ChangeScope scope(*this);
    BackgroundMediaState& background = m_state.backgroundMedia;
    if (MediaGalleryRules::isVideoFile(url)) {
        // The background player follows the new URL when the scope ends.
        background.uploadedBackgroundVideoURL = url;
        m_state.look.backgroundMode = EditorBackgroundMode::video;
    } else {
        background.uploadedBackgroundURL = url;
        // A picture that cannot be decoded still becomes the background; nothing is drawn.
        auto image = imageThumbnail(url.toLocalFile(), QSize());
        // Assigned even when decoding fails, so that the picture of the previous background is not
        // left beside the new URL.
        background.cachedUploadedBackgroundImage =
            image ? std::optional<QImage>(std::move(*image)) : std::nullopt;
        // Must follow the assignment above, because it copies the cached picture into the rendered
        // one.
        refreshBackgroundImageCaches();
        m_state.look.backgroundMode = EditorBackgroundMode::image;
    }
    editorStateDidChange();
    emit stateChanged();
}

void FramboltEditorView::refreshBackgroundImageCaches()
{
    // The rendered pictures are plain copies of the cached ones, so each change of a cached
    // picture needs this call. An empty cached picture empties the rendered one too.
    BackgroundMediaState& background = m_state.backgroundMedia;
    background.renderedSystemWallpaperImage = background.cachedSystemWallpaperImage;
    background.renderedUploadedBackgroundImage = background.cachedUploadedBackgroundImage;
}

bool FramboltEditorView::handleAnnotationRectFillMediaDrop(const QMimeData& data,
                                                           AnnotationRectFillStyle targetStyle)
{
    return importDroppedFiles(
        *this, data, [](const std::vector<QUrl>&) { return true; },
        [this, targetStyle](const MediaGalleryImportResult& imported) {
            showMediaImportFailures(imported);
            applyDroppedAnnotationRectFillMedia(imported.importedURLs, targetStyle);
        });
}

void FramboltEditorView::applyDroppedAnnotationRectFillMedia(const std::vector<QUrl>& urls,
                                                             AnnotationRectFillStyle targetStyle)
{
    const std::vector<QUrl> media = supportedAnnotationRectFillMediaURLs(urls, targetStyle);
    // The selection is read when the import completes, not when the files are dropped, so the fill
    // goes to the annotation selected at that moment, or nowhere if there is none.
    const auto& selected = m_state.selection.selectedAnnotationID;
    if (media.empty() || !selected)
        return;
    const auto& annotations = m_state.annotations;
    const auto found = std::find_if(annotations.begin(), annotations.end(),
                                    [&](const EditorAnnotation& a) { return a.id == *selected; });
    // The selected annotation may be gone or may not be a rectangle; the imported files then stay
    // in the library without being applied.
    if (found == annotations.end() || found->tool != EditorTool::rectangle)
        return;
    // The iterator belongs to the const list in m_state, so the edit gets a position instead. This
    // relies on edit.annotations() having the same order.
    const auto index = std::distance(annotations.begin(), found);
    commitLook([&](EditorLookEdit& edit) {
        EditorAnnotation& annotation = edit.annotations()[index];
        // Style and URL change in one edit, so the rectangle does not get the new style with the
        // old file.
        annotation.rectFillStyleRawValue = rawValue(targetStyle);
        annotation.rectFillMediaURL = media.front();
    });
}

} // namespace frambolt
