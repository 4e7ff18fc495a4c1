/*
 * Lays out the export settings as a column of cards and keeps them in step with the stored
 * settings, the export state and the target folder. A click on a tab writes the setting through
 * WorkspaceController and then calls refresh, which reads everything back into the widgets; no
 * choice is held in the panel itself. refresh does nothing while the panel is hidden, so showEvent
 * brings it up to date. The constructor installs the column layout before adding cards, and
 * creates the widgets before following changes, because addCard and refresh rely on them.
 */
#include "editor/ui/export/export_options_panel.h"
#include "editor/editor_change_follow.h"

#include "capture/capture_options.h"
#include "editor/export/export_controller.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/export/export_box_painting.h"
#include "editor/ui/export/export_share_history_card.h"
#include "editor/ui/export/export_tab_strip.h"
#include "editor/ui/export/export_text_label.h"
#include "core/main_thread_check.h"
#include "platform/file_manager_reveal.h"
#include "editor/workspace/workspace_controller.h"

#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>

namespace frambolt {

namespace {

namespace palette = editor_palette;

// The cards, the audio button and the share card are 28 narrower, 332, which leaves the column's
// margin of 14 on either side.
constexpr int kPanelWidth = 360;
constexpr int kLabelColumnWidth = 88;

// A lightly filled box with curved corners around a column of rows.
class ExportCard : public QWidget {
public:
    // Fixed in height so that a card takes just what its rows need and is not stretched.
    ExportCard() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintExportBox(p, rect(), 10, palette::white(0.05));
    }
};

// "Export Audio Only": borderless; its hovered look eases in and out over 0.12 s and never
// shows while an export runs (the button is disabled then).
class AudioOnlyButton : public QPushButton {
public:
    explicit AudioOnlyButton(QWidget* parent) : QPushButton(parent)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setFont(exportDesignFont(11.5, QFont::DemiBold));
        setFixedHeight(30);
        m_hover.setDuration(120);
        m_hover.setEasingCurve(QEasingCurve::OutCubic);
        m_hover.setStartValue(0.0);
        m_hover.setEndValue(1.0);
        // The animation only produces numbers; each new one asks for a repaint, and paintEvent
        // reads the current value.
        connect(&m_hover, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    bool showsHoveredLook() const { return m_hovering && isEnabled(); }

protected:
    void enterEvent(QEnterEvent* e) override
    {
        m_hovering = true;
        follow();
        QPushButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override
    {
        m_hovering = false;
        follow();
        QPushButton::leaveEvent(e);
    }
    void changeEvent(QEvent* e) override
    {
        // An export may start or end while the pointer rests on the button. No enter or leave
        // event comes then, so the look has to follow the enabled state as well.
        if (e->type() == QEvent::EnabledChange)
            follow();
        QPushButton::changeEvent(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const double hover = m_hover.currentValue().toDouble();
        // At rest the fill is 0.04 and the text 0.72; fully hovered they are 0.12 and 0.96.
        // Halfway, at 0.5, they are 0.08 and 0.84. When disabled, the text drops to 0.35 at once
        // while the fill still eases out.
        paintExportBox(p, rect(), 8, palette::white(0.04 + 0.08 * hover));
        p.setPen(palette::white(!isEnabled() ? 0.35 : 0.72 + 0.24 * hover));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    // Restarts the animation from the value it has reached, so a change of direction midway does
    // not jump. If the pointer leaves at 0.6, it runs from 0.6 down to 0, again over the full
    // duration.
    void follow()
    {
        const bool shown = showsHoveredLook();
        m_hover.stop();
        m_hover.setStartValue(m_hover.currentValue().isValid() ? m_hover.currentValue() : 0.0);
        m_hover.setEndValue(shown ? 1.0 : 0.0);
        m_hover.start();
    }

    // Where the pointer is, whether or not the button is enabled. Kept apart from the enabled
    // state so that the hovered look returns when the button is enabled again under a resting
    // pointer.
    bool m_hovering = false;
    QVariantAnimation m_hover;
};

ExportTextLabel* caption(const QString& text)
{
    auto* label = new ExportTextLabel(10, QFont::Medium, palette::white(0.5));
    label->setText(text);
    return label;
}

QPushButton* smallButton(const QString& text, const char* role)
{
    auto* button = new QPushButton(text);
    // The object name picks the rule in kButtonStyle, so it is a style role and several buttons
    // share one. A role without a rule there would leave the button with the default look.
    button->setObjectName(QString::fromLatin1(role));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(exportDesignFont(11, QFont::Medium));
    button->setFixedHeight(24);
    return button;
}

// Set on the panel and inherited by its children. The rules go by object name, so buttons named
// otherwise, such as the audio button, are not touched.
const char* kButtonStyle = R"(
QPushButton#bordered { color: rgba(255,255,255,0.88); background: rgba(255,255,255,0.08);
    border: 1px solid rgba(255,255,255,0.14); border-radius: 6px; padding: 0 10px; }
QPushButton#bordered:hover { background: rgba(255,255,255,0.14); }
QPushButton#bordered:disabled { color: rgba(255,255,255,0.3); background: rgba(255,255,255,0.03); }
QPushButton#prominent { color: white; background: rgb(89,87,214); border: none;
    border-radius: 6px; padding: 0 12px; }
QPushButton#prominent:hover { background: rgb(104,102,226); }
QPushButton#prominent:disabled { color: rgba(255,255,255,0.6); background: rgba(89,87,214,0.45); }
)";

} // namespace

ExportOptionsPanel::ExportOptionsPanel(const EditorReadPort& reads, ExportController& exports,
                                       WorkspaceController& workspace, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_exports(exports), m_workspace(workspace)
{
    setObjectName(QStringLiteral("exportOptionsPopover"));
    setAccessibleName(QStringLiteral("Export Settings"));
    setPalette(palette::darkPalette());
    setFixedWidth(kPanelWidth);
    setStyleSheet(QString::fromLatin1(kButtonStyle));
    // Must come before the first addCard, which appends to layout().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    // Ties the panel's size to its layout: when cards come and go with the target, the height
    // follows, and the panel cannot be resized by hand.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* heading = new ExportTextLabel(14, QFont::DemiBold, palette::white(0.94));
    heading->setText(QStringLiteral("Export Settings"));
    column->addWidget(heading);

    // The order of these calls is the order of the cards from top to bottom.
    addSettingCards();
    addDestinationCard();
    addEstimatesCard();
    // Audio only and the share links: the video target's. The starting buttons come before
    // the share card, whose notes and links come and go between opens, so that a button
    // stays where it was for the next click.
    m_audioOnly = new AudioOnlyButton(this);
    m_audioOnly->setText(QStringLiteral("Export Audio Only"));
    m_audioOnly->setFixedWidth(kPanelWidth - 28);
    connect(m_audioOnly, &QPushButton::clicked, this, [this] { m_exports.startExport(true); });
    column->addWidget(m_audioOnly);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch(1);
    m_close = smallButton(QStringLiteral("Close"), "bordered");
    // Only asks the workspace to change its state; the panel does not hide itself.
    connect(m_close, &QPushButton::clicked, this,
            [this] { m_workspace.setShowExportOptions(false); });
    actions->addWidget(m_close);
    m_primary = smallButton(QStringLiteral("Export Now"), "prominent");
    m_primary->setDefault(true);
    connect(m_primary, &QPushButton::clicked, this, [this] { m_exports.startExport(false); });
    actions->addWidget(m_primary);
    column->addLayout(actions);
    m_shareCard = new ExportShareHistoryCard(reads, exports);
    m_shareCard->setFixedWidth(kPanelWidth - 28);
    column->addWidget(m_shareCard);

    // Comes after all widgets exist, since refresh uses them unchecked.
    followEditorChanges(reads, EditorChange::everythingButTime(), this,
                        &ExportOptionsPanel::refresh);
    refresh();
}

// The settings' rows: the target, then the image's and the video's cards.
void ExportOptionsPanel::addSettingCards()
{
    // The read callbacks below keep this reference and run at each later refresh, so the settings
    // object has to outlive the rows.
    const EditorSettings& settings = m_reads.settings();
    // Turns a setter of EditorSettings into the callback a row needs: it applies the chosen value
    // to the stored settings, then refreshes. The direct refresh moves the selection and switches
    // the cards at once.
    const auto write = [this](auto setter) {
        return [this, setter](auto value) {
            m_workspace.changeStoredSettings([&](EditorSettings& s) { (s.*setter)(value); });
            refresh();
        };
    };
    const auto raw = [](auto value) { return rawValue(value); };

    QWidget* target = addCard();
    // The enum is named explicitly because it cannot be deduced from lambdas passed as
    // std::function parameters.
    addTabRow<EditorExportTarget>(
        target, QStringLiteral("Export as"),
        [](EditorExportTarget t) { return rawValue(t).toUpper(); },
        [&settings] { return resolvedVisibleExportTarget(settings.exportTarget()); },
        write(&EditorSettings::setExportTarget));

    // The image and the video cards both have rows titled "Format" and "Quality". refresh shows
    // only one target's cards at a time, and tabRow relies on that to tell the rows apart.
    m_imageCard = addCard();
    addTabRow<ImageExportFormat>(
        m_imageCard, QStringLiteral("Format"), raw,
        [&settings] { return settings.exportImageFormat(); },
        write(&EditorSettings::setExportImageFormat));
    addTabRow<EditorImagePixelDensity>(
        m_imageCard, QStringLiteral("Pixel density"), raw,
        [&settings] { return settings.exportImagePixelDensity(); },
        write(&EditorSettings::setExportImagePixelDensity));
    addTabRow<EditorExportQuality>(
        m_imageCard, QStringLiteral("Quality"), raw,
        [&settings] { return settings.exportImageQuality(); },
        write(&EditorSettings::setExportImageQuality));

    m_videoCard = addCard();
    addTabRow<VideoExportFormat>(
        m_videoCard, QStringLiteral("Format"), raw,
        [&settings] { return settings.exportVideoFormat(); },
        write(&EditorSettings::setExportVideoFormat));
    addTabRow<EditorExportFPS>(
        m_videoCard, QStringLiteral("FPS"),
        [](EditorExportFPS f) { return QString::number(rawValue(f)) + QStringLiteral(" fps"); },
        [&settings] { return settings.exportFPS(); }, write(&EditorSettings::setExportFPS));
    addTabRow<EditorExportResolution>(
        m_videoCard, QStringLiteral("Resolution"), raw,
        [&settings] { return settings.exportResolution(); },
        write(&EditorSettings::setExportResolution));
    m_videoQualityCard = addCard();
    addTabRow<EditorExportQuality>(
        m_videoQualityCard, QStringLiteral("Quality"), raw,
        [&settings] { return settings.exportVideoQuality(); },
        write(&EditorSettings::setExportVideoQuality));
    addTabRow<EditorExportSoundQuality>(
        m_videoQualityCard, QStringLiteral("Sound"), raw,
        [&settings] { return settings.exportSoundQuality(); },
        write(&EditorSettings::setExportSoundQuality));
}

// Where the file goes, and the buttons choosing and revealing the folder.
void ExportOptionsPanel::addDestinationCard()
{
    QWidget* destination = addCard();
    auto* dest = static_cast<QVBoxLayout*>(destination->layout());
    dest->setSpacing(4);
    dest->addWidget(caption(QStringLiteral("Save to")));
    m_folderName = new ExportTextLabel(13, QFont::DemiBold, palette::white(0.92));
    m_folderName->setObjectName(QStringLiteral("exportFolderName"));
    m_folderName->setElideMode(Qt::ElideRight);
    dest->addWidget(m_folderName);
    m_folderPath = new ExportTextLabel(10.5, QFont::Normal, palette::white(0.55));
    m_folderPath->setObjectName(QStringLiteral("exportFolderPath"));
    // Elided in the middle, so that a long path keeps both its start and the folder at its end.
    m_folderPath->setElideMode(Qt::ElideMiddle);
    dest->addWidget(m_folderPath);
    auto* folderButtons = new QHBoxLayout;
    folderButtons->setSpacing(8);
    folderButtons->setContentsMargins(0, 6, 0, 0);
    m_chooseFolder = smallButton(QStringLiteral("Choose Folder"), "bordered");
    m_reveal = smallButton(QStringLiteral("Reveal"), "bordered");
    connect(m_chooseFolder, &QPushButton::clicked, this,
            &ExportOptionsPanel::chooseExportDirectory);
    connect(m_reveal, &QPushButton::clicked, this, &ExportOptionsPanel::revealExportDirectory);
    folderButtons->addWidget(m_chooseFolder);
    folderButtons->addWidget(m_reveal);
    folderButtons->addStretch(1);
    dest->addLayout(folderButtons);
}

// The estimated size and time, and the summary under them.
void ExportOptionsPanel::addEstimatesCard()
{
    QWidget* estimates = addCard();
    auto* est = static_cast<QVBoxLayout*>(estimates->layout());
    est->setSpacing(8);
    auto* figures = new QHBoxLayout;
    auto* sizeColumn = new QVBoxLayout;
    sizeColumn->setSpacing(3);
    sizeColumn->addWidget(caption(QStringLiteral("Estimated file size")));
    m_size = new ExportTextLabel(20, QFont::DemiBold, palette::white(0.94));
    m_size->setObjectName(QStringLiteral("exportEstimatedSize"));
    sizeColumn->addWidget(m_size);
    // The size column takes all spare width, which pushes the time to the right edge.
    figures->addLayout(sizeColumn, 1);
    auto* timeColumn = new QVBoxLayout;
    timeColumn->setSpacing(3);
    auto* timeCaption = caption(QStringLiteral("Export time"));
    timeCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timeColumn->addWidget(timeCaption);
    m_time = new ExportTextLabel(14, QFont::DemiBold, palette::white(0.86));
    m_time->setObjectName(QStringLiteral("exportEstimatedTime"));
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timeColumn->addWidget(m_time);
    // Keeps the caption and time at the top, because the size beside them is set in a larger font
    // and makes its column taller.
    timeColumn->addStretch(1);
    figures->addLayout(timeColumn);
    est->addLayout(figures);
    m_summary = new ExportTextLabel(10.5, QFont::Medium, palette::white(0.6));
    m_summary->setObjectName(QStringLiteral("exportEstimateSummary"));
    m_summary->setElideMode(Qt::ElideRight);
    m_summary->setMinimumScale(0.85);
    est->addWidget(m_summary);
}

// Returns a card that already has its QVBoxLayout. The callers cast layout() to that type
// unchecked, so a card must keep this kind of layout.
QWidget* ExportOptionsPanel::addCard()
{
    auto* card = new ExportCard;
    card->setFixedWidth(kPanelWidth - 28);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(8);
    layout()->addWidget(card);
    return card;
}

// Adds one labelled strip for an enum. A tab's index is the position of its value in allCases, so
// titles and values must stay in the same order; shortening the titles from the end, as the target
// row does, keeps the remaining indexes valid.
template <class E>
void ExportOptionsPanel::addTabRow(QWidget* card, const QString& title,
                                   std::function<QString(E)> titleFor, std::function<E()> read,
                                   std::function<void(E)> write)
{
    const auto cases = allCases<E>();
    QStringList titles;
    for (E option : cases)
        titles << titleFor(option);
    // The export target row offers image and video only.
    if constexpr (std::is_same_v<E, EditorExportTarget>)
        titles = titles.mid(0, 2);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* label = new ExportTextLabel(11, QFont::Medium, palette::white(0.7));
    label->setText(title);
    // One width for all labels lines the strips up across rows and cards.
    label->setFixedWidth(kLabelColumnWidth);
    row->addWidget(label);
    auto* strip = new ExportTabStrip(titles);
    strip->setAccessibleName(title);
    row->addWidget(strip, 1);
    static_cast<QVBoxLayout*>(card->layout())->addLayout(row);
    // The callback owns copies of write and cases, as it runs long after this function has
    // returned.
    connect(strip, &ExportTabStrip::tabClicked, this,
            [write, cases](int index) { write(cases[std::size_t(index)]); });
    // The stored function reads the setting afresh each time and turns it into a tab index. With
    // three cases, the second gives 1, and a value not among them gives 3, one past the last.
    m_rows.push_back({title, card, strip, [read, cases] {
                          const auto found = std::ranges::find(cases, read());
                          return int(found - cases.begin());
                      }});
}

// Asks whether the card is hidden, not whether it is visible, so a row can still be found while
// the panel as a whole is off screen. Gives nullptr for an unknown title or one whose cards are
// all hidden.
ExportTabStrip* ExportOptionsPanel::tabRow(const QString& title) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (const TabRow& row : m_rows)
        if (row.title == title && !row.card->isHidden())
            return row.strip;
    return nullptr;
}

// Searches the whole panel, nested cards included, by the text shown right now. During an export
// the primary button reads "Exporting ..." with its progress, so "Export Now" finds nothing then.
QPushButton* ExportOptionsPanel::button(const QString& text) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void ExportOptionsPanel::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A closed panel reads nothing (the folder rule touches the disk); it reads all on show.
    if (!isVisible())
        return;
    const EditorViewState& state = m_reads.state();
    const bool video =
        resolvedVisibleExportTarget(m_reads.settings().exportTarget()) == EditorExportTarget::video;
    const bool exporting = state.exportProgress.isExporting;

