#include "editor/model/timeline/timeline_view_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace frambolt {

using namespace timeline_bar;

namespace {

double zoomDuration(double timelineDuration)
{
    return std::isfinite(timelineDuration) ? std::max(timelineDuration, 1.0) : 1.0;
}

} // namespace

double timelineTrackViewportWidth(double barWidth)
{
    const double inner = std::max(barWidth - 2 * kHorizontalPadding, 1.0);
    return std::max(inner - kLeftColumnWidth - kColumnSpacing, 1.0);
}

double timelineTracksHeight(double barHeight)
{
    return std::max(barHeight - 2 * kVerticalPadding - kTopRowSpacing - kTopRowHeight,
                    kMinimumTracksHeight);
}

double timelineResizedBarHeight(double startHeight, double translationY)
{
    return std::min(std::max(startHeight - translationY, kMinimumBarHeight), kMaximumBarHeight);
}

double timelineRowsNaturalHeight(int rowCount, int annotationRowCount)
{
    int counted = rowCount;
    if (annotationRowCount > 5)
        counted = std::max(rowCount - annotationRowCount, 0) + 5;
    const int n = std::max(counted, 1);
    return kRowHeight * n + kRowSpacing * (n - 1) + 12;
}

double timelineRowsContentHeight(int rowCount)
{
    const int n = std::max(rowCount, 0);
    return kRowHeight * n + kRowSpacing * std::max(n - 1, 0) + kRowsTopPadding + kRowsBottomPadding;
}

double timelineRowTop(int index)
{
    return kRowsTopPadding + index * (kRowHeight + kRowSpacing);
}

double timelineMaximumZoomPercent(double timelineDuration)
{
    const double d = zoomDuration(timelineDuration);
    return std::max(3200.0, std::ceil(d / 1800 * 10000 / 25) * 25);
}

double timelineEffectiveZoomPercent(double storedZoomPercent, double timelineDuration)
{
    if (!(storedZoomPercent >= 100))
        return 100;
    return std::min(storedZoomPercent, timelineMaximumZoomPercent(timelineDuration));
}

QString timelineZoomPercentText(double effectiveZoomPercent)
{
    return QString::number(std::llround(effectiveZoomPercent)) + QLatin1Char('%');
}

double timelineZoomSliderFraction(double effectiveZoomPercent, double timelineDuration)
{
    const double range = std::max(timelineMaximumZoomPercent(timelineDuration) - 100, 3100.0);
    return std::clamp((effectiveZoomPercent - 100) / range, 0.0, 1.0);
}

double timelineZoomPercentForSliderPosition(double x, double sliderWidth, double timelineDuration)
{
    const double maximum = timelineMaximumZoomPercent(timelineDuration);
    const double range = std::max(maximum - 100, 3100.0);
    const double w = std::max(sliderWidth, 1.0);
    const double clampedX = std::clamp(std::isfinite(x) ? x : 0.0, 0.0, w);
    const double zoom = std::round((range * clampedX / w + 100) / 25) * 25;
    return std::clamp(zoom, 100.0, maximum);
}

double timelineClampedScrollOffset(double offset, double viewportWidth, double trackWidth)
{
    const double maximum = std::max(trackWidth - viewportWidth, 0.0);
    return std::min(std::max(std::isfinite(offset) ? offset : 0.0, 0.0), maximum);
}

double timelineCenteredScrollOffset(double zoomPercent, double viewportWidth, double playbackTime,
                                    double timelineDuration)
{
    const double v = std::max(viewportWidth, 1.0);
    const double width = std::max(zoomPercent / 100, 1.0) * v;
    const double maximum = std::max(width - v, 0.0);
    if (maximum <= 0)
        return 0;
    const double p = timelineDuration > 0 && std::isfinite(playbackTime)
                         ? std::clamp(playbackTime / timelineDuration, 0.0, 1.0)
                         : 0.0;
    return std::min(std::max(width * p - v / 2, 0.0), maximum);
}

TimelineEdgeFades timelineEdgeFades(double scrollOffset, double viewportWidth, double contentWidth)
{
    TimelineEdgeFades fades;
    if (contentWidth > viewportWidth + 1) {
        fades.left = scrollOffset > 0.5;
        fades.right = scrollOffset < std::max(contentWidth - viewportWidth, 0.0) - 0.5;
    }
    fades.width = std::min(std::max(viewportWidth * 0.5, 0.0), 20.0);
    return fades;
}

double timelineMajorTickInterval(double timelineDuration, double trackWidth)
{
    static constexpr std::array<double, 18> kSteps = {
        0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 20, 30, 60, 120, 300, 600, 900, 1800, 3600};
    const double s = timelineDuration / std::max(trackWidth, 1.0) * 160;
    for (double step : kSteps) {
        if (step >= s)
            return step;
    }
    const double p = std::pow(10.0, std::floor(std::log10(std::max(s, 1.0))));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (p * factor >= s)
            return p * factor;
    }
    return std::max(s, 1.0);
}

QString timelineRulerLabel(double time, double interval)
{
    const long long c = std::llround(std::max(std::isfinite(time) ? time : 0.0, 0.0) * 100);
    const long long h = c / 360000;
    const long long m = (c / 100 - h * 3600) / 60;
    const long long e = c / 100 - (c / 6000) * 60;
    const long long u = c % 100;
    const long long totalMinutes = c / 6000;
    const auto two = [](long long value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    QString text = c >= 360000 ? QStringLiteral("%1:%2:%3").arg(h).arg(two(m)).arg(two(e))
                               : QStringLiteral("%1:%2").arg(totalMinutes).arg(two(e));
    if (interval < 0.1)
        text += QLatin1Char('.') + two(u);
    else if (interval < 1)
        text += QLatin1Char('.') + QString::number(u / 10);
    return text;
}

TimelineRulerLayout timelineRulerLayout(double timelineDuration, double trackWidth)
{
    TimelineRulerLayout layout;
    const double d = timelineDuration;
    const double w = trackWidth;
    if (!(w > 1) || !(d > 0))
        return layout;
    const double interval = timelineMajorTickInterval(d, w);
    if (!(interval > 0))
        return layout;
    const auto majorCount = static_cast<long long>(std::floor(d / interval + 0.0001));
    layout.majorTicks.reserve(std::size_t(majorCount + 1));
    for (long long k = 0; k <= majorCount; ++k) {
        const double t = std::min(interval * double(k), d);
        layout.majorTicks.push_back(
            {t, w * std::clamp(t / d, 0.0, 1.0), timelineRulerLabel(t, interval)});
    }
    const double spacing = w * interval / d;
    const bool quarters = spacing >= 320 && interval >= 2;
    if (!quarters && spacing < 180)
        return layout;
    const double minorStep = quarters ? interval / 4 : interval / 2;
    const auto minorCount = static_cast<long long>(std::floor(d / minorStep + 0.0001));
    const double tolerance = std::max(0.05 * minorStep, 0.0001);
    for (long long k = 0; k <= minorCount; ++k) {
        const double t = minorStep * double(k);
        if (std::abs(interval * std::round(t / interval) - t) <= tolerance)
            continue;
        layout.minorTicks.push_back({t, w * std::min(std::max(t / d, 0.0), 1.0), std::nullopt});
    }
    return layout;
}

bool isTimelineRulerLabelDrawn(double tickX, double stripWidth)
{
    return tickX <= std::max(stripWidth - 135, 29.0);
}

double timelineRulerLabelLeft(double tickX, double stripWidth)
{
    const double limit = std::max(stripWidth - 135, 29.0);
    return std::min(std::max(tickX, 29.0), limit) - 27;
}

} // namespace frambolt
