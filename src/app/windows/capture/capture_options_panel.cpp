/*
 * Builds a popup of cards whose rows edit the capture preferences. Each row builder adds a closure
 * to m_refreshers that copies the stored values into its widgets, and refresh() runs them all.
 * User input goes the other way, into the preferences, whose change signal leads back to
 * refresh(). While refresh() runs, m_updating stops the checkboxes and the slider from writing the
 * values they are just being given. For display, placeAbove() picks a height limit, fitHeight()
 * sizes the scrolling area to it, and only then is the position worked out.
 */
#include "app/windows/capture/capture_options_panel.h"

#include "app/flows/recording/cursor_image_choice.h"
#include "app/model/state/app_preferences.h"
#include "app/flows/capture/capture_settings_rules.h"
#include "capture/desktop_icons_service.h"
#include "core/main_thread_check.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/fitted_text_button.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QWheelEvent>

#include <algorithm>

namespace frambolt {

namespace cs = capture_settings;

namespace {

// Most rules match on object names, so a name set in a builder below has to be spelt as it is
// here; otherwise the widget falls back to the general rule for its class.
const char* const kStyle = R"(
QLabel { color: rgba(255,255,255,230); }
QLabel#frambolt_options_heading { font-size: 14px; font-weight: 600; padding-left: 2px; }
QLabel#frambolt_options_card_heading { color: rgba(255,255,255,199); font-size: 11px;
                                       font-weight: 500; }
QLabel#frambolt_options_row_title { color: rgba(255,255,255,209); font-size: 11px;
                                    font-weight: 500; }
QLabel#frambolt_options_note { color: rgba(255,255,255,158); font-size: 11px; }
QLabel#frambolt_options_size { color: rgba(255,255,255,242); font-size: 11px; font-weight: 600; }
QLabel#frambolt_options_size_end { color: rgba(255,255,255,128); font-size: 10px; }
QWidget#frambolt_options_card { background: rgba(255,255,255,13); border-radius: 12px; }
QWidget#frambolt_options_strip { background: rgba(255,255,255,15); border-radius: 9px; }
QPushButton#frambolt_options_segment { color: rgba(255,255,255,184); font-size: 10px;
    font-weight: 600; background: transparent; border: none; border-radius: 7px;
    padding: 7px 0px; margin: 2px 1px; }
QPushButton#frambolt_options_segment:checked { color: rgba(255,255,255,242);
    background: rgba(255,255,255,46); }
QWidget#frambolt_options_divider { background: rgba(255,255,255,31); }
QCheckBox { color: rgba(255,255,255,230); font-size: 12px; }
QCheckBox:disabled { color: rgba(255,255,255,110); }
QPushButton { color: rgba(255,255,255,230); background: rgba(255,255,255,26);
              border: 1px solid rgba(255,255,255,41); border-radius: 6px; padding: 4px 10px;
              font-size: 11px; }
QScrollArea#frambolt_options_cards, QWidget#frambolt_options_cards_body { background: transparent; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 0px; }
QScrollBar::handle:vertical { background: rgba(255,255,255,56); border-radius: 4px;
                              min-height: 32px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)";

// The popover's insets and the gaps between its items.
constexpr int kPopoverInset = 14;
constexpr int kPopoverGap = 12;
// Below this much room above the bar the popover uses the whole screen, over the bar.
constexpr int kLeastRoomAboveBar = 320;

// The label has no parent yet. It gets one, and with it an owner, once the layout it is added to
// belongs to a widget.
QLabel* styledLabel(const QString& text, const char* name)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The order of the values is kept and becomes the order of the segments from left to right.
template <typename T, std::size_t N>
std::vector<std::pair<T, QString>> titled(const std::array<T, N>& values)
{
    std::vector<std::pair<T, QString>> out;
    for (T value : values)
        out.emplace_back(value, cs::optionTitle(value));
    return out;
}

template <typename T>
std::vector<std::pair<T, QString>> titled(std::span<const T> values)
{
    std::vector<std::pair<T, QString>> out;
    for (T value : values)
        out.emplace_back(value, cs::optionTitle(value));
    return out;
}

