/*
 * Builds the capture settings popup once, then keeps it in step with the preferences, the
 * recording state and the permissions. The constructor creates the controls, connects three change
 * signals to refresh() and ends with a first refresh, so later calls only update widgets that
 * exist. A user's change travels from the control's signal through a handler into AppPreferences
 * or a command in m_commands, and refresh() then redraws the controls from the model. While
 * refresh() runs, m_updating is true and the handlers of pickers, slider and toggles do nothing;
 * otherwise a redraw would be taken for user input.
 */
#include "app/windows/capture/capture_settings_popover.h"

#include "app/flows/account/permission_guide.h"
#include "app/flows/capture/capture_control.h"
#include "app/flows/permissions/permission_status.h"
#include "app/model/state/app_preferences.h"
#include "app/model/state/capture_input_record.h"
#include "app/flows/capture/capture_settings_rules.h"
#include "capture/desktop_icons_service.h"
#include "core/main_thread_check.h"
#include "editor/ui/editor_palette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

namespace frambolt {

namespace cs = capture_settings;

namespace {

// The frame rule is tied to the object name set in the constructor, because QLabel and QScrollArea
// are QFrames too and a plain QFrame rule would draw the border around them as well. The role
// selectors match the dynamic property "role" that secondary() and addRecordingControls() set. The
// text is read with fromLatin1, so keep it to Latin-1 characters.
const char* const kPopoverStyle = R"(
QFrame#frambolt_capture_settings { background: #24252b; border: 1px solid #3a3b42; border-radius: 10px; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }
QGroupBox { color: #e8e8ec; font-weight: 600; border: 1px solid #34353c; border-radius: 8px;
            margin-top: 14px; padding: 8px 6px 6px 6px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; }
QLabel, QCheckBox { color: #e8e8ec; }
QLabel[role="secondary"] { color: #9a9aa4; font-size: 11px; }
QComboBox { background: #34353d; color: #f0f0f4; border: none; border-radius: 5px; padding: 2px 6px; }
QComboBox QAbstractItemView { background: #2c2d34; color: #f0f0f4; }
QPushButton { background: #34353d; color: #f0f0f4; border: none; border-radius: 5px; padding: 4px 8px; }
QPushButton:hover { background: #43444d; }
QPushButton:disabled { color: #7a7a84; }
QPushButton[role="destructive"] { color: #ff5b50; }
)";

// Each item carries its enum value as an int in the item data, and showValue() and selected() work
// on that data, so neither depends on the order of the options. The combo has no parent until the
// caller adds it to a form. Filling it already moves the current index from -1 to 0, so connect
// handlers only after this returns.
template <typename T>
QComboBox* picker(const QString& name, std::span<const T> values)
{
    auto* combo = new QComboBox;
    combo->setAccessibleName(name);
    for (const T value : values)
        combo->addItem(cs::optionTitle(value), static_cast<int>(value));
    return combo;
}

// Shows the option whose value is `value`; no option when none matches (an unoffered value).
template <typename T>
void showValue(QComboBox* combo, T value)
{
    // findData gives -1 for a value that isn't listed, and index -1 leaves the box blank instead
    // of showing a wrong option.
    combo->setCurrentIndex(combo->findData(static_cast<int>(value)));
}

// T must be the enum the combo was filled with, since the int is cast back unchecked. With no
// current item the data is invalid and toInt() gives 0, which would pass for a real choice; test
// currentIndex() first where the box can be blank.
template <typename T>
T selected(const QComboBox* combo)
{
    return static_cast<T>(combo->currentData().toInt());
}

QPushButton* button(const QString& title)
{
    auto* b = new QPushButton(title);
    b->setAccessibleName(title);
    return b;
}

QCheckBox* toggle(const QString& title)
{
    auto* box = new QCheckBox(title);
    box->setAccessibleName(title);
    return box;
}

// Word wrap lets a long hint grow downwards in the narrow popover instead of widening the form.
QLabel* secondary(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty("role", "secondary");
    label->setWordWrap(true);
    return label;
}

// Calling an empty std::function throws, so a button without a command is greyed out here, and the
// click handlers test the command again before calling it.
void enableFor(QPushButton* b, const std::function<void()>& action)
{
    b->setEnabled(static_cast<bool>(action));
}

} // namespace

// Order matters: build() must come before the first refresh(), which dereferences the widgets
// without null checks. m_commands is still empty at this point, so the command buttons start
// disabled until setCommands() supplies the functions.
CaptureSettingsPopover::CaptureSettingsPopover(AppPreferences& preferences,
                                               const CaptureControl& capture,
                                               const PermissionStatus& permissions,
                                               PermissionGuide& guide, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_preferences(preferences), m_capture(capture),
      m_permissions(permissions), m_guide(guide)
{
    setObjectName(QStringLiteral("frambolt_capture_settings"));
    // A click on the gear button while open only closes the popover.
    setAttribute(Qt::WA_NoMouseReplay);
    setStyleSheet(QString::fromLatin1(kPopoverStyle) +
                  editor_palette::darkCheckBoxIndicatorStyleSheet());
    resize(320, 520);
    build();
    connect(&preferences, &AppPreferences::capturePreferencesChanged, this,
            &CaptureSettingsPopover::refresh);
    connect(&capture, &CaptureControl::recordingStateChanged, this,
            &CaptureSettingsPopover::refresh);
    connect(&permissions, &PermissionStatus::permissionsChanged, this,
            &CaptureSettingsPopover::refresh);
    refresh();
}

// Replaces the whole set of commands; the refresh then enables or disables the buttons to match.
// The window list isn't fetched here but in popUp() or by the refresh button.
void CaptureSettingsPopover::setCommands(CaptureSettingsCommands commands)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_commands = std::move(commands);
    refresh();
}

// The three boxes arrive without a parent and get one when they are added to the column. The
// content widget has its layout before setWidget(), as QScrollArea requires for the content to be
// sized and shown properly. The horizontal bar is off because the content follows the width of the
// view; only the height scrolls.
void CaptureSettingsPopover::build()
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 0, 8, 8);
    column->addWidget(buildPermissions());
    column->addWidget(buildCapture());
    column->addWidget(buildRecording());
    column->addStretch();
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->addWidget(scroll);
}

QGroupBox* CaptureSettingsPopover::buildPermissions()
{
    auto* box = new QGroupBox(QStringLiteral("Permissions"));
    auto* form = new QFormLayout(box);
    // The order here must match the states array in refreshPermissions(), since both are joined by
    // index alone: index 2 is the Camera label here and p.camera there. Both loops also rely on
    // the four slots of m_permissionStates.
    const char* names[] = {"Screen", "Accessibility", "Camera", "Microphone"};
    for (int i = 0; i < 4; ++i) {
        m_permissionStates[i] = new QLabel;
        m_permissionStates[i]->setAccessibleName(QLatin1String(names[i]));
        m_permissionStates[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addRow(QLatin1String(names[i]), m_permissionStates[i]);
    }
    auto* guide = button(QStringLiteral("Open Setup Guide"));
    connect(guide, &QPushButton::clicked, this, [this] {
        m_guide.showPermissionSetupGuide();
        hide();
    });
    form->addRow(guide);
    m_overlayButton = button(cs::overlayButtonTitle(false));
    // The title is read back through isOverlayVisible after the toggle, so the button shows what
    // the bar did and not what the click asked for.
    connect(m_overlayButton, &QPushButton::clicked, this, [this] {
        // The popover stays open; the title follows the recording bar.
        if (m_commands.toggleOverlay)
            m_commands.toggleOverlay();
        refresh();
    });
    form->addRow(m_overlayButton);
    return box;
}

QGroupBox* CaptureSettingsPopover::buildCapture()
{
    auto* box = new QGroupBox(QStringLiteral("Capture"));
    m_captureForm = new QFormLayout(box);
    QFormLayout* form = m_captureForm;

    // The handler is connected after the combo is filled. m_updating is still false during
    // build(), so the index change caused by the first added item would otherwise overwrite the
    // stored mode with the first option.
    m_mode = picker<CaptureMode>(QStringLiteral("Mode"), allCases<CaptureMode>());
    form->addRow(QStringLiteral("Mode"), m_mode);
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            m_preferences.setCapturePreference(&CapturePreferences::captureMode,
                                               selected<CaptureMode>(m_mode));
    });

    m_ratio = new QComboBox;
    m_ratio->setAccessibleName(QStringLiteral("Ratio"));
    for (const AspectRatioPreset preset : allAspectRatioPresets)
        m_ratio->addItem(rawValue(preset), static_cast<int>(preset));
    form->addRow(QStringLiteral("Ratio"), m_ratio);
    connect(m_ratio, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            m_preferences.setCapturePreference(&CapturePreferences::ratioPreset,
                                               selected<AspectRatioPreset>(m_ratio));
    });

    m_windowHint = secondary(QStringLiteral("Pick a target on screen or use the list below."));
    form->addRow(m_windowHint);
    m_pickWindow = button(QStringLiteral("Pick Window On Screen"));
    // Command handlers look up m_commands at the time of the click, not when they are connected.
    // That is why they can be wired in build(), before setCommands() has run, and why a later
    // setCommands() needs no new connections.
    connect(m_pickWindow, &QPushButton::clicked, this, [this] {
        if (m_commands.pickWindowOnScreen)
            m_commands.pickWindowOnScreen();
    });
    form->addRow(m_pickWindow);
    m_window = new QComboBox;
    m_window->setAccessibleName(QStringLiteral("Window"));
    m_window->setToolTip(
        QStringLiteral("Window capture and window recording use this selected target."));
    form->addRow(QStringLiteral("Window"), m_window);
    // The items carry window tags, not enum values; selectedWindowForTag() turns a tag into the
    // preference and windowPickerTag() does the reverse in refreshCapture(). Index -1 means that
    // nothing is selected, and toUInt() would then give tag 0, so it is left out.
    connect(m_window, &QComboBox::currentIndexChanged, this, [this] {
        if (m_updating || m_window->currentIndex() < 0)
            return;
        m_preferences.setCapturePreference(
            &CapturePreferences::selectedWindowID,
            cs::selectedWindowForTag(m_window->currentData().toUInt()));
    });
    m_refreshWindows = button(QStringLiteral("Refresh Window List"));
    // The list must be fetched before refresh(), because refreshCapture() fills the combo from
    // m_windows.
    connect(m_refreshWindows, &QPushButton::clicked, this, [this] {
        refreshWindowList();
        refresh();
    });
    form->addRow(m_refreshWindows);

    m_imageFormat =
        picker<ImageExportFormat>(QStringLiteral("Image Format"), allCases<ImageExportFormat>());
    form->addRow(QStringLiteral("Image Format"), m_imageFormat);
    connect(m_imageFormat, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            m_preferences.setCapturePreference(&CapturePreferences::imageFormat,
                                               selected<ImageExportFormat>(m_imageFormat));
    });
    m_captureQuality =
        picker<CaptureQuality>(QStringLiteral("Capture Quality"), cs::offeredCaptureQualities());
    form->addRow(QStringLiteral("Capture Quality"), m_captureQuality);
    connect(m_captureQuality, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            m_preferences.setCapturePreference(&CapturePreferences::captureQuality,
                                               selected<CaptureQuality>(m_captureQuality));
    });

    m_autoPreview = toggle(QStringLiteral("Show Floating Capture Preview"));
    form->addRow(m_autoPreview);
    connect(m_autoPreview, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            m_preferences.setCapturePreference(&CapturePreferences::autoOpenCapturePreview, on);
    });

