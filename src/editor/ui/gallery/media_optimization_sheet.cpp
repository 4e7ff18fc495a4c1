/*
 * Shows the options for optimizing one media item and recreates the option rows from the run's
 * state at each relevant change. The run, reached through the import controller, holds the item,
 * the options and the status. A clicked segment edits the run's options and never its own look, so
 * a new choice shows only once rebuild has made new rows. The query methods at the end read the
 * answers back from the widgets by object name, so those names must stay in step with the code
 * that builds the rows.
 */
#include "editor/ui/gallery/media_optimization_sheet.h"
#include "editor/editor_change_follow.h"

#include "editor/media_gallery/media_gallery_optimization.h"
#include "editor/media_gallery/media_optimization_estimates.h"
#include "editor/ui/code/code_mode_buttons.h"
#include "editor/ui/editor_icons.h"
#include "editor/ui/gallery/media_gallery_style.h"
#include "editor/model/versions/version_history_texts.h"
#include "core/main_thread_check.h"
#include "project/frambolt_media_folder.h"
#include "editor/import/import_controller.h"
#include "editor/media_gallery/media_preview_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <functional>

namespace frambolt {

namespace {

using media_gallery_style::font;
using media_gallery_style::kindColor;
using media_gallery_style::kindSymbol;
using Options = MediaGalleryOptimizationOptions;

// The switch has no default, so a compiler that checks enum switches can point here when a kind is
// added. A value outside the enum gives an empty word.
QString optimizationKindWord(MediaGalleryAssetKind kind)
{
    switch (kind) {
    case MediaGalleryAssetKind::image: return QStringLiteral("Image");
    case MediaGalleryAssetKind::video: return QStringLiteral("Video");
    case MediaGalleryAssetKind::sound: return QStringLiteral("Sound");
    case MediaGalleryAssetKind::json: return QStringLiteral("JSON");
    }
    return {};
}

// The colour goes through the style sheet as #AARRGGBB. The plain colour name would drop the alpha
// and make the dimmed texts fully opaque.
QLabel* optimizationLabel(const QString& value, double points, QFont::Weight weight, QColor color,
                          QWidget* parent)
{
    auto* l = new QLabel(value, parent);
    l->setFont(font(points, weight));
    l->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return l;
}

// One option of a segmented control.
class OptimizationSegment : public QAbstractButton {
public:
    // The selection is fixed for the segment's lifetime. The title doubles as the object name, by
    // which chooseOption finds the segment inside its row.
    OptimizationSegment(const QString& title, bool selected, QWidget* parent)
        : QAbstractButton(parent), m_selected(selected)
    {
        setText(title);
        setObjectName(title);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(32);
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(editor_palette::white(0.18));
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 7, 7);
        }
        QFont f = media_gallery_style::font(10, QFont::DemiBold);
        // Keeps 4 pixels free on each side. A title that is too wide is shrunk once, from 10 *
        // 0.75 = 7.5 to 7.5 * 0.72 = 5.4 points, and what still does not fit is elided.
        const double available = width() - 8;
        if (QFontMetricsF(f).horizontalAdvance(text()) > available)
            f.setPointSizeF(f.pointSizeF() * 0.72);
        p.setFont(f);
        p.setPen(editor_palette::white(m_selected ? 0.95 : 0.72));
        p.drawText(rect(), Qt::AlignCenter,
                   QFontMetrics(f).elidedText(text(), Qt::ElideRight, int(available)));
    }

private:
    bool m_selected;
};

// A row: the title on the left, a control on the right.
QWidget* optimizationRow(const QString& title, QWidget* control, int verticalPadding,
                         QWidget* parent)
{
    auto* row = new QWidget(parent);
    // The prefix marks the widget as a titled row: chooseOption and selectedOption look for "row:"
    // plus the title, and rowTitles lists whatever carries it.
    row->setObjectName(QStringLiteral("row:") + title);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    layout->setSpacing(12);
    layout->addWidget(optimizationLabel(title, 11, QFont::Medium, editor_palette::white(0.7), row),
                      1);
    // The control arrives without a parent. From here the row owns it, so deleting the row in
    // clearRows deletes the control and its segments too.
    control->setParent(row);
    layout->addWidget(control);
    return row;
}