// The five switches: each turns one preference on or off.
struct Switch {
    const char* text;
    // A pointer to member lets one loop read and write whichever preference the entry names.
    bool CapturePreferences::*field;
    // Such a switch is disabled while the microphone is not included in the capture, and its tip
    // also carries the note about automatic AI when there is one.
    bool needsMicrophone;
    const char* help; // the tip while the microphone is off, where it is needed
};
// switchesCard() makes one checkbox for each entry, in this order.
constexpr Switch kSwitches[] = {
    {"Optimize video after recording", &CapturePreferences::optimizeVideoAfterRecording, false,
     nullptr},
    {"Generate captions automatically", &CapturePreferences::autoGenerateCaptionsAfterRecording,
     true, "Turn on Mic audio to use automatic captions."},
    {"Clean audio automatically", &CapturePreferences::autoCleanMicAudioAfterRecording, true,
     "Turn on Mic audio to use automatic audio cleanup."},
    {"Hide desktop icons while capturing", &CapturePreferences::hideDesktopIcons, false, nullptr},
    {"Show floating capture preview", &CapturePreferences::autoOpenCapturePreview, false, nullptr},
};

// A slider that leaves the wheel to the cards' area around it: turning the wheel over it
// scrolls the popover rather than changing the cursor size under the pointer.
class WheelPassingSlider final : public QSlider {
public:
    WheelPassingSlider() : QSlider(Qt::Horizontal) {}

protected:
    // An ignored wheel event is passed on by Qt to the parent widgets, and so reaches the scroll
    // area.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// A switch's tip: why the microphone is needed while it is off, and why a cloud project is
// for the switches that run on one.
QString switchTip(const Switch& s, bool microphoneOn, bool hasCloudProject)
{
    // Up to two sentences joined by a space. With the microphone off, "Clean audio automatically"
    // gives its own help first and then the cloud project note, if there is one; with neither, the
    // result is empty and no tip shows.
    QStringList parts;
    if (s.help && !microphoneOn)
        parts << QString::fromUtf8(s.help);
    if (s.needsMicrophone)
        if (const auto note = cs::automaticAIUnavailableNote(hasCloudProject))
            parts << *note;
    return parts.join(QLatin1Char(' '));
}

} // namespace

// The preferences and the cursor image chooser are used by closures long after construction, so
// both have to outlive the panel.
CaptureOptionsPanel::CaptureOptionsPanel(AppPreferences& preferences,
                                         CursorImageChoice& cursorImage, bool hasCloudProject,
                                         std::function<void()> openFullSettings, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_preferences(preferences),
      m_cursorImage(cursorImage), m_openFullSettings(std::move(openFullSettings)),
      m_hasCloudProject(hasCloudProject)
{
    setObjectName(QStringLiteral("frambolt.recordingBar.options"));
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QString::fromLatin1(kStyle) + editor_palette::darkCheckBoxIndicatorStyleSheet());
    setFixedWidth(360);
    auto* column = new QVBoxLayout(this);
    // The right inset lies inside the cards' area, where its scroll bar goes when it has one.
    column->setContentsMargins(kPopoverInset, kPopoverInset, 0, kPopoverInset);
    column->setSpacing(kPopoverGap);
    m_heading = styledLabel(QStringLiteral("Capture Options"), "frambolt_options_heading");
    m_heading->setContentsMargins(0, 0, kPopoverInset, 0);
    column->addWidget(m_heading);
    column->addWidget(
        cardsArea({ratioCard(), imageCard(), videoCard(), cursorCard(), switchesCard()}));
    QBoxLayout* actions = footer();
    actions->setContentsMargins(0, 0, kPopoverInset, 0);
    column->addLayout(actions);

    connect(&m_preferences, &AppPreferences::capturePreferencesChanged, this,
            &CaptureOptionsPanel::refresh);
    // Comes last, when all rows have registered their refreshers and sit inside the panel. A
    // refresher may call setVisible(true), which on a widget still without a parent would open a
    // separate window.
    refresh();
}

// Ties an option row to one preference field. `shown`, when given, maps the stored value to the
// one whose segment lights up. It affects reading only: a click stores exactly the clicked value,
// and until then the stored one stays as it is.
template <typename T>
QWidget* CaptureOptionsPanel::preferenceRow(const QString& key, const QString& title,
                                            const std::vector<std::pair<T, QString>>& choices,
                                            T CapturePreferences::*field, T (*shown)(T))
{
    return optionRow<T>(
        key, title, choices,
        [this, field, shown] {
            const T value = m_preferences.capturePreferences().*field;
            return shown ? shown(value) : value;
        },
        [this, field](T value) { m_preferences.setCapturePreference(field, value); });
}

