#pragma once

// What an exported movie actually holds: its first video stream's declared and shortest frame
// rates, the frames it stores (packets counted without decoding) and its duration, with the
// log lines built from them. The lines only inform; a failure here never changes an export.

#include "core/feature_error.h"
#include "export/formats/export_frame_rate.h"

#include <QString>

#include <expected>
#include <optional>

namespace frambolt {

struct ExportedVideoDiagnostics {
    double nominalFPS = 0;
    double minFrameFPS = 0;
    double sampleFPS = 0;
    int frameCount = 0;
    double durationSeconds = 0.000001;
};

// Errors: ExportErrorCode::diagnosticsWithoutVideo "Exported video has no video track for
// diagnostics.", diagnosticsUnreadable "Unable to read exported video samples for
// diagnostics." (the file cannot be opened or read).
// Blocks while it reads the file.
std::expected<ExportedVideoDiagnostics, FeatureError> exportedVideoDiagnostics(const QString& path);

// "Export diagnostics requested=30fps effective=30fps nominal=… sample=… frames=… duration=…".
QString exportDiagnosticsLine(const ExportedVideoDiagnostics& diagnostics,
                              const ExportFrameRate& requested);
// The cadence warning when the file samples more than 0.5 fps below the asked rate.
std::optional<QString> exportCadenceWarning(const ExportedVideoDiagnostics& diagnostics,
                                            const ExportFrameRate& requested);
// "Stage 1 diagnostics nominal=… minFrame=… sample=… frames=… duration=…".
QString stageOneDiagnosticsLine(const ExportedVideoDiagnostics& diagnostics);

} // namespace frambolt
