/*
 * Two rows that show and edit the volume and the mute state of one clip. Input goes to the
 * controllers, and refresh writes the timeline's value back into the widgets with their signals
 * blocked, so that showing a value is never taken for an edit. The rows fill themselves once when
 * built; after that their owner has to call refresh on each change.
 */
#include "editor/ui/inspector/audio/audio_level_rows.h"

#include "editor/editor_read_port.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/audio/audio_pane_parts.h"
#include "editor/ui/inspector/timing/clip_timing_rows.h"
#include "editor/audio/clip_audio_controller.h"
#include "editor/timing/layer_timing_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace frambolt {

namespace {

constexpr int kVolumeSliderSteps = 1000; // the slider's 0…1 in thousandths

} // namespace

AudioVolumeRow::AudioVolumeRow(const EditorReadPort& reads, ClipAudioController& clipAudio,
                               AudioLevelClipKind kind, const QUuid& clipID, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_clipAudio(clipAudio), m_kind(kind), m_clipID(clipID)
{
    setObjectName(QStringLiteral("audioVolumeRow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->addWidget(audio_pane::label(QStringLiteral("Volume"), 11.5, QFont::Medium,
                                        editor_palette::white(0.82), this));
    header->addStretch(1);
    m_percent = audio_pane::label({}, 11, QFont::Normal, editor_palette::white(0.55), this);
    m_percent->setObjectName(QStringLiteral("audioVolumePercent"));
    // Digits of equal width keep the figure steady while it changes; the style hint guides the
    // choice of font where no family has that name.
    QFont mono = m_percent->font();
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    m_percent->setFont(mono);
    header->addWidget(m_percent);
    layout->addLayout(header);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(10);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("audioVolumeSlider"));
    m_slider->setRange(0, kVolumeSliderSteps);
    controls->addWidget(m_slider, 1);
    m_reset = new QPushButton(QStringLiteral("Reset"), this);
    m_reset->setObjectName(QStringLiteral("audioVolumeReset"));
    m_reset->setFlat(true);
    QFont resetFont = m_reset->font();
    resetFont.setPointSizeF(11);
    resetFont.setWeight(QFont::Medium);
    m_reset->setFont(resetFont);
    m_reset->setStyleSheet(QStringLiteral(
        "QPushButton { color: rgba(255,255,255,0.65); border: none; background: transparent; }"
        "QPushButton:disabled { color: rgba(255,255,255,0.25); }"));
    controls->addWidget(m_reset);
    layout->addLayout(controls);

    connect(m_slider, &QSlider::valueChanged, this, &AudioVolumeRow::sliderMoved);
    // Ends the gesture that the value changes during a drag belong to; sliderMoved leaves it open
    // while the handle is held.
    connect(m_slider, &QSlider::sliderReleased, this,
            [this] { m_clipAudio.finishAudioVolumeDrag(); });
    connect(m_reset, &QPushButton::clicked, this,
            [this] { m_clipAudio.resetAudioVolume(m_kind, m_clipID); });
    refresh();
}

// Turns the slider's step into a volume, so step 250 is sent as 0.25. Each change is sent at once,
// which lets the timeline follow the drag live.
void AudioVolumeRow::sliderMoved(int value)
{
    ClipAudioController& audio = m_clipAudio;
    audio.dragAudioVolume(m_kind, m_clipID, double(value) / kVolumeSliderSteps);
    // A key press or a click on the groove is a whole gesture of its own.
    if (!m_slider->isSliderDown())
        audio.finishAudioVolumeDrag();
}

QString AudioVolumeRow::percentText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_percent->text();
}

void AudioVolumeRow::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Read from the timeline and not from the slider, so the text shows the stored volume even in
    // the middle of a drag.
    const double volume = clipAudioVolume(m_reads.state().editorTimeline, m_kind, m_clipID);
    m_percent->setText(formattedAudioVolume(volume));
    // A drag triggers refreshes of its own; writing the value back then could pull the handle away
    // from the pointer. Outside a drag the blocker keeps setValue from reaching sliderMoved as a
    // new edit.
    if (!m_slider->isSliderDown()) {
        const QSignalBlocker block(m_slider);
        // Rounded to the nearest step: 0.3337 becomes 333.7 and then 334, where a plain cast would
        // give 333.
        m_slider->setValue(int(std::lround(clampedAudioVolume(volume) * kVolumeSliderSteps)));
    }
    // Reset is offered only when the volume is further from 1.0 than the tolerance, so a tiny
    // rounding difference does not enable it.
    m_reset->setEnabled(std::abs(volume - 1.0) > kAudioVolumeTolerance);
}

AudioMuteRow::AudioMuteRow(const EditorReadPort& reads, ClipAudioController& clipAudio,
                           LayerTimingController& layerTiming, AudioLevelClipKind kind,
                           const QUuid& clipID, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_clipAudio(clipAudio), m_layerTiming(layerTiming),
      m_kind(kind), m_clipID(clipID)
{
    setObjectName(QStringLiteral("audioMuteRow"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(audio_pane::label(QStringLiteral("Mute"), 11.5, QFont::Medium,
                                        editor_palette::white(0.82), this));
    layout->addStretch(1);
    m_switch = new QCheckBox(this);
    m_switch->setObjectName(QStringLiteral("audioMuteSwitch"));
    styleMuteSwitch(*m_switch);
    layout->addWidget(m_switch);
    // Mute has two routes: screen clips go through the layer timing controller, camera and
    // standalone audio clips through the clip audio controller. A new kind would take the second
    // route.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool muted) {
        if (m_kind == AudioLevelClipKind::screen)
            m_layerTiming.setScreenClipMuted(m_clipID, muted);
        else
            m_clipAudio.setClipMuted(m_kind, m_clipID, muted);
    });
    refresh();
}

void AudioMuteRow::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Without the blocker, a mute state changed elsewhere would fire toggled here and be sent to
    // the controller again as a user's edit.
    const QSignalBlocker block(m_switch);
    m_switch->setChecked(clipIsMuted(m_reads.state().editorTimeline, m_kind, m_clipID));
}

} // namespace frambolt
