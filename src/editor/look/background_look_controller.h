#pragma once

// The general pane's background edits of the shown segment's look: the mode, the blur, the
// wallpaper, gradient and colour choices and the gradient's style, handles and colours. Each
// is a look commit (one undo step, coalesced while the inspector's gesture runs, and one
// save).
//
// Thread contract: main thread only.

#include "editor/editor_commit_port.h"
#include "render/backgrounds/background_presets.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>

namespace frambolt {

class BackgroundLookController {
public:
    explicit BackgroundLookController(EditorCommitPort& editor);

    void setBackgroundMode(EditorBackgroundMode mode);
    void setBackgroundBlur(double blur);
    void setBackgroundColour(const RGBAColorData& colour);
    void selectWallpaperPreset(const QString& presetID);
    // The preset's endpoint colours become the gradient's; no handle stays selected.
    void selectGradientPreset(const GradientPreset& preset);
    void setGradientStyle(EditorGradientStyle style);
    // One step of a handle drag on the preview of `size` (see moveGradientHandle), and its end.
    void moveGradientHandle(QPointF location, QSizeF size);
    void endGradientHandleDrag();
    // The selected handle's colour (alpha included); nothing without a selected handle.
    void setSelectedGradientHandleColour(const QColor& colour);

private:
    EditorCommitPort& m_editor;
};

} // namespace frambolt
