/*
 * Builds text keys for still frames, decodes the frames on the global thread pool and stores them
 * for the main thread to look up. prefetch() checks the editor's map, then the shared cache, then
 * the set of keys being loaded, and starts a job when none of them holds the key. The job fills
 * the shared cache from its pool thread; the map, the loading set and the `loaded` callback are
 * reached in a second step on the main thread. image() uses the same key function, so it needs the
 * same clip, time and rounded size as the prefetch.
 */
#include "editor/preview/preview_transition_stills.h"

#include "core/json.h"
#include "core/lru_cache.h"
#include "core/main_thread_check.h"
#include "media/thumbnail.h"
#include "project/file_system.h"
#include "project/timeline_queries.h"
#include "render/compositor/frame_plan.h"
#include "render/frame/media_window_geometry.h"
#include "render/frame/stage_geometry.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr int kSharedStillCount = 8;

LruCache<QString, QImage>& sharedCache()
{
    // Calls come from the main thread and from pool jobs alike, so a replacement for this cache
    // has to cope with concurrent use.
    static LruCache<QString, QImage> cache(kSharedStillCount);
    return cache;
}

QString fixed6(double value)
{
    // asprintf writes a point as decimal sign in any locale. Times that round to the same
    // millionth of a second share a key.
    return QString::asprintf("%.6f", value);
}

// Rounded half away from zero, as the keys write sizes.
long long roundedSide(double side)
{
    return std::llround(side);
}

QString standardizedPath(const QUrl& url)
{
    return FileSystem::standardizedFileURL(url).path();
}

bool isVideoPath(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == u"mov" || extension == u"mp4" || extension == u"m4v";
}

double clampedStillRate(double rate)
{
    // NaN is tested first because std::clamp would hand it back unchanged.
    return std::isnan(rate) ? 0.5 : std::clamp(rate, 0.5, 8.0);
}

// Where a still of the clip is read: a video at its time (the clip floored at 0.05 s), a
// picture at 0.
double loadFileTime(const TimelineClip& clip, double timelineTime)
{
    // With start 10, duration 4, offset 2 and rate 2, time 13 is 3 s into the clip and reads the
    // file at 8 s; time 20 is held at the clip's end and reads at 10 s. The key takes its time
    // from sourcePlaybackTime instead, so a change here leaves the keys as they were.
    const double local = std::min(std::max(timelineTime - clip.startTime, 0.0),
                                  std::max(clip.duration, kMinimumClipExtent));
    return std::max(0.0, clip.sourceStartOffset + local * clampedStillRate(clip.zoomPlaybackRate));
}

std::optional<QImage> decodeStill(const QString& path, bool isVideo, double fileTime, QSize size)
{
    if (isVideo) {
        auto frame = videoThumbnail(path, MediaTime::fromSeconds(fileTime), size);
        return frame ? std::optional(std::move(*frame)) : std::nullopt;
    }
    // A picture is asked for in a square box of the longer side: 640x360 becomes 640x640.
    const int side = std::max(size.width(), size.height());
    if (auto picture = imageThumbnail(path, QSize(side, side)))
        return std::move(*picture);
    // The fallback loads the picture unscaled, so a still can have other pixel dimensions than its
    // key names.
    QImage plain;
    if (plain.load(path))
        return plain;
    return std::nullopt;
}

} // namespace

QString sceneTransitionMediaFrameKey(const TimelineClip& clip, double timelineTime,
                                     QSizeF maxPixelSize)
{
    const double fileTime = sourcePlaybackTime(clip, std::max(timelineTime, clip.startTime));
    const long long width = std::max(roundedSide(maxPixelSize.width()), 1LL);
    const long long height = std::max(roundedSide(maxPixelSize.height()), 1LL);
    // The clip id comes first, so two clips cut from one file get separate stills even at the same
    // file time.
    return QStringList{uuidString(clip.id), standardizedPath(clip.sourceURL),
                       fixed6(std::max(clip.sourceStartOffset, 0.0)), fixed6(fileTime),
                       QStringLiteral("%1x%2").arg(width).arg(height)}
        .join(u'#');
}

