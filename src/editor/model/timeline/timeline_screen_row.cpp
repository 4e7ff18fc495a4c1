#include "editor/model/timeline/timeline_screen_row.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

struct Layer {
    QUuid clipID;
    int index = 0; // in the row's items
    double x0 = 0;
    double hitWidth = 0;
    double centre() const { return x0 + hitWidth / 2; }
};

std::vector<Layer> layers(const std::vector<EditorTimelineClipItem>& items, double trackWidth,
                          double timelineDuration)
{
    const double w = trackWidth < 1 ? 1.0 : trackWidth;
    const double d = timelineDuration < 0.0001 ? 0.0001 : timelineDuration;
    std::vector<Layer> result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const EditorTimelineClipItem& item = items[i];
        if (!item.sourceClipID)
            continue;
        const double x0 = w * std::clamp(item.startTime / d, 0.0, 1.0);
        const double width = w * std::clamp(item.duration / d, 0.005, 1.0);
        result.push_back({*item.sourceClipID, int(i), x0, std::max(width, 3.0)});
    }
    return result;
}

} // namespace

std::optional<QUuid> screenLayerClipAt(const std::vector<EditorTimelineClipItem>& items, double x,
                                       double trackWidth, double timelineDuration)
{
    for (const Layer& layer : layers(items, trackWidth, timelineDuration)) {
        if (layer.x0 <= x && x <= layer.x0 + layer.hitWidth)
            return layer.clipID;
    }
    return std::nullopt;
}

int screenLayerInsertionIndex(const std::vector<EditorTimelineClipItem>& items, double x,
                              double trackWidth, double timelineDuration)
{
    const double clamped = std::clamp(x, 0.0, std::max(trackWidth < 1 ? 1.0 : trackWidth, 0.0));
    const std::vector<Layer> all = layers(items, trackWidth, timelineDuration);
    for (const Layer& layer : all) {
        if (clamped < layer.centre())
            return layer.index;
    }
    return int(all.size());
}

std::optional<int>
screenLayerReorderInsertionIndex(const std::vector<EditorTimelineClipItem>& items,
                                 const QUuid& sourceClipID, double dropX, double translationX,
                                 double trackWidth, double timelineDuration)
{
    const std::vector<Layer> all = layers(items, trackWidth, timelineDuration);
    const int n = int(all.size());
    const auto found = std::ranges::find(all, sourceClipID, &Layer::clipID);
    if (found == all.end())
        return std::nullopt;
    const int s = int(found - all.begin());
    const int t = screenLayerInsertionIndex(items, dropX, trackWidth, timelineDuration);
    int p = std::clamp(s < t ? t - 1 : t, 0, std::max(n - 1, 0));
    if (p == s) {
        if (translationX > screen_row::kReorderPush)
            p = std::min(s + 1, n - 1);
        else if (translationX < -screen_row::kReorderPush)
            p = std::max(s - 1, 0);
        else
            return std::nullopt;
    }
    if (p == s)
        return std::nullopt;
    return std::clamp(s < p ? p + 1 : p, 0, n);
}

double screenLayerInsertionX(const std::vector<EditorTimelineClipItem>& items, int insertionIndex,
                             double trackWidth, double timelineDuration)
{
    const std::vector<Layer> all = layers(items, trackWidth, timelineDuration);
    if (all.empty() || insertionIndex <= 0)
        return 0;
    if (insertionIndex < int(all.size()))
        return all[std::size_t(insertionIndex)].x0;
    return all.back().x0 + all.back().hitWidth;
}

bool isScreenLayerReorderTranslation(double translationX, double translationY)
{
    return std::abs(translationX) > screen_row::kReorderThreshold &&
           std::abs(translationX) > screen_row::kReorderVerticalRatio * std::abs(translationY);
}

} // namespace frambolt
