#include "editor/model/publish/cover/default_cover_composer.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace frambolt {

// Hands out the pictures kept from the last cover where the same need of an unchanged file
// comes again, and reads (and keeps) the others from `source`.
class DefaultCoverComposer::KeptPictureSource final : public FrameSource {
public:
    KeptPictureSource(FrameSource& source, std::vector<DefaultCoverComposer::KeptPicture> kept,
                      const std::vector<SourceFrameNeed>& needs,
                      const std::vector<DefaultCoverComposer::FileStamp>& files)
        : m_source(source), m_kept(std::move(kept)), m_needs(needs), m_files(files)
    {
    }

    std::expected<QImage, FrameSourceError> frame(const SourceFrameNeed& need) override
    {
        const auto at = std::ranges::find(m_needs, need);
        const DefaultCoverComposer::FileStamp* file =
            at == m_needs.end() ? nullptr : &m_files[std::size_t(at - m_needs.begin())];
        if (file && file->size >= 0) {
            const auto kept = std::ranges::find_if(
                m_kept, [&](const auto& k) { return k.need == need && k.file == *file; });
            if (kept != m_kept.end()) {
                read.push_back(*kept);
                return kept->picture;
            }
        }
        auto picture = m_source.frame(need);
        if (picture && file && file->size >= 0)
            read.push_back({need, *file, *picture});
        return picture;
    }

    std::vector<DefaultCoverComposer::KeptPicture> read; // what this cover drew from

private:
    FrameSource& m_source;
    std::vector<DefaultCoverComposer::KeptPicture> m_kept;
    const std::vector<SourceFrameNeed>& m_needs;
    const std::vector<DefaultCoverComposer::FileStamp>& m_files;
};

DefaultCoverComposer::DefaultCoverComposer(std::shared_ptr<BackgroundPictures> pictures,
                                           FrameAnnotationServices annotations)
    : m_annotations(std::move(annotations)), m_composer(std::move(pictures))
{
}

DefaultCoverComposer::Inputs DefaultCoverComposer::inputsOf(const FrameProjectSnapshot& snapshot,
                                                            double time)
{
    Inputs inputs{snapshot, time, {}, planFrame(snapshot, time).needs};
    inputs.snapshot.mouseTraces.clear(); // a still shows no recorded pointer
    for (const SourceFrameNeed& need : inputs.needs) {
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
    const std::lock_guard lock(m_mutex);
    if (m_lastInputs && *m_lastInputs == inputs)
        return m_lastCover;
    // Let go before composing: once nobody else holds it either, the new cover is drawn into
    // its memory.
    m_lastInputs.reset();
    m_lastCover = QImage();
    KeptPictureSource pictures(source, std::exchange(m_pictures, {}), inputs.needs, inputs.files);
    auto cover = m_composer.compose(snapshot, time, pictures, m_annotations);
    m_pictures = std::move(pictures.read);
    if (cover) {
        m_lastInputs = std::move(inputs);
        m_lastCover = *cover;
    }
    // A failure is not kept: the next cover tries again.
    return cover;
}

} // namespace frambolt