// The segmented control of one option type: a click sets the option and hands the options
// back.
template <class T>
QWidget* optimizationSegmentedRow(const QString& title,
                                  const std::vector<std::pair<T, QString>>& choices, T selected,
                                  int controlWidth, std::function<void(T)> choose, QWidget* parent)
{
    auto* control = new QWidget;
    control->setFixedSize(controlWidth, 32);
    control->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* layout = new QHBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretch shares out what the separators leave: four choices in 240 pixels have three
    // separators of 1 pixel, so each segment gets about 237 / 4 = 59 pixels.
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const auto& [value, label] = choices[i];
        auto* segment = new OptimizationSegment(label, value == selected, control);
        // The lambda holds its own copies of the callback and the value, because the callers pass
        // `choices` as a temporary that is gone long before a click.
        QObject::connect(segment, &QAbstractButton::clicked, segment,
                         [choose, value = value] { choose(value); });
        layout->addWidget(segment, 1);
        // Separators stand only between segments, so the last one gets none.
        if (i + 1 < choices.size()) {
            auto* separator = new QWidget(control);
            separator->setFixedSize(1, 18);
            separator->setStyleSheet(QStringLiteral("background: %1;")
                                         .arg(editor_palette::white(0.12).name(QColor::HexArgb)));
            layout->addWidget(separator, 0, Qt::AlignVCenter);
        }
    }
    control->setProperty("segmented", true);
    return optimizationRow(title, control, 14, parent);
}

QWidget* optimizationDivider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(editor_palette::white(0.08).name(QColor::HexArgb)));
    return line;
}

// The kind's icon on its accent colour (the header's tile).
class OptimizationKindTile : public QWidget {
public:
    explicit OptimizationKindTile(QWidget* parent) : QWidget(parent) { setFixedSize(44, 44); }
    void setKind(MediaGalleryAssetKind kind)
    {
        m_kind = kind;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = kindColor(m_kind);
        // Replaces the opacity that kindColor gives (0.88 for an image, 0.9 for a video) rather
        // than multiplying it, so the tiles of all kinds are equally faint behind the stronger
        // icon.
        fill.setAlphaF(0.18);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        // 11 + 22 + 11 = 44 centres the icon in the fixed tile.
        editor_icons::drawIcon(p, kindSymbol(m_kind), QRectF(11, 11, 22, 22), kindColor(m_kind));
    }

private:
    MediaGalleryAssetKind m_kind = MediaGalleryAssetKind::image;
};

// An edit of the sheet's options, applied to the run's options as they are then.
using OptionsChange = std::function<void(std::function<void(Options&)>)>;

