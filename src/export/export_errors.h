#pragma once

#include <QString>

namespace frambolt {

// The domain of every export error (FeatureError::domain), with the codes each exporter names.
inline const QString kExportErrorDomain = QStringLiteral("Frambolt.Export");

} // namespace frambolt
