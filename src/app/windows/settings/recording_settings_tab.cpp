/*
 * Builds the Recording tab's controls and keeps them in step with the capture preferences. Each
 * control writes its own preference as soon as it changes, and capturePreferencesChanged brings
 * control back to refresh(), which redraws the whole tab from the stored values. The constructor
 * creates all widgets first and calls refresh() last, because refresh() dereferences them without
 * checks. Switches and the slider are set with their signals blocked, so showing a value never
 * writes it.
 */
#include "app/model/state/app_preferences.h"
#include "app/flows/recording/cursor_image_choice.h"
#include "app/flows/capture/capture_settings_rules.h"
#include "app/windows/settings/setting_row.h"
#include "app/windows/settings/settings_option_tabs.h"
#include "app/windows/settings/settings_style.h"
#include "app/windows/settings/settings_tabs.h"
#include "capture/desktop_icons_service.h"
#include "core/enum_cases.h"
#include "core/main_thread_check.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <optional>

namespace frambolt {

namespace cs = capture_settings;

namespace {

// The role is set before the label is first shown, because a style sheet that selects on a dynamic
// property is not evaluated again by itself when the property changes later.
QLabel* roleLabel(const QString& text, const char* role)
{
    auto* label = new QLabel(text);
    label->setProperty("role", role);
    return label;
}

} // namespace

// The cloud project flag is taken once, here, and nothing in the tab updates it; refresh() uses it
// for the notes on the two automatic audio rows.
RecordingSettingsTab::RecordingSettingsTab(AppPreferences& preferences,
                                           CursorImageChoice& cursorImage, bool hasCloudProject)
    : m_preferences(preferences), m_cursorImage(cursorImage), m_hasCloudProject(hasCloudProject)
{
    // Capturing this reference by reference binds the handlers to the preferences object, not to
    // the local name, so they stay valid after the constructor returns. The preferences must
    // outlive the tab.
    AppPreferences& p = preferences;
    // Generic, so one lambda serves all four option rows: the enum type of the argument picks the
    // optionTitle overload.
    const auto title = [](auto value) { return cs::optionTitle(value); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(0);

    m_frameRate = SettingsOptionTabs::of<RecordingFrameRate>(
        QStringLiteral("Frame rate"), allCases<RecordingFrameRate>(), title,
        [&p](RecordingFrameRate rate) {
            p.setCapturePreference(&CapturePreferences::frameRate, rate);
        });
    column->addWidget(new SettingRow(QStringLiteral("Frame rate"),
                                     QStringLiteral("Video recording framerate."), m_frameRate));
    m_resolution = SettingsOptionTabs::of<RecordingResolution>(
        QStringLiteral("Resolution"), allCases<RecordingResolution>(), title,
        [&p](RecordingResolution resolution) {
            p.setCapturePreference(&CapturePreferences::recordingResolution, resolution);
        });
    column->addWidget(new SettingRow(QStringLiteral("Resolution"),
                                     QStringLiteral("Recording output size."), m_resolution));
    // Unlike frame rate and resolution, which list all enum cases, quality and cursor style list
    // only what the offered functions return. A new enum case therefore doesn't appear here by
    // itself.
    m_quality = SettingsOptionTabs::of<RecordingQuality>(
        QStringLiteral("Recording quality"), cs::offeredRecordingQualities(), title,
        [&p](RecordingQuality quality) {
            p.setCapturePreference(&CapturePreferences::recordingQuality, quality);
        });
    column->addWidget(new SettingRow(QStringLiteral("Recording quality"),
                                     QStringLiteral("Codec profile and compression preset."),
                                     m_quality));
    m_cursorStyle = SettingsOptionTabs::of<RecordingCursorStyle>(
        QStringLiteral("Cursor style"), cs::offeredCursorStyles(), title,
        [&p](RecordingCursorStyle style) {
            p.setCapturePreference(&CapturePreferences::recordingCursorStyle, style);
        });
    column->addWidget(new SettingRow(
        QStringLiteral("Cursor style"),
        QStringLiteral("Appearance preset for the recording cursor feature."), m_cursorStyle));

    auto* size = new QWidget;
    size->setMinimumWidth(320);
    auto* sizeColumn = new QVBoxLayout(size);
    sizeColumn->setContentsMargins(0, 0, 0, 0);
    sizeColumn->setSpacing(8);
    m_cursorSizeText = roleLabel({}, "sliderValue");
    sizeColumn->addWidget(m_cursorSizeText, 0, Qt::AlignRight);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(10);
    sliderRow->addStretch();
    sliderRow->addWidget(roleLabel(QStringLiteral("100%"), "sliderEnd"));
    m_cursorSize = new QSlider(Qt::Horizontal);
    m_cursorSize->setAccessibleName(QStringLiteral("Cursor size"));
    // The slider counts in percent. From 100, an arrow key goes to 105 and a page step to 150, but
    // dragging can stop at any whole number between, such as 237.
    m_cursorSize->setRange(100, 800);
    m_cursorSize->setSingleStep(5);
    m_cursorSize->setPageStep(50);
    m_cursorSize->setFixedWidth(220);
    sliderRow->addWidget(m_cursorSize);
    sliderRow->addWidget(roleLabel(QStringLiteral("800%"), "sliderEnd"));
    sizeColumn->addLayout(sliderRow);
    // Connected only after setRange(): a new slider stands at 0, and the range moves it to 100.
    // With the handler already in place, that move would overwrite the stored size with 100% each
    // time the tab is built.
    connect(m_cursorSize, &QSlider::valueChanged, this, [&p](int value) {
        p.setCapturePreference(&CapturePreferences::recordingCursorSize,
                               cs::cursorSizeFromSlider(value));
    });
    column->addWidget(new SettingRow(
        QStringLiteral("Cursor size"),
        QStringLiteral("Scale for the recording cursor feature from 100% to 800%."), size));

    auto* custom = new QWidget;
    auto* customColumn = new QVBoxLayout(custom);
    customColumn->setContentsMargins(0, 0, 0, 0);
    customColumn->setSpacing(8);
    auto* customButtons = new QHBoxLayout;
    customButtons->setSpacing(8);
    customButtons->addStretch();
    m_upload = settings_style::smallButton(QStringLiteral("Upload Image"));
    m_clear = settings_style::smallButton(QStringLiteral("Clear"));
    customButtons->addWidget(m_upload);
    customButtons->addWidget(m_clear);
    customColumn->addLayout(customButtons);
    // Starts empty and is filled by refresh(), like the size text above.
    m_customName = roleLabel({}, "fileName");
    customColumn->addWidget(m_customName, 0, Qt::AlignRight);
    // Both buttons only start the action. What the row then shows comes from the stored image
    // address, which refresh() reads.
    connect(m_upload, &QPushButton::clicked, this,
            [this] { m_cursorImage.chooseRecordingCursorCustomImage(); });
    connect(m_clear, &QPushButton::clicked, this,
            [this] { m_cursorImage.clearRecordingCursorCustomImage(); });
    m_customRow = new SettingRow(
        QStringLiteral("Custom cursor"),
        QStringLiteral("PNG, SVG, JPG, JPEG, or GIF up to 10 MB. Square 128 px or 256 px is "
                       "recommended. Frambolt uses the top-left pixel as the click hotspot. Keep "
                       "the pointer tip there with minimal padding."),
        custom);
    column->addWidget(m_customRow);

    // Has to run before refresh(), which uses the four switches and the two rows made there.
    addAfterRecordingSwitches(*column);
    column->addStretch();
    connect(&p, &AppPreferences::capturePreferencesChanged, this, &RecordingSettingsTab::refresh);
    refresh();
}

void RecordingSettingsTab::addAfterRecordingSwitches(QVBoxLayout& column)
{
    AppPreferences& p = m_preferences;
    // Adds one row whose switch writes the given boolean preference. The row pointer is handed out
    // only where refresh() rewrites the description later; null means the text given here is
    // final.
    const auto addSwitch = [&](const QString& rowTitle, const QString& description,
                               bool CapturePreferences::*field, SettingRow** row) {
        QCheckBox* box = settings_style::settingSwitch(rowTitle);
        auto* settingRow = new SettingRow(rowTitle, description, box);
        column.addWidget(settingRow);
        if (row)
            *row = settingRow;
        // This handler outlives the call, so the member pointer is captured by value; a reference
        // to the parameter would dangle.
        connect(box, &QCheckBox::toggled, this,
                [&p, field](bool on) { p.setCapturePreference(field, on); });
        return box;
    };
    m_optimize = addSwitch(QStringLiteral("Optimize after recording"),
                           QStringLiteral("Re-encode completed recordings for smaller file size."),
                           &CapturePreferences::optimizeVideoAfterRecording, nullptr);
    // The description is left empty here and in the next row because refresh() chooses it by the
    // microphone setting.
    m_captions = addSwitch(QStringLiteral("Generate captions automatically"), {},
                           &CapturePreferences::autoGenerateCaptionsAfterRecording, &m_captionsRow);
    m_cleanAudio =
        addSwitch(QStringLiteral("Clean audio automatically"), {},
                  &CapturePreferences::autoCleanMicAudioAfterRecording, &m_cleanAudioRow);
    // As on the recording bar's options: offered only where this desktop can hide its icons.
    const bool canHideIcons = DesktopIconService::isSupported();
    m_hideDesktopIcons =
        addSwitch(QStringLiteral("Hide desktop icons"),
                  canHideIcons ? QStringLiteral("Temporarily hide desktop icons while capturing.")
                               : QString::fromUtf8(DesktopIconService::kUnsupportedReason),
                  &CapturePreferences::hideDesktopIcons, nullptr);
    // Set once, as refresh() changes only the checked state of this switch. Where hiding is not
    // supported, it still shows the stored value but can't be changed.
    m_hideDesktopIcons->setEnabled(canHideIcons);
}

void RecordingSettingsTab::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const CapturePreferences& c = m_preferences.capturePreferences();
    // The option tabs identify a choice by the integer value of its enum case, hence the casts.
    m_frameRate->setSelectedValue(static_cast<int>(c.frameRate));
    m_resolution->setSelectedValue(static_cast<int>(c.recordingResolution));
    // The selected tab is the one displayedQuality() gives for the stored quality; the stored
    // value itself is left as it is.
    m_quality->setSelectedValue(static_cast<int>(cs::displayedQuality(c.recordingQuality)));
    m_cursorStyle->setSelectedValue(static_cast<int>(c.recordingCursorStyle));
    {
        // Without the blocker, setValue() would run the slider's handler and store the size again
        // in the middle of a refresh.
        const QSignalBlocker block(m_cursorSize);
        // Not while the user drags: the stored, rounded value would pull the handle back.
        if (!m_cursorSize->isSliderDown())
            m_cursorSize->setValue(static_cast<int>(c.recordingCursorSize.percent));
    }
    // Outside the drag check on purpose of the display: during a drag the text follows the stored
    // size while the handle stays under the pointer.
    m_cursorSizeText->setText(cs::cursorSizeText(c.recordingCursorSize));

    const bool hasImage = c.recordingCursorCustomImageURL.has_value();
    // A stored image keeps the row visible under any cursor style, so it can still be replaced or
    // cleared. With the custom style and no image, the row offers just the upload button.
    m_customRow->setVisible(c.recordingCursorStyle == RecordingCursorStyle::custom || hasImage);
    m_upload->setText(hasImage ? QStringLiteral("Replace Image") : QStringLiteral("Upload Image"));
    // The name follows the text, so a screen reader announces the same action the button shows.
    m_upload->setAccessibleName(m_upload->text());
    m_clear->setVisible(hasImage);
    m_customName->setVisible(hasImage);
    // The address is dereferenced only when there is one. Just the last path part is shown:
    // /home/user/pointer.png becomes pointer.png.
    m_customName->setText(hasImage
                              ? QFileInfo(c.recordingCursorCustomImageURL->toLocalFile()).fileName()
                              : QString());

    const bool microphone = c.includeMicrophone;
    // Without a cloud project the two say so after what they do, as the desktop icons' row
    // says why it is off.
    const std::optional<QString> cloudNote = cs::automaticAIUnavailableNote(m_hasCloudProject);
    // Appends the note after one space, or returns the text unchanged when there is no note. The
    // note comes on top of the microphone text, so both reasons can appear together.
    const auto described = [&cloudNote](const QString& text) {
        return cloudNote ? text + QLatin1Char(' ') + *cloudNote : text;
    };
    m_captionsRow->setDescription(described(
        microphone ? QStringLiteral("Generate captions from microphone audio when opening a new "
                                    "recording in the editor.")
                   : QStringLiteral("Turn on Mic audio to generate captions automatically after "
                                    "recording.")));
    m_cleanAudioRow->setDescription(described(
        microphone
            ? QStringLiteral("Clean microphone audio when opening a new recording in the editor.")
            : QStringLiteral("Turn on Mic audio to clean audio automatically after recording.")));
    // Pairs each switch with its stored value; a new switch needs an entry here, or it won't
    // follow the preferences.
    const std::pair<QCheckBox*, bool> switches[] = {
        {m_optimize, c.optimizeVideoAfterRecording},
        {m_captions, c.autoGenerateCaptionsAfterRecording},
        {m_cleanAudio, c.autoCleanMicAudioAfterRecording},
        {m_hideDesktopIcons, c.hideDesktopIcons},
    };
    for (const auto& [box, on] : switches) {
        // Blocks one box at a time, so setChecked() can't call setCapturePreference() from inside
        // the refresh.
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    // Only the enabled state depends on the microphone. With it off, both boxes still show their
    // stored values, and nothing here clears them, so the choices are there when it is turned on
    // again.
    m_captions->setEnabled(microphone);
    m_cleanAudio->setEnabled(microphone);
}

} // namespace frambolt