// Empties the card. The old rows go now, out of sight (one of them may hold the segment being
// clicked, so they are deleted on the next turn).
void clearRows(QVBoxLayout* rows)
{
    // Taking index 0 until nothing is left avoids skipping items, since the rest move up after
    // each removal. The layout forgets a row at once, so later searches through the layout cannot
    // meet an old row whose widget still waits for deletion.
    while (QLayoutItem* child = rows->takeAt(0)) {
        if (QWidget* widget = child->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands over the layout item, and the item does not own its widget, so the two are
        // released separately.
        delete child;
    }
}

// The source's size and format beside the estimate of the result.
QWidget* sourceFactsRow(const MediaGalleryItem& item, const Options& options,
                        const MediaFileFacts& facts, const QString& format, QWidget* card)
{
    auto* sourceRow = new QWidget(card);
    auto* source = new QHBoxLayout(sourceRow);
    source->setContentsMargins(0, 0, 0, 14);
    source->setSpacing(8);
    // The estimate depends on the options as well as the item, so this row has to be made again
    // when an option changes. With default facts it is computed from those until loaded ones are
    // available.
    const std::int64_t estimate = mediaOptimizationEstimatedOutputSize(item, options, facts);
    source->addWidget(optimizationLabel(byteCountText(item.fileSize), 11, QFont::Medium,
                                        editor_palette::white(0.6), sourceRow));
    source->addWidget(
        optimizationLabel(format, 11, QFont::Medium, editor_palette::white(0.46), sourceRow));
    source->addStretch(1);
    QLabel* estimateLabel =
        optimizationLabel(QStringLiteral("~") + byteCountText(estimate), 11, QFont::DemiBold,
                          editor_palette::white(0.72), sourceRow);
    // estimateText finds the label by this name.
    estimateLabel->setObjectName(QStringLiteral("estimate"));
    source->addWidget(estimateLabel);
    return sourceRow;
}

// Destination and quality, and the resolution and frame rate where the kind has them.
void addChoiceRows(QVBoxLayout* rows, QWidget* card, const MediaGalleryItem& item,
                   const Options& options, const OptionsChange& change)
{
    using Mode = MediaGalleryOptimizationDestinationMode;
    // Destination and Quality are offered for each kind. An image also gets Resolution, and a
    // video gets Resolution and FPS, so this function adds two, three or four rows. Each callback
    // changes a single field and leaves the other options as they are in the run at that moment.
    rows->addWidget(optimizationDivider(card));
    rows->addWidget(optimizationSegmentedRow<Mode>(
        QStringLiteral("Destination"),
        {{Mode::replace, QStringLiteral("Replace")},
         {Mode::saveAsNew, QStringLiteral("Save as New")}},
        options.destinationMode, 260,
        [change](Mode mode) { change([mode](Options& o) { o.destinationMode = mode; }); }, card));
    rows->addWidget(optimizationDivider(card));
    rows->addWidget(optimizationSegmentedRow<MediaOptimizationQuality>(
        QStringLiteral("Quality"),
        {{MediaOptimizationQuality::best, QStringLiteral("Best")},
         {MediaOptimizationQuality::high, QStringLiteral("High")},
         {MediaOptimizationQuality::balanced, QStringLiteral("Balanced")},
         {MediaOptimizationQuality::compact, QStringLiteral("Compact")}},
        options.quality, 240,
        [change](MediaOptimizationQuality q) { change([q](Options& o) { o.quality = q; }); },
        card));
    if (item.kind == MediaGalleryAssetKind::image || item.kind == MediaGalleryAssetKind::video) {
        rows->addWidget(optimizationDivider(card));
        rows->addWidget(optimizationSegmentedRow<MediaOptimizationResolution>(
            QStringLiteral("Resolution"),
            {{MediaOptimizationResolution::original, QStringLiteral("Original")},
             {MediaOptimizationResolution::p720, QStringLiteral("720p")},
             {MediaOptimizationResolution::p1080, QStringLiteral("1080p")},
             {MediaOptimizationResolution::p4k, QStringLiteral("4K")}},
            options.resolution, 240,
            [change](MediaOptimizationResolution r) {
                change([r](Options& o) { o.resolution = r; });
            },
            card));
    }
    if (item.kind == MediaGalleryAssetKind::video) {
        rows->addWidget(optimizationDivider(card));
        rows->addWidget(optimizationSegmentedRow<MediaOptimizationFPS>(
            QStringLiteral("FPS"),
            {{MediaOptimizationFPS::original, QStringLiteral("Original")},
             {MediaOptimizationFPS::fps24, QStringLiteral("24 fps")},
             {MediaOptimizationFPS::fps30, QStringLiteral("30 fps")},
             {MediaOptimizationFPS::fps60, QStringLiteral("60 fps")}},
            options.fps, 240,
            [change](MediaOptimizationFPS f) { change([f](Options& o) { o.fps = f; }); }, card));
    }
}

// The format: kept where the file is replaced, else chosen among those of the kind.
void addFormatRows(QVBoxLayout* rows, QWidget* card, const MediaGalleryItem& item,
                   const Options& options, const QString& format, const OptionsChange& change)
{
    using Mode = MediaGalleryOptimizationDestinationMode;
    rows->addWidget(optimizationDivider(card));
    // With Replace the format is plain text without buttons, so for the "Format" row
    // selectedOption returns an empty string and chooseOption returns false. The selectable
    // formats come back when a rebuild sees the other destination.
    if (options.destinationMode == Mode::replace) {
        auto* value = new QWidget;
        value->setFixedWidth(220);
        auto* valueLayout = new QHBoxLayout(value);
        valueLayout->setContentsMargins(0, 0, 0, 0);
        valueLayout->addStretch();
        QLabel* formatValue =
            optimizationLabel(format, 11, QFont::Medium, editor_palette::white(0.82), value);
        formatValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        formatValue->setFixedWidth(180);
        valueLayout->addWidget(formatValue);
        rows->addWidget(optimizationRow(QStringLiteral("Format"), value, 14, card));
        // The note has no "row:" name, so rowTitles leaves it out.
        QLabel* note = optimizationLabel(QStringLiteral("Replace keeps the existing file format."),
                                         10.5, QFont::Normal, editor_palette::white(0.48), card);
        note->setContentsMargins(0, 0, 0, 14);
        rows->addWidget(note);
    } else if (item.kind == MediaGalleryAssetKind::image) {
        // Image, video and sound formats are separate fields of the options, so each branch reads
        // and writes only the field for its own kind.
        rows->addWidget(optimizationSegmentedRow<ImageExportFormat>(
            QStringLiteral("Format"),
            {{ImageExportFormat::png, QStringLiteral("PNG")},
             {ImageExportFormat::jpg, QStringLiteral("JPG")},
             {ImageExportFormat::tiff, QStringLiteral("TIFF")},
             {ImageExportFormat::heic, QStringLiteral("HEIC")}},
            options.imageFormat, 240,
            [change](ImageExportFormat f) { change([f](Options& o) { o.imageFormat = f; }); },
            card));
    } else if (item.kind == MediaGalleryAssetKind::video) {
        rows->addWidget(optimizationSegmentedRow<VideoExportFormat>(
            QStringLiteral("Format"),
            {{VideoExportFormat::mov, QStringLiteral("MOV")},
             {VideoExportFormat::mp4, QStringLiteral("MP4")}},
            options.videoFormat, 240,
            [change](VideoExportFormat f) { change([f](Options& o) { o.videoFormat = f; }); },
            card));
    } else if (item.kind == MediaGalleryAssetKind::sound) {
        rows->addWidget(optimizationSegmentedRow<MediaOptimizationAudioFormatOption>(
            QStringLiteral("Format"),
            {{MediaOptimizationAudioFormatOption::m4a, QStringLiteral("M4A")},
             {MediaOptimizationAudioFormatOption::mp3, QStringLiteral("MP3")},
             {MediaOptimizationAudioFormatOption::wav, QStringLiteral("WAV")},
             {MediaOptimizationAudioFormatOption::aiff, QStringLiteral("AIFF")}},
            options.audioFormat, 240,
            [change](MediaOptimizationAudioFormatOption f) {
                change([f](Options& o) { o.audioFormat = f; });
            },
            card));
    }
}

// Why the run cannot start, under the rows; nothing when it can.
void addValidationRow(QVBoxLayout* rows, QWidget* card, const std::optional<QString>& validation)
{
    // Returning before the divider keeps a stray line from appearing at the bottom of the card
    // when there is nothing to report.
    if (!validation)
        return;
    rows->addWidget(optimizationDivider(card));
    QLabel* message =
        optimizationLabel(*validation, 10.5, QFont::Medium, media_gallery_style::red(0.88), card);
    // validationText looks for this name directly among the card's layout items and casts the
    // match to QLabel, so the message must stay a label and must not be wrapped in another widget.
    message->setObjectName(QStringLiteral("validation"));
    message->setWordWrap(true);
    message->setContentsMargins(0, 12, 0, 0);
    rows->addWidget(message);
}

} // namespace