QString sceneTransitionPreviewStateKey(const ZelEditorState& state)
{
    try {
        const std::string text = toJson(state).dump();
        const QString key = QString::fromUtf8(text.data(), qsizetype(text.size()));
        // fromUtf8 turns broken bytes into the replacement character, and different broken texts
        // could then read alike. A look whose own text holds that character takes the fallback as
        // well.
        if (!key.contains(QChar::ReplacementCharacter))
            return key;
    } catch (const std::exception&) {
    }
    // Only a look holding a number JSON cannot carry gets here.
    return QStringLiteral("ZelEditorState(cornerRadius: %1, annotations: %2)")
        .arg(state.cornerRadius)
        .arg(state.annotations.size());
}

QString sceneTransitionPreviewFrameKey(const TimelineClip& clip, const ZelEditorState& state,
                                       QSizeF stageSize, double timelineTime, double renderScale,
                                       const TimelineProject& timeline)
{
    const double t = std::max(timelineTime, clip.startTime);
    // `at` serves the segment and camera lookup alone; the key itself carries `t`, which is not
    // floored at 0.
    const double at = std::max(t, 0.0);
    const std::vector<TimelineClip> segments = screenSegments(timeline);
    const TimelineClip* segment = timelineClipAt(at, segments, kPlayheadLookupTolerance);
    const auto camera = cameraClipAt(at, segment, editorCameraClips(timeline), segments);
    QStringList fields{uuidString(clip.id),
                       standardizedPath(clip.sourceURL),
                       fixed6(std::max(clip.sourceStartOffset, 0.0)),
                       QStringLiteral("%1x%2")
                           .arg(roundedSide(stageSize.width()))
                           .arg(roundedSide(stageSize.height())),
                       fixed6(t),
                       QString::asprintf("%.3f", renderScale),
                       sceneTransitionPreviewStateKey(state)};
    // Both branches add four fields, so the key has the same number of fields with and without a
    // camera. A camera without a look of its own is keyed by the incoming clip's look.
    if (camera) {
        fields << uuidString(camera->id) << standardizedPath(camera->sourceURL)
               << fixed6(std::max(camera->sourceStartOffset, 0.0))
               << sceneTransitionPreviewStateKey(camera->editorState.value_or(state));
    } else {
        fields << QStringLiteral("no-camera") << QString() << QStringLiteral("0")
               << QStringLiteral("no-camera");
    }
    return fields.join(u'#');
}

double sceneTransitionStillScale(const QString& previewQuality)
{
    if (previewQuality == u"smooth")
        return 0.55;
    if (previewQuality == u"sharp")
        return 1.0;
    return 0.75;
}

QSizeF incomingMediaStillPixelSize(QSizeF stageSize, const ZelEditorState& nextLook, double scale)
{
    // The window is computed for a fixed 16:9 picture, so the size can be known without opening
    // the clip's file.
    const QRectF window = mainMediaWindowRect(stageSize, QSizeF(16, 9), nextLook);
    return QSizeF(scale * window.width(), scale * window.height());
}

std::optional<QSizeF> incomingCameraStillPixelSize(QSizeF stageSize, const TimelineClip& camera,
                                                   const ZelEditorState& nextLook, double scale)
{
    const auto layout = cameraPiPLayout(stageSize, camera.editorState.value_or(nextLook));
    if (!layout)
        return std::nullopt;
    return QSizeF(scale * layout->rect.width(), scale * layout->rect.height());
}

void removeAllSharedSceneTransitionMediaFrames()
{
    // The editors' own maps keep their stills; this empties the process-wide cache alone.
    sharedCache().removeAll();
}

// What a finishing load reaches on the main thread; `state` is cleared with its owner.
struct SceneTransitionStills::Shared {
    SceneTransitionFrameCache* state = nullptr;
    std::function<void()> loaded;
};