QWidget* CaptureOptionsPanel::ratioCard()
{
    std::vector<std::pair<AspectRatioPreset, QString>> ratios;
    for (AspectRatioPreset preset : allAspectRatioPresets)
        ratios.emplace_back(preset, rawValue(preset));
    // No heading is passed, so card() leaves that label out and the row stands alone.
    return card({}, {preferenceRow(QStringLiteral("Ratio"), QStringLiteral("Ratio"), ratios,
                                   &CapturePreferences::ratioPreset)});
}

// Both this card and the video card have rows titled "Format" and "Quality". The first argument is
// the key that segment() and selectedSegment() search by, and it must differ between the two
// cards.
QWidget* CaptureOptionsPanel::imageCard()
{
    return card(
        QStringLiteral("Image"),
        {preferenceRow(QStringLiteral("Image Format"), QStringLiteral("Format"),
                       titled(std::array{ImageExportFormat::png, ImageExportFormat::jpg,
                                         ImageExportFormat::tiff, ImageExportFormat::heic}),
                       &CapturePreferences::imageFormat),
         // A stored compact quality shows as "Balanced".
         preferenceRow<CaptureQuality>(QStringLiteral("Image Quality"), QStringLiteral("Quality"),
                                       titled(cs::offeredCaptureQualities()),
                                       &CapturePreferences::captureQuality, cs::displayedQuality)});
}

QWidget* CaptureOptionsPanel::videoCard()
{
    return card(
        QStringLiteral("Video"),
        {preferenceRow(QStringLiteral("Video Format"), QStringLiteral("Format"),
                       titled(std::array{VideoExportFormat::mov, VideoExportFormat::mp4}),
                       &CapturePreferences::videoFormat),
         preferenceRow(QStringLiteral("FPS"), QStringLiteral("FPS"),
                       titled(std::array{RecordingFrameRate::fps30, RecordingFrameRate::fps60}),
                       &CapturePreferences::frameRate),
         preferenceRow(QStringLiteral("Resolution"), QStringLiteral("Resolution"),
                       titled(std::array{RecordingResolution::p720, RecordingResolution::p1080,
                                         RecordingResolution::p4k}),
                       &CapturePreferences::recordingResolution),
         preferenceRow<RecordingQuality>(QStringLiteral("Video Quality"), QStringLiteral("Quality"),
                                         titled(cs::offeredRecordingQualities()),
                                         &CapturePreferences::recordingQuality,
                                         cs::displayedQuality)});
}

// Only the style is an option row with a key. The size slider and the image block register their
// own refreshers and cannot be found through segment().
QWidget* CaptureOptionsPanel::cursorCard()
{
    return card(QStringLiteral("Cursor"),
                {preferenceRow(QStringLiteral("Cursor Style"), QStringLiteral("Style"),
                               titled(cs::offeredCursorStyles()),
                               &CapturePreferences::recordingCursorStyle),
                 cursorSizeRow(), customImageBlock()});
}