    // The title given here only lasts until refreshCapture() sets the one for the stored mode,
    // still within the constructor.
    m_captureButton = button(cs::captureButtonTitle(CaptureMode::window));
    connect(m_captureButton, &QPushButton::clicked, this, [this] {
        if (m_commands.captureScreenshot)
            m_commands.captureScreenshot();
    });
    form->addRow(m_captureButton);
    m_revealLatest = button(QStringLiteral("Reveal Latest Capture in File Manager"));
    connect(m_revealLatest, &QPushButton::clicked, this, [this] {
        if (m_commands.revealLatestCapture)
            m_commands.revealLatestCapture();
    });
    form->addRow(m_revealLatest);
    m_latestName = secondary(QString());
    // Undoes the wrapping from secondary(), so the file name stays on one line.
    m_latestName->setWordWrap(false);
    form->addRow(m_latestName);
    m_openCaptures = button(QStringLiteral("Open Captures Folder"));
    connect(m_openCaptures, &QPushButton::clicked, this, [this] {
        if (m_commands.openCapturesFolder)
            m_commands.openCapturesFolder();
    });
    form->addRow(m_openCaptures);
    return box;
}

QGroupBox* CaptureSettingsPopover::buildRecording()
{
    auto* box = new QGroupBox(QStringLiteral("Recording"));
    m_recordingForm = new QFormLayout(box);
    addRecordingPickers(m_recordingForm);
    addCursorSizeRow(m_recordingForm);
    addRecordingToggles(m_recordingForm);
    addRecordingControls(m_recordingForm);
    return box;
}

void CaptureSettingsPopover::addRecordingPickers(QFormLayout* form)
{
    // The preference's type comes from the member pointer: &CapturePreferences::frameRate makes T
    // the type of frameRate, so the cast in selected() can't drift from the field it writes. The
    // expression in decltype is a reference, hence remove_reference_t, and no CapturePreferences
    // is built at run time. The index check keeps a blank box, which showValue() can leave, from
    // being stored as value 0.
    const auto bindPicker = [this, form](QComboBox* combo, const QString& label, auto field) {
        using T = std::remove_reference_t<decltype(CapturePreferences{}.*field)>;
        form->addRow(label, combo);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, field] {
            if (!m_updating && combo->currentIndex() >= 0)
                m_preferences.setCapturePreference(field, selected<T>(combo));
        });
    };
    m_videoFormat =
        picker<VideoExportFormat>(QStringLiteral("Video Format"), allCases<VideoExportFormat>());
    bindPicker(m_videoFormat, QStringLiteral("Video Format"), &CapturePreferences::videoFormat);
    m_frameRate =
        picker<RecordingFrameRate>(QStringLiteral("Frame Rate"), allCases<RecordingFrameRate>());
    bindPicker(m_frameRate, QStringLiteral("Frame Rate"), &CapturePreferences::frameRate);
    m_resolution =
        picker<RecordingResolution>(QStringLiteral("Resolution"), allCases<RecordingResolution>());
    bindPicker(m_resolution, QStringLiteral("Resolution"),
               &CapturePreferences::recordingResolution);
    m_recordingQuality = picker<RecordingQuality>(QStringLiteral("Recording Quality"),
                                                  cs::offeredRecordingQualities());
    bindPicker(m_recordingQuality, QStringLiteral("Recording Quality"),
               &CapturePreferences::recordingQuality);
    m_cursorStyle =
        picker<RecordingCursorStyle>(QStringLiteral("Cursor Style"), cs::offeredCursorStyles());
    bindPicker(m_cursorStyle, QStringLiteral("Cursor Style"),
               &CapturePreferences::recordingCursorStyle);
}

