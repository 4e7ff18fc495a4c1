#pragma once

// The annotation pictures of exported video frames, drawn by the one annotation painter (the
// same drawing the live preview and still images use): every visible annotation in its look
// at the slice's time, over the slice's media window, with the masks of the materials that
// blur what lies behind them.
//
// Thread contract: picture() is called from several export render threads at once; the
// services must be safe there (fill pictures and HTML snapshots are read from files).

#include "export/planning/export_picture_sources.h"
#include "render/text/frame_annotations.h"

#include <QSizeF>

#include <optional>

namespace frambolt {

class PainterAnnotationPictureSource final : public ExportAnnotationPictureSource {
public:
    // `timelineDuration`: the export's timeline length (annotation timing is relative to it);
    // `previewStageSize`: the stage the annotations were placed on, for their scale.
    PainterAnnotationPictureSource(FrameAnnotationServices services, double timelineDuration,
                                   std::optional<QSizeF> previewStageSize);

    std::optional<ExportAnnotationPicture>
    picture(const ExportAnnotationPictureRequest& request) const override;

private:
    FrameAnnotationServices m_services;
    double m_timelineDuration;
    std::optional<QSizeF> m_previewStageSize;
};

} // namespace frambolt