// Builds the lasting frame once: the header, an empty card and the footer. What depends on the
// item is left to rebuild, which is called last because it writes to the child widgets created
// here. `reads` is used only to subscribe to editor changes.
MediaOptimizationSheet::MediaOptimizationSheet(const EditorReadPort& reads,
                                               MediaGalleryPreviewController& mediaGalleryPreview,
                                               ImportController& imports,
                                               WorkspaceController& workspace, QWidget* parent)
    : QWidget(parent), m_mediaGalleryPreview(mediaGalleryPreview), m_imports(imports),
      m_workspace(workspace)
{
    setObjectName(QStringLiteral("mediaGalleryOptimizationSheet"));
    setFixedWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_tile = new OptimizationKindTile(this);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    m_title = optimizationLabel(QString(), 15, QFont::DemiBold, editor_palette::white(0.96), this);
    m_subtitle = optimizationLabel(QString(), 12, QFont::Normal, editor_palette::white(0.62), this);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    auto* close =
        new CodeModeIconButton(QStringLiteral("xmark"), false, QStringLiteral("Close"), this);
    m_closeButton = close;
    header->addWidget(m_tile);
    header->addLayout(titles, 1);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("mediaOptimizationOptions"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the border and background to the card itself. Without it the rows
    // inside would inherit the rule and each draw its own frame.
    m_card->setStyleSheet(
        QStringLiteral("#mediaOptimizationOptions { background: rgba(0,0,0,66);"
                       " border: 1px solid rgba(255,255,255,20); border-radius: 16px; }"));
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(14, 14, 14, 14);
    m_cardLayout->setSpacing(0);
    column->addWidget(m_card);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    m_footer = optimizationLabel(QString(), 11, QFont::Medium, editor_palette::white(0.52), this);
    // The width is fixed at 460 and a status message can be long, so the text wraps instead of
    // asking for more width.
    m_footer->setWordWrap(true);
    m_cancel = new CodeModeActionButton(QStringLiteral("Cancel"), false, this);
    m_optimize = new CodeModeActionButton(QStringLiteral("Optimize"), true, this);
    footer->addWidget(m_footer, 1);
    footer->addWidget(m_cancel);
    footer->addWidget(m_optimize);
    column->addLayout(footer);

    // The click handlers keep a reference to the run, so the run must outlive the sheet. Passing
    // `this` as the context ends the connections when the sheet is destroyed.
    MediaGalleryOptimization& run = imports.mediaGalleryOptimization();
    connect(close, &QAbstractButton::clicked, this, [&run] { run.dismiss(); });
    connect(m_cancel, &QAbstractButton::clicked, this, [&run] { run.dismiss(); });
    // The item is looked up at the time of the click, not when the button is made, and without an
    // item the click does nothing.
    connect(m_optimize, &QAbstractButton::clicked, this, [&run] {
        if (run.item())
            run.optimizeSelectedMediaGalleryItem(*run.item());
    });
    followEditorChanges(reads, EditorChange::everythingButTime(), this,
                        &MediaOptimizationSheet::rebuild);
    // rebuild reads the facts again after this signal, so an estimate made from default facts is
    // replaced once the loaded ones are there.
    connect(&mediaGalleryPreview, &MediaGalleryPreviewController::changed, this,
            &MediaOptimizationSheet::rebuild);
    rebuild();
}

// The width repeats the fixed width set in the constructor. The height comes from the layout
// through QWidget and therefore follows the current rows, which rebuild relies on when it resizes
// the sheet.
QSize MediaOptimizationSheet::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {460, QWidget::sizeHint().height()};
}

