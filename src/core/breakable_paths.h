#pragma once

#include <QString>

namespace frambolt {

// `text` with a zero-width space after every path separator, so that a label that wraps its
// words breaks a long path there instead of running past its edge.
inline QString breakablePaths(QString text)
{
    return text.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
}

} // namespace frambolt