QWidget* CaptureOptionsPanel::switchesCard()
{
    std::vector<QWidget*> toggles;
    for (const Switch& s : kSwitches) {
        auto* box = new QCheckBox(QString::fromUtf8(s.text));
        box->setFocusPolicy(Qt::NoFocus);
        connect(box, &QCheckBox::toggled, this, [this, field = s.field](bool on) {
            // setChecked() in the refresher emits toggled() too, and this test keeps that from
            // being written back as if the user had clicked.
            if (!m_updating)
                m_preferences.setCapturePreference(field, on);
        });
        const bool isDesktopIcons = s.field == &CapturePreferences::hideDesktopIcons;
        m_refreshers.push_back([this, box, s, isDesktopIcons] {
            const CapturePreferences& prefs = m_preferences.capturePreferences();
            // The stored choice stays visible even when the switch is disabled below. With
            // includeMicrophone false, a switch that needs it gets !true || false, which is false:
            // it is greyed out but keeps its check mark, and the preference is not changed.
            box->setChecked(prefs.*(s.field));
            bool enabled = !s.needsMicrophone || prefs.includeMicrophone;
            // Hiding the icons is offered only where this desktop supports it.
            if (isDesktopIcons)
                enabled = DesktopIconService::isSupported();
            box->setEnabled(enabled);
            if (isDesktopIcons)
                box->setToolTip(enabled
                                    ? QString()
                                    : QString::fromUtf8(DesktopIconService::kUnsupportedReason));
            else
                box->setToolTip(switchTip(s, prefs.includeMicrophone, m_hasCloudProject));
        });
        m_switches.push_back(box);
        toggles.push_back(box);
    }
    // Said under the switches, as the desktop icons' reason is said beside theirs.
    if (const auto note = cs::automaticAIUnavailableNote(m_hasCloudProject)) {
        QLabel* label = styledLabel(*note, "frambolt_options_note");
        label->setObjectName(QStringLiteral("frambolt_options_ai_note"));
        label->setWordWrap(true);
        // The popover's height follows its rows' hints, which a wrapped text does not give:
        // the note claims its lines at the card's inner width (360 − 2 × 14 − 2 × 12).
        label->ensurePolished();
        label->setMinimumHeight(label->heightForWidth(360 - 28 - 24));
        toggles.push_back(label);
    }
    return card({}, toggles);
}

// The layout is returned without a parent; the constructor's addLayout() adopts it and its button.
// The button and the Ctrl+, shortcut run the same closure.
QBoxLayout* CaptureOptionsPanel::footer()
{
    auto* footer = new QHBoxLayout;
    footer->addStretch();
    m_openSettingsButton = new QPushButton(QStringLiteral("Open Full Settings"));
    m_openSettingsButton->setFocusPolicy(Qt::NoFocus);
    footer->addWidget(m_openSettingsButton);
    const auto openSettings = [this] {
        // Hiding first ends the popup's hold on mouse and keyboard and emits closed() before the
        // settings callback runs.
        hide();
        // Calling an empty std::function would throw, so a panel without a callback just closes.
        if (m_openFullSettings)
            m_openFullSettings();
    };
    connect(m_openSettingsButton, &QPushButton::clicked, this, openSettings);
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+,")), this);
    connect(shortcut, &QShortcut::activated, this, openSettings);
    return footer;
}

QScrollArea* CaptureOptionsPanel::cardsArea(const std::vector<QWidget*>& cards)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("frambolt_options_cards_body"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, kPopoverInset, 0);
    column->setSpacing(kPopoverGap);
    for (QWidget* card : cards)
        column->addWidget(card);
    // Where the area is taller than the cards, the room stays below them.
    column->addStretch();
    m_cardsArea = new QScrollArea;
    m_cardsArea->setObjectName(QStringLiteral("frambolt_options_cards"));
    m_cardsArea->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, so the cards fill the area rather than keep a width
    // of their own.
    m_cardsArea->setWidgetResizable(true);
    m_cardsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cardsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_cardsArea->setFocusPolicy(Qt::NoFocus);
    // An unfilled viewport lets the gradient drawn in paintEvent() show between the cards.
    m_cardsArea->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the body, whose layout has to be in place before this
    // call.
    m_cardsArea->setWidget(body);
    // The scroll bar takes the right inset's room, so the cards keep their width.
    connect(m_cardsArea->verticalScrollBar(), &QScrollBar::rangeChanged, body,
            [this, column](int, int maximum) {
                // A maximum above 0 means the cards are taller than the area and the bar shows.
                // With a bar 8 wide the margin drops to 14 - 8 = 6, and bar and margin together
                // again take 14.
                const int bar = m_cardsArea->verticalScrollBar()->sizeHint().width();
                column->setContentsMargins(
                    0, 0, maximum > 0 ? std::max(0, kPopoverInset - bar) : kPopoverInset, 0);
            });
    return m_cardsArea;
}