    // Rows of hidden cards are updated too, so a card is already right when a change of target
    // shows it.
    for (const TabRow& row : m_rows)
        row.strip->setSelectedIndex(row.selectedIndex());
    m_imageCard->setVisible(!video);
    m_videoCard->setVisible(video);
    m_videoQualityCard->setVisible(video);
    m_shareCard->setVisible(video);
    m_audioOnly->setVisible(video);
    if (video)
        m_shareCard->refresh();

    // The URL is empty when there is no folder to export to. The texts then say so, and "Reveal"
    // is disabled.
    const QUrl folder = m_exports.currentExportDirectoryURL();
    const bool hasFolder = !folder.isEmpty();
    const QString path = folder.toLocalFile();
    m_folderName->setText(hasFolder ? QFileInfo(path).fileName() : QStringLiteral("Unavailable"));
    m_folderPath->setText(hasFolder ? path : QStringLiteral("Choose a folder"));
    m_folderPath->setToolTip(hasFolder ? path : QString());
    m_reveal->setEnabled(hasFolder);

    // Size, time and summary are all worked out from this one value, so they describe the same
    // export.
    const PendingExport pending = m_exports.pendingExport();
    // Decimal units with two digits: 1,500,000 bytes read "1.50 MB", with the separator of the
    // user's locale.
    m_size->setText(QLocale().formattedDataSize(estimatedExportFileSizeBytes(pending), 2,
                                                QLocale::DataSizeSIFormat));
    m_time->setText(formattedExportDurationText(estimatedExportDurationSeconds(pending)));
    m_summary->setText(exportEstimateSummary(pending));

