/*
 * Fills both texts in with one arg() call, so percent markers inside them stay literal.
 */
#include "core/helper_programs.h"

namespace frambolt {

QString installHelperAdvice(const QString& package, const QString& afterwards)
{
    return QStringLiteral("Install it with \u201csudo apt install %1\u201d, then %2.")
        .arg(package, afterwards);
}

} // namespace frambolt
