/*
 * Lays out volume, playback and scrubber controls for the gallery preview and keeps them in step
 * with the preview controller. Input goes out as controller calls, or through a workspace binding
 * for the scrubber position; transportChanged comes back into refresh(), which rewrites labels,
 * icons and sliders from the controller's state. Two guards keep that circle from feeding itself:
 * refresh() blocks the sliders' signals while it writes, and it leaves the scrubber alone while
 * the user holds it. The symbol button serves both as a clickable control and, once made
 * decorative, as a plain icon.
 */
#include "editor/ui/gallery/media_preview_transport_bar.h"

#include "core/clock_text.h"
#include "editor/editor_read_port.h"
#include "editor/ui/editor_icons.h"
#include "editor/ui/gallery/media_gallery_style.h"
#include "editor/media_gallery/media_preview_controller.h"
#include "editor/workspace/workspace_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace frambolt {

namespace {

// QSlider holds whole numbers, so values are scaled. A volume of 0.5 is position 500; a scrubber
// time of 12.345 seconds is position 12345, one step per millisecond.
constexpr int kTransportSliderSteps = 1000; // scrubber and volume positions per unit

QLabel* timeText(double opacity, Qt::Alignment alignment, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("0:00.00"), parent);
    QFont font = media_gallery_style::font(11, QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    // The style hint above lets Qt choose a fixed-pitch font where no family of this name exists.
    // Equal digit widths keep the running time from jittering.
    font.setFamily(QStringLiteral("monospace"));
    label->setFont(font);
    // A fixed width keeps the scrubber from shifting as the time gains digits.
    label->setFixedWidth(58);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setStyleSheet(
        QStringLiteral("color: %1;").arg(editor_palette::white(opacity).name(QColor::HexArgb)));
    return label;
}

QSlider* smallSlider(QColor accent, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    // The sub-page is the part left of the handle, so the accent colour marks what has been
    // passed. The handle's margin of -4 lets it stand out above and below the 4-pixel groove: 4 +
    // 4 + 4 is 12 high, as wide as it is, and a radius of 6 makes it a circle.
    slider->setStyleSheet(
        QStringLiteral(
            "QSlider::groove:horizontal { height: 4px; border-radius: 2px;"
            " background: rgba(255,255,255,46); }"
            "QSlider::sub-page:horizontal { border-radius: 2px; background: %1; }"
            "QSlider::handle:horizontal { width: 12px; margin: -4px 0;"
            " border-radius: 6px; background: white; }"
            "QSlider::sub-page:horizontal:disabled { background: rgba(255,255,255,30); }")
            .arg(accent.name(QColor::HexRgb)));
    return slider;
}

} // namespace

// --- symbol button -----------------------------------------------------------------------

MediaPreviewSymbolButton::MediaPreviewSymbolButton(const QString& symbol, const QString& label,
                                                   bool primary, QWidget* parent)
    : QWidget(parent), m_primary(primary)
{
    setSymbol(symbol, label);
    setFixedSize(primary ? 34 : 30, primary ? 34 : 30);
    setCursor(Qt::PointingHandCursor);
}

void MediaPreviewSymbolButton::setSymbol(const QString& symbol, const QString& label)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // refresh() calls this on every transport change; leaving early when nothing differs saves a
    // repaint each time.
    if (symbol == m_symbol && toolTip() == label)
        return;
    m_symbol = symbol;
    setToolTip(label);
    setAccessibleName(label);
    update();
}

// Turns the button into a plain icon: no plate behind it, no hand cursor and no clicked signal. It
// replaces the size and cursor set by the constructor, and there is no way back.
void MediaPreviewSymbolButton::setDecorative(double side, double opacity)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_decorative = true;
    m_opacity = opacity;
    setFixedSize(int(side), int(side));
    setCursor(Qt::ArrowCursor);
}

void MediaPreviewSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_decorative) {
        editor_icons::drawIcon(p, m_symbol, QRectF(rect()), editor_palette::white(m_opacity));
        return;
    }
    const double radius = m_primary ? 11 : 9;
    p.setPen(Qt::NoPen);
    p.setBrush(editor_palette::white(m_primary ? 0.18 : 0.10));
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    const double side = (m_primary ? 12 : 11) * 1.3;
    // Centres the icon: a primary one is 12 * 1.3 = 15.6 wide and starts at 9.2 in the 34-pixel
    // button.
    const QRectF target(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
    editor_icons::drawIcon(p, m_symbol, target, editor_palette::white(m_primary ? 0.96 : 0.84));
}

void MediaPreviewSymbolButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The click counts on release, and only with the pointer still inside, so a press can be given
    // up by dragging off the button.
    if (!m_decorative && event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit clicked();
}

// --- transport bar -----------------------------------------------------------------------

MediaPreviewTransportBar::MediaPreviewTransportBar(
    const EditorReadPort& reads, MediaGalleryPreviewController& mediaGalleryPreview,
    WorkspaceController& workspace, QWidget* parent)
    : QWidget(parent), m_mediaGalleryPreview(mediaGalleryPreview), m_workspace(workspace)
{
    setObjectName(QStringLiteral("mediaGalleryPreviewTransport"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);

    auto* volumeGroup = new QWidget(this);
    volumeGroup->setMinimumWidth(136);
    auto* volumeRow = new QHBoxLayout(volumeGroup);
    volumeRow->setContentsMargins(0, 0, 0, 0);
    volumeRow->setSpacing(8);
    m_volumeIcon = new MediaPreviewSymbolButton(QStringLiteral("speaker.wave.2.fill"), QString(),
                                                false, volumeGroup);
    m_volumeIcon->setDecorative(14, 0.78);
    m_volume =
        smallSlider(media_gallery_style::kindColor(MediaGalleryAssetKind::sound), volumeGroup);
    m_volume->setObjectName(QStringLiteral("mediaGalleryPreviewVolume"));
    // Must be set before the first refresh(), because a slider's default range of 0 to 99 would
    // cut the volume position down.
    m_volume->setRange(0, kTransportSliderSteps);
    // Icon 14, gap 8 and slider 104 make 126, which fits the group's minimum of 136; the stretch
    // takes what is left.
    m_volume->setFixedWidth(104);
    volumeRow->addWidget(m_volumeIcon);
    volumeRow->addWidget(m_volume);
    volumeRow->addStretch();
    row->addWidget(volumeGroup);
    // This stretch and the one after the buttons share the spare width on both sides of them.
    row->addStretch();

    m_back = new MediaPreviewSymbolButton(QStringLiteral("gobackward.10"),
                                          QStringLiteral("Back 10 Seconds"), false, this);
    m_play = new MediaPreviewSymbolButton(QStringLiteral("play.fill"), QStringLiteral("Play"), true,
                                          this);
    m_forward = new MediaPreviewSymbolButton(QStringLiteral("goforward.10"),
                                             QStringLiteral("Forward 10 Seconds"), false, this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(m_back);
    buttons->addWidget(m_play);
    buttons->addWidget(m_forward);
    row->addLayout(buttons);
    row->addStretch();

    auto* timeGroup = new QWidget(this);
    timeGroup->setMaximumWidth(430);
    auto* timeRow = new QHBoxLayout(timeGroup);
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(10);
    m_time = timeText(0.78, Qt::AlignRight, timeGroup);
    m_scrubber =
        smallSlider(media_gallery_style::kindColor(MediaGalleryAssetKind::sound), timeGroup);
    m_scrubber->setObjectName(QStringLiteral("mediaGalleryPreviewScrubber"));
    m_scrubber->setMinimumWidth(220);
    m_scrubber->setMaximumWidth(320);
    m_duration = timeText(0.60, Qt::AlignLeft, timeGroup);
    timeRow->addWidget(m_time);
    timeRow->addWidget(m_scrubber, 1);
    timeRow->addWidget(m_duration);
    row->addWidget(timeGroup, 1);

    connect(m_back, &MediaPreviewSymbolButton::clicked, this, [this] { controller().skip(-10); });
    connect(m_forward, &MediaPreviewSymbolButton::clicked, this, [this] { controller().skip(10); });
    connect(m_play, &MediaPreviewSymbolButton::clicked, this,
            [this] { controller().togglePlayback(); });
    // valueChanged covers dragging, keys and the wheel alike. The writes made by refresh() do not
    // come through here, because it blocks the slider's signals.
    connect(m_volume, &QSlider::valueChanged, this,
            [this](int value) { controller().setVolume(double(value) / kTransportSliderSteps); });
    // The scrubbing state lasts from press to release; the preview sheet also reads it to keep
    // this bar visible during a drag.
    connect(m_scrubber, &QSlider::sliderPressed, this, [this] { controller().setScrubbing(true); });
    // sliderMoved reports the user's drag only. The position goes back to seconds, so 12345 sets
    // 12.345.
    connect(m_scrubber, &QSlider::sliderMoved, this, [this](int value) {
        m_workspace.mediaGalleryPreviewScrubberBinding().set(double(value) / kTransportSliderSteps);
        // Updates the time label at once; the scrubber itself is skipped because it is held down.
        refresh();
    });
    connect(m_scrubber, &QSlider::sliderReleased, this,
            [this] { controller().setScrubbing(false); });
    connect(&controller(), &MediaGalleryPreviewController::transportChanged, this,
            &MediaPreviewTransportBar::refresh);
    refresh();
}

MediaGalleryPreviewController& MediaPreviewTransportBar::controller() const
{
    return m_mediaGalleryPreview;
}

void MediaPreviewTransportBar::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const MediaGalleryPreviewController& preview = controller();
    // A negative duration is treated as 0.
    const double duration = std::max(preview.resolvedDuration(), 0.0);
    // Limits the shown time to the range from 0 to the duration, so a position of 12.4 in a clip
    // of 12.3 seconds reads as the end.
    const double shown = std::min(duration, std::max(preview.displayedTime(), 0.0));
    m_time->setText(roundedClockTime(shown));
    m_duration->setText(roundedClockTime(duration));
    m_play->setSymbol(preview.isPlaying() ? QStringLiteral("pause.fill")
                                          : QStringLiteral("play.fill"),
                      preview.isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_volumeIcon->setSymbol(preview.volumeIconName(), QString());
    {
        // Without the blocker, setValue() would send the rounded volume back to the controller:
        // 0.3337 becomes position 334 and would return as 0.334. The slider still repaints, since
        // that does not depend on its signals.
        const QSignalBlocker block(m_volume);
        m_volume->setValue(int(std::lround(preview.volume() * kTransportSliderSteps)));
    }
    // While the user drags, the handle belongs to the pointer; writing a position here would pull
    // it away.
    if (!m_scrubber->isSliderDown()) {
        const QSignalBlocker block(m_scrubber);
        // The range goes first because setValue() limits to the current range: after a 5-second
        // clip, position 60000 of a 90-second one would stop at 5000. The floor of 0.05 keeps at
        // least 50 steps, so the range is never empty.
        m_scrubber->setRange(0, int(std::lround(std::max(duration, 0.05) * kTransportSliderSteps)));
        m_scrubber->setValue(int(std::lround(
            m_workspace.mediaGalleryPreviewScrubberBinding().get() * kTransportSliderSteps)));
    }
    // Uses the same 0.05 as the floor above: with a duration that short or unknown there is
    // nothing to scrub.
    m_scrubber->setEnabled(duration > 0.05);
}

void MediaPreviewTransportBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(editor_palette::white(0.12), 1));
    p.setBrush(editor_palette::black(0.56));
    // The half-pixel inset keeps the one-pixel outline sharp and inside the bar.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

} // namespace frambolt