// Fixes the height of the cards' area so that the whole panel stays within `maxHeight`; 0 or less
// means no limit. The panel's own height is up to date on return, and placeAbove() relies on that.
void CaptureOptionsPanel::fitHeight(int maxHeight)
{
    // The cards one above the other at their width, a wrapped note as tall as its lines there
    // (which the area's own size hint does not know).
    const int width = this->width() - 2 * kPopoverInset;
    int cards = 0;
    int shown = 0;
    for (QWidget* card : m_cardsArea->widget()->findChildren<QWidget*>(
             QStringLiteral("frambolt_options_card"), Qt::FindDirectChildrenOnly)) {
        // isHidden() tells whether the card itself was hidden, so the sum is also right before the
        // panel is first shown, when isVisible() would be false for each card.
        if (card->isHidden())
            continue;
        cards +=
            card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
        ++shown;
    }
    // Gaps lie only between cards: five shown cards have 4 gaps, 48 in all. The lower bound keeps
    // the sum from going negative when no card is shown.
    cards += kPopoverGap * std::max(0, shown - 1);
    // What surrounds the cards: two insets and two gaps make 28 + 24 = 52, plus the heading and
    // the footer button. If those were 18 and 26 high, this would be 96, and a limit of 500 would
    // leave 404 for the cards. Cards 620 high would then scroll within 404, while cards 300 high
    // would get just their 300.
    const int chrome = 2 * kPopoverInset + 2 * kPopoverGap + m_heading->sizeHint().height() +
                       m_openSettingsButton->sizeHint().height();
    const int room = maxHeight > 0 ? std::max(0, maxHeight - chrome) : cards;
    m_cardsArea->setFixedHeight(std::min(cards, room));
    // The panel has to follow the new fixed height at once, as callers read height() next.
    adjustSize();
}

// Stacks the rows in the given order under an optional heading. The rows become children of the
// returned box, which itself has no parent until it is added to the cards' area.
QWidget* CaptureOptionsPanel::card(const QString& heading, const std::vector<QWidget*>& rows)
{
    auto* box = new QWidget;
    // More than a hook for the style: fitHeight() finds the cards by this name and would not count
    // a box named otherwise.
    box->setObjectName(QStringLiteral("frambolt_options_card"));
    box->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    if (!heading.isEmpty())
        column->addWidget(styledLabel(heading, "frambolt_options_card_heading"));
    for (QWidget* row : rows)
        column->addWidget(row);
    return box;
}

// Builds a title and a strip of segments, one for each choice. `current` is asked on every refresh
// which value to light up, and `assign` receives the value of a clicked segment, so the row keeps
// no selection of its own.
template <typename T>
QWidget* CaptureOptionsPanel::optionRow(const QString& key, const QString& title,
                                        const std::vector<std::pair<T, QString>>& choices,
                                        std::function<T()> current, std::function<void(T)> assign)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    QLabel* label = styledLabel(title, "frambolt_options_row_title");
    // The same width as in the cursor size row, so that the strips of all rows start at one line.
    label->setFixedWidth(92);
    line->addWidget(label);
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("frambolt_options_strip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setFixedHeight(32);
    auto* segments = new QHBoxLayout(strip);
    segments->setContentsMargins(4, 0, 4, 0);
    segments->setSpacing(0);
    std::vector<QAbstractButton*> buttons;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) {
            auto* divider = new QWidget;
            divider->setObjectName(QStringLiteral("frambolt_options_divider"));
            divider->setAttribute(Qt::WA_StyledBackground);
            divider->setFixedSize(1, 18);
            segments->addWidget(divider);
        }
        // Clear of the dividers: 1 of margin and 4 of padding on each side.
        auto* button = new FittedTextButton(choices[i].second, 5, 0.72);
        button->setTextColors(QColor(255, 255, 255, 184), QColor(255, 255, 255, 242));
        button->setObjectName(QStringLiteral("frambolt_options_segment"));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        // Ignoring the text's width hint, together with the equal stretch below, gives all
        // segments the same width. At a card's inner width of 308 the strip gets 308 - 92 - 12 =
        // 204; less 8 of margins and three dividers, 193 remain for four segments, about 48 each.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Every click assigns, the selected segment too; the model's value decides the look.
        connect(button, &QPushButton::clicked, this, [this, assign, value = choices[i].first] {
            assign(value);
            // A click has already flipped the checkable button before this handler runs, so
            // clicking the selected segment would leave it unlit. Refreshing here puts it right
            // even if the assignment changed nothing and no change signal follows.
            refresh();
        });
        segments->addWidget(button, 1);
        buttons.push_back(button);
    }
    line->addWidget(strip, 1);
    m_rows.emplace_back(key, buttons);
    // The closure holds its own copies of the button and choice lists, as the locals are gone when
    // it runs. Equal indexes belong together, so the two lists must stay the same length and
    // order.
    m_refreshers.push_back([buttons, choices, current] {
        const T value = current();
        // A value that is not among the choices leaves the whole strip unlit.
        for (std::size_t i = 0; i < choices.size(); ++i)
            buttons[i]->setChecked(choices[i].first == value);
    });
    return row;
}

