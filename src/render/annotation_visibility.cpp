/*
 * Finds the annotations visible at a time and returns their indices in source order. A list
 * without a revision is scanned in full; one with a revision goes through a cache that is rebuilt
 * when the revision or the timeline duration changes. The cache tests every long annotation but
 * keeps the short ones sorted by start, so a binary search narrows them to a small window. Both
 * paths finish with the same visibility test, and the cached one relies on callers changing the
 * revision with the list.
 */
#include "render/annotation_visibility.h"

#include "core/json.h"
#include "core/main_thread_check.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kEpsilon = 0.0001;

bool isVisibleAt(const EditorAnnotationVisibilityTiming& timing, double t, double timelineDuration)
{
    // Both ends are shifted early by the same amount. If one annotation ends at 5 and the next
    // starts at 5, the change falls at 4.9999, with neither a gap nor an overlap.
    if (timing.start - kEpsilon <= t && t < timing.end - kEpsilon)
        return true;
    // On the last frame, annotations that end with the timeline stay visible.
    return std::abs(t - timelineDuration) <= kEpsilon &&
           std::abs(timing.end - timelineDuration) <= kEpsilon;
}

bool isHidden(const ZelAnnotation& annotation)
{
    return annotation.isHidden.value_or(false);
}

// Short/long threshold: 0.08 × T clamped to 4…10 s; 4 s for a timeline under 0.1 s.
double shortThreshold(double timelineDuration)
{
    if (timelineDuration < 0.1)
        return 4;
    // A timeline of 30 s gives 2.4, raised to 4; 100 s gives 8; 200 s gives 16, cut to 10.
    return std::clamp(0.08 * timelineDuration, 4.0, 10.0);
}

} // namespace

EditorAnnotationVisibilityTiming resolvedAnnotationTiming(const ZelAnnotation& annotation,
                                                          double timelineDuration)
{
    // At least 0.1 keeps the upper bound of the clamp below above its lower bound, which
    // std::clamp requires.
    const double length = std::max(timelineDuration, 0.1);
    const double start = std::clamp(annotation.startTime.value_or(0.0), 0.0, length - 0.05);
    // A missing duration runs to the end of the timeline. On a 10 s timeline, a start of 12 with a
    // duration of 3 becomes 9.95 with 0.05, so a late annotation still shows at the very end.
    const double duration = std::min(std::max(annotation.duration.value_or(length), 0.05),
                                     std::max(length - start, 0.05));
    return {start, duration, start + duration};
}

std::vector<int> scanVisibleAnnotationIndices(double time, double timelineDuration,
                                              const std::vector<ZelAnnotation>& source)
{
    // A time past the end lands exactly on the timeline's duration, where the last-frame rule of
    // isVisibleAt applies.
    const double t = std::min(std::max(time, 0.0), std::max(timelineDuration, 0.0));
    std::vector<int> result;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const ZelAnnotation& annotation = source[i];
        if (isHidden(annotation))
            continue;
        const auto timing = resolvedAnnotationTiming(annotation, timelineDuration);
        if (timing.duration > kEpsilon && isVisibleAt(timing, t, timelineDuration))
            result.push_back(static_cast<int>(i));
    }
    return result;
}

void EditorAnnotationVisibilityCache::rebuildIfNeeded(
    const std::vector<ZelAnnotation>& source, int revision, double timelineDuration,
    const AnnotationTimingProvider& timingProvider)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The timing provider is not part of the key: another provider with the same revision and
    // duration still gets the timings stored before.
    if (m_cachedRevision && *m_cachedRevision == revision &&
        std::abs(m_cachedTimelineDuration - timelineDuration) <= kEpsilon)
        return;
    m_cachedRevision = revision;
    m_cachedTimelineDuration = timelineDuration;
    m_shortEntries.clear();
    m_longEntries.clear();
    m_maximumShortDuration = 0;
    const double threshold = shortThreshold(timelineDuration);
    for (std::size_t i = 0; i < source.size(); ++i) {
        const ZelAnnotation& annotation = source[i];
        if (isHidden(annotation))
            continue;
        const auto timing = timingProvider(annotation, timelineDuration);
        // Written as a negation so that a NaN duration is dropped as well.
        if (!(timing.duration > kEpsilon))
            continue;
        // An entry keeps the index into the source, not the annotation, so it is only meaningful
        // for the list it was built from.
        Entry entry{timing, static_cast<int>(i), QString()};
        if (timing.duration > threshold) {
            m_longEntries.push_back(std::move(entry));
        } else {
            // Only short entries are sorted, so only they need the id text that breaks ties.
            entry.idText = uuidString(annotation.id);
            // The longest short duration bounds how far before a given time a visible short entry
            // can have started.
            m_maximumShortDuration = std::max(m_maximumShortDuration, timing.duration);
            m_shortEntries.push_back(std::move(entry));
        }
    }
    std::stable_sort(m_shortEntries.begin(), m_shortEntries.end(),
                     [](const Entry& a, const Entry& b) {
                         if (std::abs(a.timing.start - b.timing.start) > kEpsilon)
                             return a.timing.start < b.timing.start;
                         return a.idText < b.idText;
                     });
}