// Brings the whole sheet in line with the run: header, rows, footer, then size and position. It
// can run from inside a segment's click, which is why the old rows must survive until the event
// loop turns.
void MediaOptimizationSheet::rebuild()
{
    MediaGalleryOptimization& run = m_imports.mediaGalleryOptimization();
    // Both the run and the workspace state must have an item. Otherwise the last contents stay as
    // they are; hiding the sheet is not done here.
    if (!run.item() || !m_workspace.state().hasMediaGalleryOptimizationItem)
        return;
    // The item and options are copied, so all rows of one rebuild show the same state.
    const MediaGalleryItem item = *run.item();
    const Options options = run.options();
    const bool running = run.isOptimizing();
    MediaGalleryPreviewController& facts = m_mediaGalleryPreview;
    // Asked for before the facts are read below. Where none are available yet, the source row
    // falls back to a default MediaFileFacts.
    facts.ensureFactsLoaded(item);

    // The constructor stores an OptimizationKindTile in m_tile, which is what makes this cast
    // valid.
    static_cast<OptimizationKindTile*>(m_tile)->setKind(item.kind);
    m_title->setText(QStringLiteral("Optimize ") + optimizationKindWord(item.kind));
    m_subtitle->setText(
        FramboltMediaFolders::deletingPathExtension(QFileInfo(item.url.path()).fileName()));
    // Close and Cancel both dismiss the run, so both are disabled while it is working.
    m_closeButton->setEnabled(!running);

    // Holds back painting while the card is empty or half filled. It must be paired with the call
    // that turns updates on again below: an early return between the two would leave the sheet
    // frozen.
    setUpdatesEnabled(false);
    // The new rows are shown at the end: a layout counts only shown widgets, and a sheet sized
    // before they appear would squeeze them into a corner.
    clearRows(m_cardLayout);
    // Starts from the run's options at the time of the click. Editing the `options` copy from this
    // rebuild instead would undo any change made since then.
    const OptionsChange change = [&run](std::function<void(Options&)> edit) {
        Options next = run.options();
        edit(next);
        run.setOptions(next);
    };
    // One title serves both the source row and the Format row of Replace, so the two cannot
    // disagree.
    const QString format = mediaOptimizationResolvedFormatTitle(item, options);
    m_cardLayout->addWidget(sourceFactsRow(
        item, options, facts.facts(item).value_or(MediaFileFacts{}), format, m_card));
    addChoiceRows(m_cardLayout, m_card, item, options, change);
    addFormatRows(m_cardLayout, m_card, item, options, format, change);
    // Checked anew on each rebuild, since the answer depends on the options and on whether FFmpeg
    // is available. The result feeds both the message row and the Optimize button.
    const std::optional<QString> validation =
        mediaOptimizationValidationMessage(item, options, run.service().isFFmpegAvailable());
    addValidationRow(m_cardLayout, m_card, validation);

    // Footer.
    m_footerIsError = run.statusMessage() && run.statusIsError();
    // Each branch sets the text and the colour together, so a red or green status colour does not
    // linger once the message is gone.
    if (run.statusMessage()) {
        m_footer->setText(*run.statusMessage());
        m_footer->setStyleSheet(QStringLiteral("color: %1;")
                                    .arg((run.statusIsError() ? media_gallery_style::red(0.88)
                                                              : media_gallery_style::green(0.88))
                                             .name(QColor::HexArgb)));
    } else {
        m_footer->setText(
            QStringLiteral("Optimized files stay in the shared Frambolt/Media library."));
        m_footer->setStyleSheet(
            QStringLiteral("color: %1;").arg(editor_palette::white(0.52).name(QColor::HexArgb)));
    }
    m_cancel->setEnabled(!running);
    // Optimize needs an idle run and options that pass validation, whereas Cancel needs only the
    // idle run.
    m_optimize->setEnabled(!running && !validation);
    m_optimize->setText(running ? QStringLiteral("Optimizing...") : QStringLiteral("Optimize"));
    m_optimize->updateGeometry();
    for (int i = 0; i < m_cardLayout->count(); ++i)
        if (QWidget* widget = m_cardLayout->itemAt(i)->widget())
            widget->show();
    setUpdatesEnabled(true);
    // Rows come and go with the options: the sheet keeps its centre.
    const QPoint centre = geometry().center();
    // resize keeps the top left corner, so the centre was read beforehand and the sheet is then
    // moved back onto it. A sheet at y 100 with height 400 has its centre at 299; at height 500
    // its own centre is 249, so its top moves to 299 - 249 = 50. Without a parent the sheet is not
    // moved.
    resize(460, sizeHint().height());
    if (parentWidget())
        move(centre - rect().center());
    layout()->activate(); // the rows take their places before anything paints
}