QWidget* CaptureOptionsPanel::cursorSizeRow()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    QLabel* label = styledLabel(QStringLiteral("Size"), "frambolt_options_row_title");
    label->setFixedWidth(92);
    line->addWidget(label);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("frambolt_options_strip"));
    box->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 9, 10, 9);
    column->setSpacing(6);
    auto* labels = new QHBoxLayout;
    labels->addWidget(styledLabel(QStringLiteral("100%"), "frambolt_options_size_end"));
    labels->addStretch();
    m_cursorSizeText = styledLabel({}, "frambolt_options_size");
    labels->addWidget(m_cursorSizeText);
    labels->addStretch();
    labels->addWidget(styledLabel(QStringLiteral("800%"), "frambolt_options_size_end"));
    column->addLayout(labels);
    m_cursorSize = new WheelPassingSlider;
    // The slider counts in whole percent, and its ends match the "100%" and "800%" labels above
    // it.
    m_cursorSize->setRange(100, 800);
    m_cursorSize->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_cursorSize);
    line->addWidget(box, 1);
    // The handler writes only the preference. The text over the slider follows when the change
    // signal leads to refresh(), so it shows what was stored and not the raw slider position.
    connect(m_cursorSize, &QSlider::valueChanged, this, [this](int value) {
        if (!m_updating)
            m_preferences.setCapturePreference(&CapturePreferences::recordingCursorSize,
                                               cs::cursorSizeFromSlider(value));
    });
    m_refreshers.push_back([this] {
        const RecordingCursorSize size = m_preferences.capturePreferences().recordingCursorSize;
        // The slider takes a whole number and limits it to its range, while the text is made from
        // the stored size itself. m_updating is set here, so a value rounded or limited by the
        // slider is not written back.
        m_cursorSize->setValue(int(size.percent));
        m_cursorSizeText->setText(cs::cursorSizeText(size));
    });
    return row;
}

// Holds the upload and clear buttons, the name of the chosen image and two notes. Visibility and
// texts are decided in the refresher, from the preferences alone.
QWidget* CaptureOptionsPanel::customImageBlock()
{
    m_customBlock = new QWidget;
    auto* column = new QVBoxLayout(m_customBlock);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_chooseImage = new QPushButton;
    m_clearImage = new QPushButton(QStringLiteral("Clear"));
    for (QPushButton* button : {m_chooseImage, m_clearImage}) {
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    column->addLayout(buttons);
    m_imageName = styledLabel({}, "frambolt_options_row_title");
    column->addWidget(m_imageName);
    for (const char* note :
         {"PNG, SVG, JPG, JPEG, or GIF up to 10 MB. Square 128 px or 256 px is recommended.",
          "Frambolt uses the top-left pixel as the click hotspot. Keep the pointer tip there "
          "with minimal padding."}) {
        QLabel* label = styledLabel(QString::fromUtf8(note), "frambolt_options_note");
        label->setWordWrap(true);
        column->addWidget(label);
    }
    // Both buttons only pass the request on; the block changes when the stored image does.
    connect(m_chooseImage, &QPushButton::clicked, this,
            [this] { m_cursorImage.chooseRecordingCursorCustomImage(); });
    connect(m_clearImage, &QPushButton::clicked, this,
            [this] { m_cursorImage.clearRecordingCursorCustomImage(); });
    m_refreshers.push_back([this] {
        const CapturePreferences& prefs = m_preferences.capturePreferences();
        const auto& image = prefs.recordingCursorCustomImageURL;
        // A stored image keeps the block visible under another cursor style too, so it can still
        // be replaced or cleared there. It is hidden only when the style is not custom and no
        // image is stored.
        m_customBlock->setVisible(prefs.recordingCursorStyle == RecordingCursorStyle::custom ||
                                  image.has_value());
        m_chooseImage->setText(image ? QStringLiteral("Replace Image")
                                     : QStringLiteral("Upload Image"));
        m_clearImage->setVisible(image.has_value());
        m_imageName->setVisible(image.has_value());
        // Just the file name is shown, without its folder.
        m_imageName->setText(image ? QFileInfo(image->toLocalFile()).fileName() : QString());
    });
    return m_customBlock;
}

void CaptureOptionsPanel::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Setting a checkbox or the slider from code emits the same signals as user input, and their
    // handlers stay silent while this is set.
    m_updating = true;
    for (const auto& refresher : m_refreshers)
        refresher();
    m_updating = false;
    // Rows may have appeared or gone, such as the custom image block, so an open panel is fitted
    // again, to the limit last chosen by placeAbove(). A hidden one is fitted when it is next
    // placed.
    if (isVisible())
        fitHeight(m_maxHeight);
}