std::vector<int> EditorAnnotationVisibilityCache::visibleAnnotationIndices(
    double time, double timelineDuration, const std::vector<ZelAnnotation>& source, int revision,
    const AnnotationTimingProvider& timingProvider)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    rebuildIfNeeded(source, revision, timelineDuration, timingProvider);
    double t = 0;
    // A negative or NaN time leaves t at 0.
    if (time >= 0)
        t = timelineDuration >= 0 ? std::min(time, timelineDuration) : 0.0;

    std::vector<int> hits;
    hits.reserve(std::min<std::size_t>(source.size(), 8));
    // Long annotations could have started far back and would widen the search window for all, so
    // they are tested one by one.
    for (const Entry& entry : m_longEntries) {
        if (isVisibleAt(entry.timing, t, timelineDuration))
            hits.push_back(entry.order);
    }
    if (!m_shortEntries.empty()) {
        // Starts within kEpsilon of each other are ordered by id, so the bounds reach one
        // more kEpsilon out; the visibility test decides.
        const std::size_t lo = lowerBound(t - m_maximumShortDuration - 2 * kEpsilon);
        const std::size_t hi = upperBound(t + 2 * kEpsilon);
        for (std::size_t i = lo; i < hi; ++i) {
            if (isVisibleAt(m_shortEntries[i].timing, t, timelineDuration))
                hits.push_back(m_shortEntries[i].order);
        }
    }
    // Long and short hits were collected apart, so sorting restores the source order that the
    // plain scan delivers.
    if (hits.size() >= 2)
        std::sort(hits.begin(), hits.end());
    return hits;
}

// Index of the first short entry that starts at or after the time, or the number of entries if
// there is none.
std::size_t EditorAnnotationVisibilityCache::lowerBound(double time) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return static_cast<std::size_t>(
        std::partition_point(m_shortEntries.begin(), m_shortEntries.end(),
                             [time](const Entry& e) { return e.timing.start < time; }) -
        m_shortEntries.begin());
}

// Index of the first short entry that starts after the time; with lowerBound it forms a half-open
// range.
std::size_t EditorAnnotationVisibilityCache::upperBound(double time) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return static_cast<std::size_t>(
        std::partition_point(m_shortEntries.begin(), m_shortEntries.end(),
                             [time](const Entry& e) { return e.timing.start <= time; }) -
        m_shortEntries.begin());
}

void EditorAnnotationVisibilityCache::invalidate()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Without a stored revision the next query rebuilds, even if it brings the same revision
    // number as before.
    m_cachedRevision.reset();
    m_cachedTimelineDuration = -1.0;
    m_shortEntries.clear();
    m_longEntries.clear();
    m_maximumShortDuration = 0;
}

std::vector<int> visibleAnnotationIndices(double time, double timelineDuration,
                                          const std::vector<ZelAnnotation>& source,
                                          std::optional<int> sourceRevision,
                                          EditorAnnotationVisibilityCache& cache)
{
    const double t = std::min(std::max(time, 0.0), std::max(timelineDuration, 0.0));
    // Without a revision the cache could not notice a changed list, so it is neither read nor
    // filled.
    if (!sourceRevision)
        return scanVisibleAnnotationIndices(t, timelineDuration, source);
    // Passing the function that the scan uses gives both paths the same start and end for an
    // annotation.
    return cache.visibleAnnotationIndices(t, timelineDuration, source, *sourceRevision,
                                          &resolvedAnnotationTiming);
}

// Returns copies in source order, so changing them does not touch the source list.
std::vector<ZelAnnotation> visibleAnnotations(double time, double timelineDuration,
                                              const std::vector<ZelAnnotation>& source,
                                              std::optional<int> sourceRevision,
                                              EditorAnnotationVisibilityCache& cache)
{
    std::vector<ZelAnnotation> result;
    for (int index :
         visibleAnnotationIndices(time, timelineDuration, source, sourceRevision, cache)) {
        // A list changed without a new revision may have shrunk; never read past it.
        if (index < static_cast<int>(source.size()))
            result.push_back(source[static_cast<std::size_t>(index)]);
    }
    return result;
}

} // namespace frambolt
