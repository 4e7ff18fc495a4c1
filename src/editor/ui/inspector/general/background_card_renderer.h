#pragma once

// Draws the background preview card's picture off the main thread: the segment's background
// exactly as the stage draws it (the frame seam's background functions), at the card's pixel
// size; in video mode a frame of the background movie. The newest request wins: a result
// that arrives after a later request was made is dropped.
//
// Thread contract: the object lives on the main thread; drawing runs on the global pool and
// reports back with a queued call.

#include "project/zel_editor_state.h"
#include "render/backgrounds/background_pictures.h"
#include "render/frame/frame_request.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <map>
#include <memory>
#include <optional>

namespace frambolt {

class BackgroundCardRenderer : public QObject {
    Q_OBJECT
public:
    explicit BackgroundCardRenderer(std::shared_ptr<BackgroundPictures> pictures,
                                    QObject* parent = nullptr);

    // Draws `look`'s background at `pixelSize`; an equal request to the last one is ignored.
    void request(const ZelEditorState& look, QSize pixelSize);
    const QImage& image() const { return m_image; }
    // Waits for the drawing in flight (tests).
    void waitForIdle();

signals:
    void imageChanged();

private:
    std::shared_ptr<BackgroundPictures> m_pictures;
    std::shared_ptr<std::map<QString, QImage>> m_movieFrames; // by path; main thread
    QImage m_image;
    std::optional<FrameRequest> m_lastRequest; // the last drawing asked for
    quint64 m_generation = 0;
    int m_inFlight = 0;
};

} // namespace frambolt