    // Both starting buttons are disabled during an export, so a second one cannot be started from
    // here.
    m_audioOnly->setEnabled(!exporting);
    m_audioOnly->setToolTip(QStringLiteral("Export the video timeline audio as an ") +
                            rawValue(m_reads.settings().exportAudioFormat()) +
                            QStringLiteral(" file"));
    m_primary->setEnabled(!exporting);
    m_primary->setText(exporting
                           ? QStringLiteral("Exporting ") + m_exports.exportProgressPercentText()
                           : QStringLiteral("Export Now"));
    // Last, because the visibility and texts set above decide the height.
    fitToContent();
}

// Applies the new layout now instead of waiting for the event loop. Only a panel that is its own
// window adjusts its window size; an embedded one leaves its placing to its parent.
void ExportOptionsPanel::fitToContent()
{
    layout()->activate();
    if (isWindow())
        adjustSize();
}

void ExportOptionsPanel::chooseExportDirectory()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QFileDialog dialog(this, QStringLiteral("Choose Export Folder"));
    dialog.setObjectName(QStringLiteral("exportFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The option is the negative of the member: the platform's own dialog is used only while
    // m_nativeFolderDialog is true.
    dialog.setOption(QFileDialog::DontUseNativeDialog, !m_nativeFolderDialog);
    const QUrl current = m_exports.currentExportDirectoryURL();
    if (!current.isEmpty())
        dialog.setDirectoryUrl(current);
    // exec blocks here until the dialog closes. Cancelling it, or accepting without a usable
    // folder, leaves the stored directory as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QList<QUrl> chosen = dialog.selectedUrls();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return;
    m_exports.setExportDirectory(chosen.front());
    refresh();
}

void ExportOptionsPanel::revealExportDirectory()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QUrl folder = m_exports.currentExportDirectoryURL();
    if (folder.isEmpty())
        return;
    // Creates the folder along with any missing parents, so one that has not been exported to yet
    // can be opened. An existing folder is left as it is.
    QDir().mkpath(folder.toLocalFile()); // a failure here still shows what there is
    // Nothing to say when nothing opens it: the panel shows the folder's path already.
    openFolderInFileManagerAsync(folder.toLocalFile(), this, [](bool) {});
}

void ExportOptionsPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt marks the widget visible before it sends the show event, so refresh gets past its
    // visibility check here.
    refresh(); // another window may have changed the stored options meanwhile
}

void ExportOptionsPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette::rgb(0.13, 0.135, 0.15));
    p.setPen(QPen(palette::white(0.12), 1));
    // The half-pixel inset keeps the 1-wide outline within the panel; on the bare rectangle, half
    // of it would fall outside and be clipped.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace frambolt