void CaptureSettingsPopover::addCursorSizeRow(QFormLayout* form)
{
    auto* sizeRow = new QWidget;
    auto* sizeLayout = new QHBoxLayout(sizeRow);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    m_cursorSize = new QSlider(Qt::Horizontal);
    m_cursorSize->setAccessibleName(QStringLiteral("Cursor Size"));
    // The range is set before valueChanged is connected. A new slider stands at 0, so setting the
    // minimum moves it to 100 and emits the signal; a connected handler would store that as the
    // user's cursor size.
    m_cursorSize->setRange(100, 800);
    m_cursorSizeText = new QLabel;
    // Digits of equal width keep the label from changing size, and the slider beside it from
    // shifting, while the number changes under the user's drag.
    QFont digits = m_cursorSizeText->font();
    digits.setFamily(QStringLiteral("monospace"));
    digits.setStyleHint(QFont::Monospace);
    m_cursorSizeText->setFont(digits);
    sizeLayout->addWidget(m_cursorSize, 1);
    sizeLayout->addWidget(m_cursorSizeText);
    form->addRow(QStringLiteral("Cursor Size"), sizeRow);
    // The handler writes only the preference; the text beside the slider is set in
    // refreshRecording(), so it changes with the refresh that follows.
    connect(m_cursorSize, &QSlider::valueChanged, this, [this](int value) {
        if (!m_updating)
            m_preferences.setCapturePreference(&CapturePreferences::recordingCursorSize,
                                               cs::cursorSizeFromSlider(value));
    });
}