// Acts like a user's click, for example with "Quality" and "High". Both names are the visible
// titles and must match exactly; false means that the row or the option is not in the card at
// present.
bool MediaOptimizationSheet::chooseOption(const QString& row, const QString& option)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (int i = 0; i < m_cardLayout->count(); ++i) {
        QWidget* widget = m_cardLayout->itemAt(i)->widget();
        if (!widget || widget->objectName() != QStringLiteral("row:") + row)
            continue;
        if (auto* segment = widget->findChild<QAbstractButton*>(option)) {
            // The click runs its handlers before it returns and may replace the rows, so the
            // method leaves at once and does not touch the row or go on with the loop.
            segment->click();
            return true;
        }
    }
    return false;
}

// Lists the titles from top to bottom, skipping the dividers, source facts, note and validation
// message. An image with Save as New gives Destination, Quality, Resolution, Format.
QStringList MediaOptimizationSheet::rowTitles() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QStringList titles;
    for (int i = 0; i < m_cardLayout->count(); ++i)
        if (QWidget* widget = m_cardLayout->itemAt(i)->widget();
            widget && widget->objectName().startsWith(QStringLiteral("row:")))
            titles << widget->objectName().mid(4);
    return titles;
}

// Returns an empty string when the row is absent or holds no segments.
QString MediaOptimizationSheet::selectedOption(const QString& row) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (int i = 0; i < m_cardLayout->count(); ++i) {
        QWidget* widget = m_cardLayout->itemAt(i)->widget();
        if (!widget || widget->objectName() != QStringLiteral("row:") + row)
            continue;
        // The cast relies on segments being the only buttons placed in titled rows. Another kind
        // of button there would make it invalid.
        for (auto* segment : widget->findChildren<QAbstractButton*>())
            if (static_cast<OptimizationSegment*>(segment)->isSelected())
                return segment->text();
    }
    return {};
}

