#pragma once

// Which annotations are visible at a timeline time. The editor keeps one
// EditorAnnotationVisibilityCache per view over its working annotation list: a time index
// rebuilt only when the list's revision or the timeline length changes. Lists that are not
// the working list (another segment's stored annotations, export) are scanned directly.
// Both give the same annotations in source order.

#include "project/zel_annotation.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

struct EditorAnnotationVisibilityTiming {
    double start = 0;
    double duration = 0;
    double end = 0;

    bool operator==(const EditorAnnotationVisibilityTiming&) const = default;
};

// The resolved span of an annotation on a timeline of length T: with T' = max(T, 0.1), the
// start (absent: 0) clamped to [0, T' − 0.05] and the duration (absent: T') at least 0.05
// and at most what is left of T' (at least 0.05).
EditorAnnotationVisibilityTiming resolvedAnnotationTiming(const ZelAnnotation& annotation,
                                                          double timelineDuration);

using AnnotationTimingProvider =
    std::function<EditorAnnotationVisibilityTiming(const ZelAnnotation&, double)>;

// The uncached answer: positions in `source` of every annotation that is not hidden, lasts
// longer than 0.0001 s and is visible at `time`, ascending.
std::vector<int> scanVisibleAnnotationIndices(double time, double timelineDuration,
                                              const std::vector<ZelAnnotation>& source);

// Thread contract: main thread only (one instance per editor view). The index holds source
// positions, so the list must not change without a new revision (or invalidate()).
class EditorAnnotationVisibilityCache {
public:
    struct Entry {
        EditorAnnotationVisibilityTiming timing;
        int order = 0;  // position in the source list; the drawing order
        QString idText; // upper-case id, the tie-break of the start order
    };

    // Positions of the visible annotations at `time`, ascending, through the index built
    // for (revision, timelineDuration).
    std::vector<int> visibleAnnotationIndices(double time, double timelineDuration,
                                              const std::vector<ZelAnnotation>& source,
                                              int revision,
                                              const AnnotationTimingProvider& timingProvider);
    void rebuildIfNeeded(const std::vector<ZelAnnotation>& source, int revision,
                         double timelineDuration, const AnnotationTimingProvider& timingProvider);
    // First short entry whose start is at least / above `time` (the count when none).
    std::size_t lowerBound(double time) const;
    std::size_t upperBound(double time) const;
    void invalidate();

    std::optional<int> cachedRevision() const { return m_cachedRevision; }
    const std::vector<Entry>& shortEntries() const { return m_shortEntries; }
    const std::vector<Entry>& longEntries() const { return m_longEntries; }

private:
    std::optional<int> m_cachedRevision;
    double m_cachedTimelineDuration = -1.0;
    std::vector<Entry> m_shortEntries; // sorted by start, then upper-case id
    std::vector<Entry> m_longEntries;  // source order
    double m_maximumShortDuration = 0;
};

// The editor's entry points: through the cache when a revision is given, else a scan.
std::vector<int> visibleAnnotationIndices(double time, double timelineDuration,
                                          const std::vector<ZelAnnotation>& source,
                                          std::optional<int> sourceRevision,
                                          EditorAnnotationVisibilityCache& cache);
std::vector<ZelAnnotation> visibleAnnotations(double time, double timelineDuration,
                                              const std::vector<ZelAnnotation>& source,
                                              std::optional<int> sourceRevision,
                                              EditorAnnotationVisibilityCache& cache);

} // namespace frambolt
