/*
 * Limits x265's thread pools to the allowed processor count, and only when
 * isHeldToSomeProcessors() says so; otherwise parameters pass through unchanged.
 */
#include "media/threads/x265_thread_pools.h"

#include "core/thread_confinement.h"

namespace frambolt {

QString x265PoolParameter()
{
    if (!isHeldToSomeProcessors())
        return {};
    return QStringLiteral("pools=%1").arg(allowedProcessorCount());
}

QString withX265PoolParameter(const QString& parameters)
{
    const QString pools = x265PoolParameter();
    if (pools.isEmpty())
        return parameters;
    // x265 separates options with colons: “crf=20” becomes “crf=20:pools=4”.
    return parameters.isEmpty() ? pools : parameters + QLatin1Char(':') + pools;
}

} // namespace frambolt
