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

} // namespace frambolt
