/*
 * Composes the default cover and keeps the last one, so that asking again with equal inputs
 * returns it without drawing. Equal means the same snapshot (mouse traces left out), the same time
 * and unchanged stamps of the files the frame needs.
 */
#include "editor/publish/cover/default_cover_composer.h"

#include <QFileInfo>

namespace frambolt {

DefaultCoverComposer::DefaultCoverComposer(std::shared_ptr<BackgroundPictures> pictures,
                                           FrameAnnotationServices annotations)
    : m_annotations(std::move(annotations)), m_composer(std::move(pictures))
{
}

DefaultCoverComposer::Inputs DefaultCoverComposer::inputsOf(const FrameProjectSnapshot& snapshot,
                                                            double time)
{
    Inputs inputs{snapshot, time, {}};
    inputs.snapshot.mouseTraces.clear(); // a still shows no recorded pointer
    for (const SourceFrameNeed& need : planFrame(snapshot, time).needs) {
        // Size -1 stands for a missing or non-local file, so a file that appears later changes the
        // stamp and leads to a new cover.
        FileStamp stamp{need.sourceURL.toString(), -1, {}};
        if (need.sourceURL.isLocalFile()) {
            const QFileInfo file(need.sourceURL.toLocalFile());
            if (file.exists()) {
                stamp.size = file.size();
                stamp.modified = file.lastModified();
            }
        }
        inputs.files.push_back(std::move(stamp));
    }
    return inputs;
}

std::expected<QImage, FeatureError>
DefaultCoverComposer::compose(const FrameProjectSnapshot& snapshot, double time,
                              FrameSource& source)
{
    Inputs inputs = inputsOf(snapshot, time);
    // Held while composing too: a second caller waits and can then get the kept cover.
    const std::lock_guard lock(m_mutex);
    if (m_lastInputs && *m_lastInputs == inputs)
        return m_lastCover;
    auto cover = m_composer.compose(snapshot, time, source, m_annotations);
    if (cover) {
        m_lastInputs = std::move(inputs);
        m_lastCover = *cover;
    } else {
        m_lastInputs.reset(); // a failure is not kept: the next cover tries again
        m_lastCover = QImage();
    }
    return cover;
}

} // namespace frambolt
