#pragma once

// The sound preview's bar waveform: the file's levels from the timeline's waveform table (the
// placeholder bars while they load or cannot be read), lit up to the playback position.
//
// Thread contract: main thread only.

#include <QWidget>

#include <vector>

namespace frambolt {

class MediaPreviewWaveformView : public QWidget {
    Q_OBJECT
public:
    explicit MediaPreviewWaveformView(QWidget* parent = nullptr);

    // Display levels (empty: the placeholder) and the progress 0 … 1.
    void setLevels(std::vector<float> levels);
    void setProgress(double progress);
    const std::vector<float>& levels() const { return m_levels; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<float> m_levels;
    double m_progress = 0;
};

} // namespace frambolt