// The label sits inside the source row, so each card widget is searched for it. The text includes
// the leading "~".
QString MediaOptimizationSheet::estimateText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (int i = 0; i < m_cardLayout->count(); ++i)
        if (QWidget* widget = m_cardLayout->itemAt(i)->widget())
            if (auto* label = widget->findChild<QLabel*>(QStringLiteral("estimate")))
                return label->text();
    return {};
}

// Here the label is itself an item of the card's layout, so its name is compared directly. An
// empty result means that the last rebuild found nothing to object to.
QString MediaOptimizationSheet::validationText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (int i = 0; i < m_cardLayout->count(); ++i)
        if (QWidget* widget = m_cardLayout->itemAt(i)->widget();
            widget && widget->objectName() == QStringLiteral("validation"))
            return static_cast<QLabel*>(widget)->text();
    return {};
}

QString MediaOptimizationSheet::footerText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_footer->text();
}

// Returns the flag stored by the last rebuild, so it matches the footer on screen even if the
// run's status has changed since. An error flag without a message counts as no error.
bool MediaOptimizationSheet::footerIsError() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_footerIsError;
}

void MediaOptimizationSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(editor_palette::white(0.12), 1));
    p.setBrush(editor_palette::rgb(0.09, 0.09, 0.1, 0.97));
    // A 1 pixel pen is centred on the outline, so the half pixel inset puts the border fully
    // inside the widget. Without it the outer half would be clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
}

void MediaOptimizationSheet::mousePressEvent(QMouseEvent* event)
{
    // Stops a press on the sheet's empty areas here. A plain QWidget ignores presses, which would
    // pass this one on to the parent.
    event->accept();
}

} // namespace frambolt