void CaptureSettingsPopover::addRecordingToggles(QFormLayout* form)
{
    // The refresh after onToggle puts a box back when the model didn't follow. Say a click ticks a
    // source but its preference stays false: refreshRecording() unticks the box, toggled fires a
    // second time, and the m_updating test ends it there, so there is no loop.
    const auto bindToggle = [this, form](QCheckBox* box, auto onToggle) {
        form->addRow(box);
        connect(box, &QCheckBox::toggled, this, [this, onToggle](bool on) {
            if (m_updating)
                return;
            onToggle(on);
            // The model's value decides what the toggle shows.
            refresh();
        });
    };
    m_optimize = toggle(QStringLiteral("Optimize Video After Recording"));
    bindToggle(m_optimize, [this](bool on) {
        m_preferences.setCapturePreference(&CapturePreferences::optimizeVideoAfterRecording, on);
    });
    for (const CaptureInputRecord& input : captureInputRecords()) {
        QCheckBox* box = toggle(input.includeTitle);
        // The command gets only the device, not the new state of the box, so it has to work out
        // from the model whether to switch on or off. The device is captured as its own copy.
        bindToggle(box, [this, device = input.device](bool) {
            if (m_commands.toggleSource)
                m_commands.toggleSource(device);
        });
        // The record's address is kept and read again on each refresh, so the records must stay
        // alive and in place as long as the popover does.
        m_inputSwitches.push_back({&input, box});
    }
    m_hideDesktopIcons = toggle(QStringLiteral("Hide Desktop Icons While Capturing"));
    bindToggle(m_hideDesktopIcons, [this](bool on) {
        m_preferences.setCapturePreference(&CapturePreferences::hideDesktopIcons, on);
    });
    // Set once and lasting: refreshRecording() changes only the tick of this box, not whether it
    // is enabled.
    if (!DesktopIconService::isSupported()) {
        m_hideDesktopIcons->setEnabled(false);
        m_hideDesktopIcons->setToolTip(
            QStringLiteral("This desktop does not let applications hide its icons."));
    }
}

