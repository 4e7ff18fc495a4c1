#include "app/app_model_utilities.h"

#include <algorithm>
#include <cmath>

namespace frambolt::app_model_utilities {

double resolvedScreenRecordingDuration(double latestDuration, double measuredDuration)
{
    const auto usable = [](double value) { return std::isfinite(value) && value > 0; };
    double result = 0;
    if (usable(latestDuration)) {
        result = usable(measuredDuration) && measuredDuration <= latestDuration + 0.25
                     ? std::max(latestDuration, measuredDuration)
                     : latestDuration;
    } else if (usable(measuredDuration)) {
        result = measuredDuration;
    }
    return std::max(result, 0.1);
}

std::vector<MouseTraceSample> extendedMouseTraceSamples(std::vector<MouseTraceSample> samples,
                                                        double endTime)
{
    if (endTime > 0 && !samples.empty() &&
        endTime - samples.back().timeOffsetSeconds > 0.0001) {
        MouseTraceSample last = samples.back();
        last.timeOffsetSeconds = endTime;
        samples.push_back(last);
    }
    return samples;
}

QString sanitizeProjectStem(const QString& stem)
{
    QString result = stem;
    for (const QChar c : QStringLiteral("/:\\?%*|\"<>"))
        result.replace(c, QLatin1Char('_'));
    return result.trimmed();
}

QString projectFileStem(const QString& title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("edit-Untitled");
    if (trimmed.toLower().startsWith(QLatin1String("edit-")))
        return trimmed;
    return QStringLiteral("edit-") + trimmed;
}

} // namespace frambolt::app_model_utilities