// `state` is kept by reference and by pointer, so it must outlive this object.
SceneTransitionStills::SceneTransitionStills(SceneTransitionFrameCache& state,
                                             std::function<void()> loaded)
    : m_state(state), m_shared(std::make_shared<Shared>(Shared{&state, std::move(loaded)}))
{
}

SceneTransitionStills::~SceneTransitionStills()
{
    // Running decodes are neither stopped nor waited for. They hold a weak pointer, so their
    // main-thread step finds no owner and returns, while the shared cache still gets the still.
    m_shared->state = nullptr;
    m_shared->loaded = {};
}

std::optional<QImage> SceneTransitionStills::image(const TimelineClip& clip, double timelineTime,
                                                   QSizeF maxPixelSize) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QString key = sceneTransitionMediaFrameKey(clip, timelineTime, maxPixelSize);
    if (const auto found = m_state.sceneTransitionMediaFrames.find(key);
        found != m_state.sceneTransitionMediaFrames.end())
        return found->second;
    return sharedCache().object(key);
}

void SceneTransitionStills::prefetch(const TimelineClip& clip, double timelineTime,
                                     QSizeF maxPixelSize)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Written as a negated comparison so that NaN is turned away too, before llround gets it.
    if (!(maxPixelSize.width() > 1) || !(maxPixelSize.height() > 1))
        return;
    const QString key = sceneTransitionMediaFrameKey(clip, timelineTime, maxPixelSize);
    if (m_state.sceneTransitionMediaFrames.contains(key))
        return;
    if (auto shared = sharedCache().object(key)) {
        // Adopting the still keeps it for this editor after the shared cache drops it. `loaded` is
        // not called, as image() could already find it there.
        m_state.sceneTransitionMediaFrames[key] = std::move(*shared);
        return;
    }
    if (m_state.sceneTransitionMediaFrameLoadKeys.contains(key))
        return;
    // Everything the job needs is worked out here and captured by value, so the pool thread
    // touches neither the clip nor m_state.
    const QString path = FileSystem::standardizedFileURL(clip.sourceURL).toLocalFile();
    const bool isVideo = isVideoPath(path);
    const double fileTime = isVideo ? loadFileTime(clip, timelineTime) : 0.0;
    // Rounded up, while the key rounds to nearest: a width of 337.2 is keyed as 337 and decoded
    // for 338.
    const QSize size(int(std::ceil(maxPixelSize.width())), int(std::ceil(maxPixelSize.height())));
    // Marked before the job starts, so repeated calls during the decode do not queue the same
    // still again.
    m_state.sceneTransitionMediaFrameLoadKeys.insert(key);
    ++m_loadsStarted;
    startOnPool(*QThreadPool::globalInstance(), [weak = std::weak_ptr<Shared>(m_shared), key, path,
                                                 isVideo, fileTime, size] {
        std::optional<QImage> still = decodeStill(path, isVideo, fileTime, size);
        if (still)
            sharedCache().setObject(key, *still);
        invokeOnThreadOf(QCoreApplication::instance(), [weak, key, still = std::move(still)] {
            const auto shared = weak.lock();
            if (!shared || !shared->state)
                return;
            // Erased after a failed decode as well; a key left behind would make later prefetches
            // of it return early.
            shared->state->sceneTransitionMediaFrameLoadKeys.erase(key);
            if (!still)
                return; // nothing is stored: the next prefetch tries again
            shared->state->sceneTransitionMediaFrames[key] = *still;
            // Called after the still is in the map, so a redraw started from here finds it.
            if (shared->loaded)
                shared->loaded();
        });
    });
}

void SceneTransitionStills::clear()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_state.sceneTransitionMediaFrames.clear();
    // Loads under way go on. With their keys forgotten, a prefetch of the same still may start a
    // second decode before the first one ends.
    m_state.sceneTransitionMediaFrameLoadKeys.clear();
}

} // namespace frambolt