void CaptureSettingsPopover::addRecordingControls(QFormLayout* form)
{
    // Pause and stop share one container widget, so a single setRowVisible() call shows or hides
    // both.
    m_recordingRow = new QWidget;
    auto* row = new QHBoxLayout(m_recordingRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_pauseButton = button(QStringLiteral("Pause Recording"));
    m_stopButton = button(QStringLiteral("Stop Recording"));
    // Set before the popover is first shown, because Qt picks style rules by property when it
    // polishes a widget; a later change would need the widget to be polished again to turn red.
    m_stopButton->setProperty("role", "destructive");
    row->addWidget(m_pauseButton);
    row->addWidget(m_stopButton);
    form->addRow(m_recordingRow);
    // Used as a status line in button form: it stays disabled and has no click handler.
    m_finalizingButton = button(QStringLiteral("Finalizing Recording..."));
    m_finalizingButton->setEnabled(false);
    form->addRow(m_finalizingButton);
    m_startButton = button(QStringLiteral("Start Recording"));
    form->addRow(m_startButton);
    connect(m_pauseButton, &QPushButton::clicked, this, [this] {
        if (m_commands.pauseOrResumeRecording)
            m_commands.pauseOrResumeRecording();
    });
    connect(m_stopButton, &QPushButton::clicked, this, [this] {
        if (m_commands.stopRecording)
            m_commands.stopRecording();
    });
    connect(m_startButton, &QPushButton::clicked, this, [this] {
        if (m_commands.startRecording)
            m_commands.startRecording();
    });
}

// Without the command the earlier list stays, which is empty at the start.
void CaptureSettingsPopover::refreshWindowList()
{
    if (m_commands.refreshWindows)
        m_windows = m_commands.refreshWindows();
}

// The windows are fetched first and then drawn by refresh(), so the list is current each time the
// popover opens. With a null anchor it is shown without being moved.
void CaptureSettingsPopover::popUp(QWidget* anchor)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    refreshWindowList();
    refresh();
    if (anchor) {
        // Lines up the right edges and leaves a gap of 4 pixels below the anchor. With an anchor
        // 28 wide and 24 high and a popover 320 wide, the local point is (28 - 320, 24 + 4) =
        // (-292, 28); the popover then ends at -292 + 320 = 28, the anchor's right edge.
        QPoint at = anchor->mapToGlobal(QPoint(anchor->width() - width(), anchor->height() + 4));
        if (const QScreen* screen = anchor->screen()) {
            const QRect available = screen->availableGeometry();
            at.setX(std::clamp(at.x(), available.left(), available.right() - width()));
            at.setY(std::clamp(at.y(), available.top(), available.bottom() - height()));
        }
        move(at);
    }
    show();
}

