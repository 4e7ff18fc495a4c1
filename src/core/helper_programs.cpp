#include "core/helper_programs.h"

namespace frambolt {

QString installHelperAdvice(const QString& package)
{
    return QStringLiteral("Install it with \u201csudo apt install %1\u201d, then try again.")
        .arg(package);
}

} // namespace frambolt
