/*
 * Turns an editor look into a background picture on a pool thread and publishes it on the main
 * thread. `request` drops repeats, takes a snapshot and starts a job under a new generation
 * number; the job posts its result back, where the image, the movie frame cache and the counters
 * are changed without locks.
 */
#include "editor/ui/inspector/general/background_card_renderer.h"

#include "export/sources/background_video_source.h"
#include "render/backgrounds/frame_background.h"
#include "render/backgrounds/stage_background.h"
#include "render/frame/frame_request.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace frambolt {

namespace {

// A frame a tenth of a second in (past a black first frame), else none.
QImage firstMovieFrame(const QString& path)
{
    // A ten second movie is read at 0.1 s, one of 0.12 s at 0.06 s, so the time stays inside the
    // movie. Failure gives a null image.
    auto provider = makeBackgroundVideoFrameProvider(path);
    if (!provider)
        return {};
    return provider->frame(std::min(0.1, provider->durationSeconds() / 2)).value_or(QImage());
}

} // namespace

BackgroundCardRenderer::BackgroundCardRenderer(std::shared_ptr<BackgroundPictures> pictures,
                                               QObject* parent)
    : QObject(parent), m_pictures(std::move(pictures)),
      m_movieFrames(std::make_shared<std::map<QString, QImage>>())
{
    // The pool job dereferences the pictures, so null is replaced by an empty set.
    if (!m_pictures)
        m_pictures = std::make_shared<BackgroundPictures>(QStringList{});
}

void BackgroundCardRenderer::request(const ZelEditorState& look, QSize pixelSize)
{
    // Leaves before the request is recorded, so an empty size can't count as the last drawing.
    if (pixelSize.isEmpty())
        return;
    FrameRequest frame;
    frame.stageSize = pixelSize;
    frame.target = FrameRenderTarget::preview;
    frame.look = look;
    const bool video = backgroundMode(look) == EditorBackgroundMode::video;
    // A still background is decided by its background fields alone (the compositor's own
    // rule), so a zoom, caption or layout edit draws nothing again; a movie is compared whole.
    if (m_lastRequest &&
        (video ? m_lastRequest->look == look && m_lastRequest->stageSize == pixelSize
               : backgroundMode(m_lastRequest->look) != EditorBackgroundMode::video &&
                     sameStaticBackground(*m_lastRequest, frame)))
        return;
    m_lastRequest = frame;
    const quint64 generation = ++m_generation;

    QString moviePath;
    if (video && look.uploadedBackgroundVideoURL)
        moviePath = look.uploadedBackgroundVideoURL->toLocalFile();
    // Presence of the key counts, not the picture: a movie whose read gave a null image isn't
    // opened again.
    const auto cached = m_movieFrames->find(moviePath);
    const bool haveFrame = cached != m_movieFrames->end();
    if (haveFrame)
        frame.backgroundVideoFrame = cached->second;

    ++m_inFlight;
    QPointer<BackgroundCardRenderer> self(this);
    auto pictures = m_pictures;
    startOnPool(*QThreadPool::globalInstance(), [self, pictures, frame, video, moviePath, haveFrame,
                                                 generation]() mutable {
        QImage movieFrame;
        if (video && !haveFrame && !moviePath.isEmpty()) {
            movieFrame = firstMovieFrame(moviePath);
            frame.backgroundVideoFrame = movieFrame;
        }
        QImage image =
            video ? videoStageBackground(frame) : staticStageBackground(frame, *pictures);
        // Posted to the application because this object may be gone by now; `self` is tested on
        // the main thread.
        invokeOnThreadOf(QCoreApplication::instance(),
                         [self, image = std::move(image), movieFrame = std::move(movieFrame),
                          moviePath, video, haveFrame, generation] {
                             if (!self)
                                 return;
                             // Counted down before the generation test, so a superseded job still
                             // lets `waitForIdle` finish.
                             --self->m_inFlight;
                             if (video && !haveFrame && !moviePath.isEmpty())
                                 (*self->m_movieFrames)[moviePath] = movieFrame;
                             if (generation != self->m_generation)
                                 return;
                             self->m_image = image;
                             emit self->imageChanged();
                         });
    });
}

void BackgroundCardRenderer::waitForIdle()
{
    // Results arrive as posted events, so waiting for the pool alone would never bring the count
    // to zero.
    while (m_inFlight > 0) {
        QThreadPool::globalInstance()->waitForDone(50);
        QCoreApplication::processEvents();
    }
}

} // namespace frambolt