// The setters below emit their signals synchronously, so the handlers run inside this call and see
// m_updating as true. Don't return early between the two assignments: the flag would stay set and
// the pickers, slider and toggles would stop writing.
void CaptureSettingsPopover::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_updating = true;
    refreshPermissions();
    refreshCapture();
    refreshRecording();
    m_updating = false;
}

void CaptureSettingsPopover::refreshPermissions()
{
    const PermissionSnapshot& p = m_permissions.permissions();
    const PermissionState states[] = {p.screen, p.accessibility, p.camera, p.microphone};
    for (int i = 0; i < 4; ++i) {
        m_permissionStates[i]->setText(cs::permissionStateText(states[i]));
        // A style sheet on the label itself wins over the popover's QLabel colour. QColor::name()
        // gives the form "#rrggbb", so pure red becomes "color: #ff0000;".
        m_permissionStates[i]->setStyleSheet(
            QStringLiteral("color: %1;").arg(cs::permissionStateColor(states[i]).name()));
    }
    // A missing isOverlayVisible counts as hidden, and the short circuit keeps the empty function
    // from being called.
    const bool overlayVisible = m_commands.isOverlayVisible && m_commands.isOverlayVisible();
    m_overlayButton->setText(cs::overlayButtonTitle(overlayVisible));
    enableFor(m_overlayButton, m_commands.toggleOverlay);
}

