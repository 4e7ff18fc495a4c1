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

// One log line for an error: "domain=… | code=… | message=…".
inline QString detailedExportErrorDescription(const FeatureError& error)
{
    return QStringLiteral("domain=%1 | code=%2 | message=%3")
        .arg(error.domain)
        .arg(error.code)
        .arg(error.message);
}

} // namespace frambolt