void CaptureOptionsPanel::popUp(QWidget* anchor)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Rows have to be shown or hidden before placing, because placeAbove() measures them.
    refresh();
    // The anchor's top right corner; the panel's right edge lines up with it.
    const QPoint corner = anchor->mapToGlobal(QPoint(anchor->width(), 0));
    QScreen* screen = anchor->screen();
    // Without a screen the empty rectangle selects the branch of placeAbove() that has no limits.
    placeAbove(corner, screen ? screen->availableGeometry() : QRect());
    show();
}

void CaptureOptionsPanel::placeAbove(QPoint corner, const QRect& area)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // With no area to stay in, the panel takes its full height and sits 8 above the corner,
    // wherever that is.
    if (area.isEmpty()) {
        m_maxHeight = 0;
        fitHeight(m_maxHeight);
        move(corner.x() - width(), corner.y() - height() - 8);
        return;
    }
    const int above = corner.y() - 8 - area.top();
    // With an area from 0 to 1040 and the corner at y = 900, there are 892 above, and that is the
    // limit. At y = 300 only 292 are left, less than 320, so the limit becomes the full 1040.
    m_maxHeight = above >= kLeastRoomAboveBar ? above : area.height();
    // Has to come before the position is computed, which uses the new height().
    fitHeight(m_maxHeight);
    QPoint at(corner.x() - width(), corner.y() - height() - 8);
    // QRect::right() is left + width - 1, hence the + 1: in an area 1920 wide starting at 0, a
    // panel 360 wide gets at most x = 1560. The inner max covers an area narrower than the panel,
    // since std::clamp needs a lower bound no greater than the upper one; the left edge wins then.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
    // The same vertically. With the corner at y = 300 and a height of 700, the wanted y of -408
    // becomes 0, and the panel covers the bar.
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    move(at);
}

// Finds a segment by the row's key, not its visible title, and by the segment's exact text. Gives
// null when either is unknown; the button stays owned by the panel.
QAbstractButton* CaptureOptionsPanel::segment(const QString& row, const QString& title) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (const auto& [key, buttons] : m_rows)
        if (key == row)
            for (QAbstractButton* button : buttons)
                if (button->text() == title)
                    return button;
    return nullptr;
}

// Reads the lit state as the last refresh left it. The result is empty for an unknown key and also
// when no segment is lit.
QString CaptureOptionsPanel::selectedSegment(const QString& row) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (const auto& [key, buttons] : m_rows)
        if (key == row)
            for (QAbstractButton* button : buttons)
                if (button->isChecked())
                    return button->text();
    return {};
}

// Matches the checkbox's full text, and gives null when there is no such switch.
QCheckBox* CaptureOptionsPanel::switchNamed(const QString& text) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (QCheckBox* box : m_switches)
        if (box->text() == text)
            return box;
    return nullptr;
}

void CaptureOptionsPanel::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // A click outside a Qt::Popup window hides it, as the settings closure does, so both ways of
    // closing are announced from here.
    emit closed();
}

void CaptureOptionsPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-point inset keeps the 1-wide border whole inside the window. Nothing is drawn
    // outside the rounded shape, and the translucent background leaves the corners clear.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    QLinearGradient fill(rect().topLeft(), rect().bottomRight());
    fill.setColorAt(0, QColor(30, 31, 36, 245));
    fill.setColorAt(1, QColor(22, 23, 27, 250));
    painter.setPen(QPen(QColor(255, 255, 255, 36), 1));
    painter.setBrush(fill);
    painter.drawPath(shape);
}

} // namespace frambolt