void CaptureSettingsPopover::refreshCapture()
{
    const CapturePreferences& c = m_preferences.capturePreferences();
    const RecordingState& r = m_capture.recordingState();
    showValue(m_mode, c.captureMode);
    showValue(m_ratio, c.ratioPreset);
    const bool windowMode = c.captureMode == CaptureMode::window;
    // setRowVisible() hides the label along with the field and closes the gap, which hiding the
    // widget alone wouldn't do for its label. The rows are found by widget, so each must have been
    // added to m_captureForm.
    for (QWidget* row : {static_cast<QWidget*>(m_windowHint), static_cast<QWidget*>(m_pickWindow),
                         static_cast<QWidget*>(m_window), static_cast<QWidget*>(m_refreshWindows)})
        m_captureForm->setRowVisible(row, windowMode);
    // Rebuilt on every refresh from m_windows. clear() moves the index to -1 and the first
    // addItem() to 0; only m_updating keeps that first entry from being stored as the selected
    // window. The stored selection is then looked up by tag, and a tag that isn't listed leaves
    // the box blank while the preference stays.
    m_window->clear();
    for (const auto& [tag, title] : cs::windowPickerOptions(m_windows))
        m_window->addItem(title, tag);
    m_window->setCurrentIndex(m_window->findData(cs::windowPickerTag(c.selectedWindowID)));
    enableFor(m_pickWindow, m_commands.pickWindowOnScreen);
    // Tested directly because this command returns a list, while enableFor() takes a function
    // without a result.
    m_refreshWindows->setEnabled(static_cast<bool>(m_commands.refreshWindows));
    showValue(m_imageFormat, c.imageFormat);
    // The combo lists only the offered qualities, so the stored one passes through
    // displayedQuality() before the lookup.
    showValue(m_captureQuality, cs::displayedQuality(c.captureQuality));
    m_autoPreview->setChecked(c.autoOpenCapturePreview);
    m_captureButton->setText(cs::captureButtonTitle(c.captureMode));
    m_captureButton->setAccessibleName(m_captureButton->text());
    // Also disabled while a capture is running, so a second one can't be started from here.
    m_captureButton->setEnabled(m_commands.captureScreenshot && !r.isCapturing);
    const bool hasLatest = r.latestCaptureURL.has_value();
    m_captureForm->setRowVisible(m_revealLatest, hasLatest);
    m_captureForm->setRowVisible(m_latestName, hasLatest);
    m_latestName->setText(hasLatest ? QFileInfo(r.latestCaptureURL->toLocalFile()).fileName()
                                    : QString());
    enableFor(m_revealLatest, m_commands.revealLatestCapture);
    enableFor(m_openCaptures, m_commands.openCapturesFolder);
}

void CaptureSettingsPopover::refreshRecording()
{
    const CapturePreferences& c = m_preferences.capturePreferences();
    showValue(m_videoFormat, c.videoFormat);
    showValue(m_frameRate, c.frameRate);
    showValue(m_resolution, c.recordingResolution);
    showValue(m_recordingQuality, cs::displayedQuality(c.recordingQuality));
    showValue(m_cursorStyle, c.recordingCursorStyle);
    // The slider limits what it shows to 100 to 800, but nothing is written back during a refresh.
    // A stored 900 percent would put the handle at 800 and remain 900 in the preferences, and the
    // text beside it is made from the stored value.
    m_cursorSize->setValue(static_cast<int>(c.recordingCursorSize.percent));
    m_cursorSizeText->setText(cs::cursorSizeText(c.recordingCursorSize));
    m_optimize->setChecked(c.optimizeVideoAfterRecording);
    for (const InputSwitch& input : m_inputSwitches) {
        // isOn is a member pointer held by the record: input.input->isOn is evaluated first and
        // then applied to c, so one loop serves the inputs without naming their preferences.
        input.box->setChecked(c.*input.input->isOn);
        input.box->setEnabled(static_cast<bool>(m_commands.toggleSource));
    }
    m_hideDesktopIcons->setChecked(c.hideDesktopIcons);

    // One kind is chosen from the recording state, and the three rows compare against it, so at
    // most one of them is visible at a time.
    const cs::RecordingControls controls = cs::recordingControls(m_capture.recordingState());
    using Kind = cs::RecordingControls::Kind;
    QFormLayout* form = m_recordingForm;
    form->setRowVisible(m_recordingRow, controls.kind == Kind::pauseAndStop);
    form->setRowVisible(m_finalizingButton, controls.kind == Kind::finalizing);
    form->setRowVisible(m_startButton, controls.kind == Kind::start);
    // The pause title and its enabled flag are used only while the row shows. The button needs
    // both the state's consent and a command to be clickable.
    if (controls.kind == Kind::pauseAndStop) {
        m_pauseButton->setText(controls.pauseTitle);
        m_pauseButton->setEnabled(controls.pauseEnabled && m_commands.pauseOrResumeRecording);
    }
    enableFor(m_stopButton, m_commands.stopRecording);
    enableFor(m_startButton, m_commands.startRecording);
}

} // namespace frambolt
