#pragma once

#include "core/feature_error.h"

#include <QString>

namespace frambolt {

// The domain of every export error (FeatureError::domain), with the codes each exporter names.
inline const QString kExportErrorDomain = QStringLiteral("Frambolt.Export");

inline FeatureError exportError(int code, const QString& message)
{
    return FeatureError{kExportErrorDomain, code, message};
}

// A layer of the timeline (a picture) that could not be drawn: the export ends, naming it,
// instead of writing frames without it.
inline constexpr int kUndrawableLayerErrorCode = 61;
// The disk an output or temporary file is written to is full ("the disk holding … is full").
inline constexpr int kDiskFullErrorCode = 62;
// The folder the output is written to was removed while the export ran ("The folder … no
// longer exists.").
inline constexpr int kOutputFolderGoneErrorCode = 63;

// Whether `error` is one that no other encoder profile or pipeline can mend, so an export
// ends with it at once instead of trying the next: an undrawable layer, a full disk, an output
// folder that is gone.
inline bool endsTheExport(const FeatureError& error)
{
    return error.domain == kExportErrorDomain &&
           (error.code == kUndrawableLayerErrorCode || error.code == kDiskFullErrorCode ||
            error.code == kOutputFolderGoneErrorCode);
}

} // namespace frambolt
