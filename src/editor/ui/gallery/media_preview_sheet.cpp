/*
 * Builds the panel's widgets once, in the constructor, and from then on only refills them. The
 * preview controller's changed signal leads to followItem(), which takes over the item, picks the
 * page of the stack, asks for facts and waveform, and then has refreshFacts(), refreshSound() and
 * placeTransport() bring the rest up to date. Transport and waveform signals take the shorter way
 * into refreshSound(). A picture arrives later through showPicture(), and only if its request
 * number is still the newest. The transport bar lies over the content outside any layout, so
 * hover, resize and transport changes each have to place it again.
 */
#include "editor/ui/gallery/media_preview_sheet.h"

#include "editor/editor_read_port.h"
#include "editor/media_gallery/media_gallery_thumbnails.h"
#include "editor/model/media_gallery/media_preview_waveform.h"
#include "editor/ui/code/code_mode_buttons.h"
#include "editor/ui/editor_icons.h"
#include "editor/ui/gallery/media_gallery_deletion_question.h"
#include "editor/ui/gallery/media_gallery_style.h"
#include "editor/ui/gallery/media_preview_transport_bar.h"
#include "editor/ui/gallery/media_preview_waveform_view.h"
#include "editor/ui/media/editor_video_player_view.h"
#include "editor/model/versions/version_history_texts.h"
#include "core/main_thread_check.h"
#include "platform/file_manager_reveal.h"
#include "project/frambolt_media_folder.h"
#include "project/timeline_waveform_cache.h"
#include "editor/import/import_controller.h"
#include "editor/media_gallery/media_preview_controller.h"
#include "editor/timeline/timeline_controller.h"
#include "core/thread_hand_off.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

using media_gallery_style::font;
using media_gallery_style::kindColor;
using media_gallery_style::kindSymbol;

QString previewBadgeText(MediaGalleryAssetKind kind)
{
    switch (kind) {
    case MediaGalleryAssetKind::image: return QStringLiteral("IMAGE");
    case MediaGalleryAssetKind::video: return QStringLiteral("VIDEO");
    case MediaGalleryAssetKind::sound: return QStringLiteral("SOUND");
    case MediaGalleryAssetKind::json: return QStringLiteral("JSON");
    }
    // With no default label above, a compiler that checks enum switches can point at a kind that
    // was left out. A value outside the listed ones gets an empty word.
    return {};
}

QLabel* previewLabel(const QString& text, double points, QFont::Weight weight, double opacity,
                     QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font(points, weight));
    // HexArgb writes the colour as #AARRGGBB, so the opacity survives the trip through the style
    // sheet; the default name() would drop it.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                         .arg(editor_palette::white(opacity).name(QColor::HexArgb)));
    return l;
}

// A symbol at `side` points in a colour; nothing else.
class PreviewSymbolView : public QWidget {
public:
    PreviewSymbolView(double side, QWidget* parent) : QWidget(parent)
    {
        // The cast truncates, so a fractional side loses its fraction.
        setFixedSize(int(side), int(side));
    }
    void set(const QString& symbol, const QColor& color)
    {
        m_symbol = symbol;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        editor_icons::drawIcon(p, m_symbol, QRectF(rect()), m_color);
    }

private:
    QString m_symbol;
    QColor m_color;
};

// The kind's capsule: icon and word on the accent colour.
class PreviewKindBadge : public QWidget {
public:
    explicit PreviewKindBadge(QWidget* parent) : QWidget(parent) { setFixedHeight(24); }
    void setKind(MediaGalleryAssetKind kind)
    {
        m_kind = kind;
        const QFontMetricsF metrics(media_gallery_style::font(10, QFont::Bold));
        // The parts are left margin 10, icon 12, gap 8, the word, and right margin 10. A word 33.4
        // wide gives 73.4, rounded up to 74 so the last letter is not cut. paintEvent() relies on
        // the same numbers: it starts the word at 30, which is 10 + 12 + 8, and it must use the
        // same font as the one measured here.
        setFixedWidth(
            int(std::ceil(10 + 12 + 8 + metrics.horizontalAdvance(previewBadgeText(kind)) + 10)));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side puts the one-pixel outline on whole pixels and keeps it
        // inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(kindColor(m_kind, 0.52 / 0.88), 1));
        QColor fill = kindColor(m_kind);
        fill.setAlphaF(0.22);
        p.setBrush(fill);
        // A radius of half the height turns both ends into half circles: 24 high less the inset is
        // 23, so 11.5.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        editor_icons::drawIcon(p, kindSymbol(m_kind), QRectF(10, 6, 12, 12),
                               editor_palette::white(0.92));
        p.setPen(editor_palette::white(0.92));
        p.setFont(media_gallery_style::font(10, QFont::Bold));
        p.drawText(QRectF(30, 0, width() - 30, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   previewBadgeText(m_kind));
    }

private:
    MediaGalleryAssetKind m_kind = MediaGalleryAssetKind::image;
};

// A picture scaled to fit, centred.
class PreviewPictureView : public QWidget {
public:
    explicit PreviewPictureView(QWidget* parent) : QWidget(parent) {}
    void setPicture(const QImage& picture)
    {
        m_picture = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A null picture leaves the page empty, which is how it looks while a read is still under
        // way.
        if (m_picture.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(EditorVideoPlayerView::pictureRect(QSizeF(m_picture.size()), QSizeF(size()),
                                                       VideoGravity::resizeAspect),
                    m_picture);
    }

private:
    QImage m_picture;
};

// Symbol over one or two centred lines.
QWidget* previewSymbolColumn(PreviewSymbolView** symbol, double side, QLabel** title,
                             QLabel** subtitle, int spacing, QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(spacing);
    layout->addStretch();
    *symbol = new PreviewSymbolView(side, column);
    layout->addWidget(*symbol, 0, Qt::AlignHCenter);
    // The labels come in with another parent; adding them to this layout makes the column their
    // parent, so they live and die with the page. Title and subtitle are only read through their
    // pointers, while the symbol pointer is an output.
    layout->addWidget(*title, 0, Qt::AlignHCenter);
    // A null subtitle means a column with a single line of text.
    if (subtitle) {
        (*subtitle)->setAlignment(Qt::AlignHCenter);
        (*subtitle)->setWordWrap(true);
        layout->addWidget(*subtitle, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    return column;
}

} // namespace

// Order matters in here: the stack and its picture and video pages must exist before
// addPreviewPages() puts them on the stack, and every widget must exist before followItem() runs
// at the end.
MediaPreviewSheet::MediaPreviewSheet(const EditorReadPort& reads,
                                     MediaGalleryPreviewController& mediaGalleryPreview,
                                     ImportController& imports, TimelineController& timeline,
                                     WorkspaceController& workspace, QWidget* parent)
    : QWidget(parent), m_mediaGalleryPreview(mediaGalleryPreview), m_imports(imports),
      m_timeline(timeline)
{
    setObjectName(QStringLiteral("mediaGalleryPreviewSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    column->addLayout(buildHeader());

    // Content.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("mediaGalleryPreviewContent"));
    // Makes Qt send hover events to this plain widget; eventFilter() turns them into showing and
    // hiding the transport bar.
    m_content->setAttribute(Qt::WA_Hover);
    // The filter also paints the content's rounded panel, so removing it would lose the background
    // as well as the hover and resize handling.
    m_content->installEventFilter(this);
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(1, 1, 1, 1);
    m_stack = new QStackedWidget(m_content);
    contentLayout->addWidget(m_stack);
    m_pictureView = new PreviewPictureView(m_stack);
    m_video = new EditorVideoPlayerView(VideoGravity::resizeAspect, m_stack);

    addPreviewPages();
    // A child of the content area but in no layout: it floats over the stack, and placeTransport()
    // sets its geometry.
    m_transport = new MediaPreviewTransportBar(reads, mediaGalleryPreview, workspace, m_content);
    // An explicit hide keeps the bar from appearing together with its parent when the sheet is
    // first shown.
    m_transport->hide();
    column->addWidget(m_content, 1);

    // Fact cards.
    auto* facts = new QHBoxLayout;
    facts->setSpacing(18);
    // refreshFacts() fills the cards by position, so this order and the order of its value lists
    // must change together.
    for (const char* title : {"RESOLUTION", "WIDTH X HEIGHT", "FPS", "FILESIZE", "DATE"}) {
        auto* card = new QVBoxLayout;
        card->setSpacing(4);
        card->addWidget(previewLabel(QString::fromLatin1(title), 9, QFont::DemiBold, 0.46, this));
        QLabel* value = previewLabel(QString(), 10.5, QFont::DemiBold, 0.88, this);
        // Overrides the label's own minimum, which follows its text. Without it a long value could
        // push its card wider than the equal share it gets from the stretch factor.
        value->setMinimumWidth(1);
        card->addWidget(value);
        m_factValues.push_back(value);
        facts->addLayout(card, 1);
    }
    column->addLayout(facts);

    // The lambdas below capture this reference by reference, which binds them to the controller
    // itself and not to the local name, so they stay valid after the constructor returns as long
    // as the controller lives.
    MediaGalleryPreviewController& preview = mediaGalleryPreview;
    connect(m_close, &QAbstractButton::clicked, this, [&preview] { preview.dismiss(); });
    connect(m_add, &QAbstractButton::clicked, this, [&preview] { preview.addToEditor(); });
    connect(m_reveal, &QAbstractButton::clicked, this, [this] {
        if (!m_item)
            return;
        // Copied into the callback because the answer comes later, when the sheet may already show
        // another item or none.
        const QString name = QFileInfo(m_item->url.path()).fileName();
        revealInFileManagerAsync(m_item->url, this, [this, name](bool shown) {
            if (!shown)
                m_imports.mediaGalleryModel().setStatus(
                    QStringLiteral("No file manager could show %1.").arg(name), true);
        });
    });
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        if (m_item && confirmMediaGalleryDeletion(*m_item, window()))
            m_imports.mediaGalleryModel().deleteItem(*m_item);
    });
    connect(&preview, &MediaGalleryPreviewController::changed, this,
            &MediaPreviewSheet::followItem);
    // A new frame repaints the video view alone and skips followItem(). The empty qOverload picks
    // the update() that takes no arguments.
    connect(&preview, &MediaGalleryPreviewController::frameChanged, m_video,
            qOverload<>(&QWidget::update));
    connect(&preview, &MediaGalleryPreviewController::transportChanged, this,
            &MediaPreviewSheet::refreshSound);
    // The waveforms belong to the timeline's loader and this signal does not say which file
    // changed, so refreshSound() looks up its own file again each time.
    connect(&timeline.waveforms(), &TimelineWaveformLoader::timelineWaveformsChanged, this,
            &MediaPreviewSheet::refreshSound);
    // Picks up an item the controller already holds, for which no changed signal need follow.
    followItem();
}

// The kind, the title and file name, and the buttons.
QHBoxLayout* MediaPreviewSheet::buildHeader()
{
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* badge = new PreviewKindBadge(this);
    m_badge = badge;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // Both labels start empty; followItem() fills them when the item changes.
    m_title = previewLabel(QString(), 15, QFont::DemiBold, 0.96, this);
    m_fileName = previewLabel(QString(), 11, QFont::Medium, 0.54, this);
    titles->addWidget(m_title);
    titles->addWidget(m_fileName);
    m_delete = new CodeModeIconButton(QStringLiteral("trash"), false,
                                      QStringLiteral("Delete from Media Folder"), this);
    m_reveal = new CodeModeIconButton(QStringLiteral("folder"), false,
                                      QStringLiteral("Show in File Manager"), this);
    m_add =
        new CodeModeIconButton(QStringLiteral("plus"), true, QStringLiteral("Add to Editor"), this);
    m_close = new CodeModeIconButton(QStringLiteral("xmark"), false, QStringLiteral("Close"), this);
    header->addWidget(m_badge);
    // The titles take all the spare width, which keeps the buttons at the right edge.
    header->addLayout(titles, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    // The buttons are cast because the braced list needs one common element type.
    for (QWidget* button : {static_cast<QWidget*>(m_delete), static_cast<QWidget*>(m_reveal),
                            static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_close)})
        buttons->addWidget(button);
    header->addLayout(buttons);

    return header;
}

// The pages of the kinds the picture and the player do not show: a sound, a pointer trace, a
// file that cannot be previewed; all of them put on the stack.
void MediaPreviewSheet::addPreviewPages()
{
    m_sound = new QWidget(m_stack);
    auto* soundColumn = new QVBoxLayout(m_sound);
    soundColumn->setContentsMargins(24, 24, 24, 24);
    soundColumn->setSpacing(20);
    soundColumn->addStretch();
    auto* soundSymbol = new PreviewSymbolView(60, m_sound);
    soundSymbol->set(QStringLiteral("waveform.circle.fill"),
                     kindColor(MediaGalleryAssetKind::sound, 0.92));
    soundColumn->addWidget(soundSymbol, 0, Qt::AlignHCenter);
    m_waveform = new MediaPreviewWaveformView(m_sound);
    soundColumn->addWidget(m_waveform);
    soundColumn->addStretch();

    PreviewSymbolView* jsonSymbol = nullptr;
    // The sheet is only a first parent; previewSymbolColumn() moves the label into its page.
    QLabel* jsonTitle =
        previewLabel(QStringLiteral("Mouse Trace JSON"), 18, QFont::DemiBold, 0.92, this);
    m_jsonSubtitle = previewLabel(QString(), 12, QFont::Normal, 0.56, this);
    m_json = previewSymbolColumn(&jsonSymbol, 60, &jsonTitle, &m_jsonSubtitle, 6, m_stack);
    jsonSymbol->set(QStringLiteral("curlybraces.square"),
                    kindColor(MediaGalleryAssetKind::json, 0.92));

    PreviewSymbolView* unavailableSymbol = nullptr;
    QLabel* unavailableTitle =
        previewLabel(QStringLiteral("Preview unavailable"), 14, QFont::DemiBold, 0.9, this);
    m_unavailable =
        previewSymbolColumn(&unavailableSymbol, 52, &unavailableTitle, nullptr, 12, m_stack);
    // followItem() has to redraw this symbol for each item's kind, and no member points to it, so
    // the page carries the pointer as a property. The name must match the one read there, and the
    // stored object must stay a PreviewSymbolView because it is cast back without a check.
    m_unavailable->setProperty("symbolView", QVariant::fromValue<QObject*>(unavailableSymbol));
    // The first page added to an empty stack becomes the current one, so the picture page shows
    // until an item picks another.
    for (QWidget* page :
         {m_pictureView, static_cast<QWidget*>(m_video), m_sound, m_json, m_unavailable})
        m_stack->addWidget(page);
}

// Runs on every changed signal, also when the item is the same. Work that belongs to a new item
// (names, badge, picture read) sits behind itemChanged; buttons, player, page and facts are
// brought up to date on each pass.
void MediaPreviewSheet::followItem()
{
    MediaGalleryPreviewController& preview = m_mediaGalleryPreview;
    // Has to be compared before m_item is overwritten on the next line. Without this test each
    // signal for the same image would clear the picture and start another read.
    const bool itemChanged = preview.item() != m_item;
    m_item = preview.item();
    if (!m_item) {
        m_video->setPlayer(nullptr);
        m_picture = {};
        // Makes the number of a read still running out of date, so its result is dropped when it
        // ends.
        ++m_pictureRequest;
        placeTransport();
        return;
    }
    // A copy, so that the calls into the controller below work on an item that does not depend on
    // m_item staying set.
    const MediaGalleryItem item = *m_item;
    if (itemChanged) {
        static_cast<PreviewKindBadge*>(m_badge)->setKind(item.kind);
        const QString fileName = QFileInfo(item.url.path()).fileName();
        m_title->setText(FramboltMediaFolders::deletingPathExtension(fileName));
        m_fileName->setText(fileName);
        // The cast undoes the one in addPreviewPages(), where a PreviewSymbolView was stored as a
        // QObject.
        auto* unavailableSymbol = static_cast<PreviewSymbolView*>(
            m_unavailable->property("symbolView").value<QObject*>());
        unavailableSymbol->set(kindSymbol(item.kind), kindColor(item.kind));
        // The old picture goes at once, so it is not seen under the new item's name while the new
        // one loads.
        m_picture = {};
        static_cast<PreviewPictureView*>(m_pictureView)->setPicture({});
        if (item.kind == MediaGalleryAssetKind::image) {
            // The whole picture is read off the main thread; the card's thumbnail stands in
            // for one that cannot be read.
            const quint64 request = ++m_pictureRequest;
            auto* watcher = new QFutureWatcher<QImage>(this);
            connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, request] {
                // One watcher serves one read and removes itself whether or not its result is
                // used. The delayed delete is needed because this runs inside the watcher's own
                // signal, and result() is still read below.
                watcher->deleteLater();
                if (request == m_pictureRequest)
                    showPicture(watcher->result());
            });
            // The future is set after the connection is made, so a read that ends at once is still
            // reported.
            watcher->setFuture(
                runOnPool(*QThreadPool::globalInstance(), [path = item.url.toLocalFile()] {
                    // The worker gets its own copy of the path and touches no member of the sheet.
                    QImageReader reader(path);
                    // Applies the orientation stored in the file, so a photo taken with the camera
                    // turned stands upright.
                    reader.setAutoTransform(true);
                    // A failed read gives a null image, which showPicture() answers with the
                    // thumbnail.
                    return reader.read();
                }));
        }
    }
    // Set on each pass and not only for a new item, so the buttons follow the controller's answers
    // while the same item stays open.
    m_delete->setVisible(preview.canDelete());
    m_add->setVisible(preview.canAddToEditor());
    m_video->setPlayer(preview.player());
    switch (item.kind) {
    case MediaGalleryAssetKind::image:
        if (itemChanged) // empty until the read ends; showPicture() decides then
            m_stack->setCurrentWidget(m_pictureView);
        break;
    case MediaGalleryAssetKind::video:
        // Without a player the page is the unavailable one; a later signal for the same item
        // switches to the video once the controller has a player.
        m_stack->setCurrentWidget(preview.player() ? static_cast<QWidget*>(m_video)
                                                   : m_unavailable);
        break;
    case MediaGalleryAssetKind::sound: m_stack->setCurrentWidget(m_sound); break;
    case MediaGalleryAssetKind::json: m_stack->setCurrentWidget(m_json); break;
    }
    if (item.kind == MediaGalleryAssetKind::sound)
        preview.ensureWaveformLoaded(item);
    // Asked for before refreshFacts() reads the state of the same item.
    preview.ensureFactsLoaded(item);
    refreshFacts();
    refreshSound();
    placeTransport();
}

// Tries the full picture first, then the gallery's thumbnail, and falls back to the unavailable
// page when both are missing.
void MediaPreviewSheet::showPicture(const QImage& picture)
{
    if (!m_item)
        return;
    m_picture = picture;
    if (m_picture.isNull())
        if (const QImage* thumbnail =
                m_imports.mediaGalleryModel().thumbnails().thumbnail(m_item->id()))
            m_picture = *thumbnail;
    static_cast<PreviewPictureView*>(m_pictureView)->setPicture(m_picture);
    m_stack->setCurrentWidget(m_picture.isNull() ? m_unavailable : m_pictureView);
}

void MediaPreviewSheet::refreshFacts()
{
    if (!m_item)
        return;
    const MediaGalleryItem& item = *m_item;
    const MediaGalleryPreviewMetadataState state = m_mediaGalleryPreview.metadataState(item);
    const bool image = item.kind == MediaGalleryAssetKind::image;
    const QString loading = QStringLiteral("Loading...");
    QStringList values;
    switch (state.phase) {
    case MediaGalleryPreviewMetadataState::Phase::ready:
        values = {state.metadata.resolution, state.metadata.dimensions, state.metadata.fps,
                  byteCountText(item.fileSize), state.metadata.date};
        break;
    case MediaGalleryPreviewMetadataState::Phase::loading:
        // File size and date come from the item itself, so they show before the facts are read. An
        // image has no frame rate to wait for and says "Still" at once.
        values = {loading, loading, image ? QStringLiteral("Still") : loading,
                  byteCountText(item.fileSize), mediaGalleryPreviewFormattedDate(item)};
        break;
    case MediaGalleryPreviewMetadataState::Phase::unavailable:
        values = {QStringLiteral("-"), QStringLiteral("-"),
                  image ? QStringLiteral("Still") : QStringLiteral("-"),
                  byteCountText(item.fileSize), mediaGalleryPreviewFormattedDate(item)};
        break;
    }
    // value() gives an empty string past the end of the list, so a phase that set no values blanks
    // the cards and does not read out of range.
    for (int i = 0; i < m_factValues.size(); ++i)
        m_factValues[i]->setText(values.value(i));
    if (item.kind == MediaGalleryAssetKind::json) {
        const auto facts = m_mediaGalleryPreview.facts(item);
        // No facts yet reads as loading; facts without a trace fall back to the file name. With a
        // trace of 12 and 340 samples the line reads "12 zoom sample(s) | 340 cursor sample(s)".
        if (!facts)
            m_jsonSubtitle->setText(loading);
        else if (facts->trace)
            m_jsonSubtitle->setText(QStringLiteral("%1 zoom sample(s) | %2 cursor sample(s)")
                                        .arg(facts->trace->samples)
                                        .arg(facts->trace->cursorSamples));
        else
            m_jsonSubtitle->setText(QFileInfo(item.url.path()).fileName());
    }
}

void MediaPreviewSheet::refreshSound()
{
    // Comes before the test for a sound because a video's transport signals arrive here too, and
    // its bar must also appear and vanish with the player and the scrubbing.
    placeTransport();
    if (!m_item || m_item->kind != MediaGalleryAssetKind::sound)
        return;
    const auto& states = m_timeline.waveforms().timelineWaveformStates();
    // The states are keyed by cache identity and not by plain path, so the lookup has to build its
    // key the same way.
    const auto found =
        states.find(TimelineWaveformCacheService::cacheIdentity(m_item->url.toLocalFile()));
    // Stays empty until the waveform is ready, and is passed on even then, so the levels of an
    // earlier sound do not remain in the view.
    std::vector<float> levels;
    if (found != states.end() && found->second.phase == TimelineWaveformState::Phase::ready)
        levels = mediaGalleryPreviewWaveformLevels(found->second.waveform.levels, 96);
    m_waveform->setLevels(std::move(levels));
    const MediaGalleryPreviewController& preview = m_mediaGalleryPreview;
    const double duration = preview.resolvedDuration();
    // A duration of 0.05 or less counts as unknown and gives 0, which also avoids dividing by
    // zero. At 12 of 30 seconds the progress is 0.4.
    const double progress = duration > 0.05 ? preview.displayedTime() / duration : 0.0;
    // NaN would pass through clamp unchanged, since every comparison with it is false, hence the
    // separate test. A time slightly past the end, such as 31 of 30, becomes 1.
    m_waveform->setProgress(std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0);
}

// Decides from the current state alone whether the bar shows and where, so it can be called from
// anywhere and any number of times.
void MediaPreviewSheet::placeTransport()
{
    const MediaGalleryPreviewController& preview = m_mediaGalleryPreview;
    // An image has nothing to play. Scrubbing counts like hovering, so the bar does not vanish
    // under a drag when the pointer leaves the content.
    const bool shown = m_item && m_item->kind != MediaGalleryAssetKind::image && preview.player() &&
                       (m_contentHovered || preview.isScrubbing());
    if (shown) {
        const int height = m_transport->sizeHint().height();
        // Leaves 22 at each side and 18 below. In a content area of 924 by 500 a bar 60 high lands
        // at y 422 with a width of 880. The max keeps the width from going negative when the area
        // is narrower than 44.
        m_transport->setGeometry(22, m_content->height() - 18 - height,
                                 std::max(m_content->width() - 44, 0), height);
        // Keeps the bar above the stack, its sibling, which fills the same area.
        m_transport->raise();
    }
    if (shown != m_transport->isVisible())
        m_transport->setVisible(shown);
}

QStringList MediaPreviewSheet::factValues() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QStringList out;
    for (const QLabel* value : m_factValues)
        out << value->text();
    return out;
}

QString MediaPreviewSheet::jsonSubtitle() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_jsonSubtitle->text();
}

// Compares the stack's current page with the known ones. An image whose read has not ended already
// counts as "picture", although the page is still empty.
QString MediaPreviewSheet::contentKind() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QWidget* current = m_stack->currentWidget();
    if (current == m_pictureView)
        return QStringLiteral("picture");
    if (current == m_video)
        return QStringLiteral("video");
    if (current == m_sound)
        return QStringLiteral("sound");
    if (current == m_json)
        return QStringLiteral("json");
    return QStringLiteral("unavailable");
}

// Watches the content area, a plain widget with no class of its own, for hover, size and painting.
// Apart from Paint, the events handled here still go on to the widget.
bool MediaPreviewSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content) {
        switch (event->type()) {
        // Both kinds of enter event may arrive for one movement; setting the flag twice does no
        // harm.
        case QEvent::Enter:
        case QEvent::HoverEnter:
            m_contentHovered = true;
            placeTransport();
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
            m_contentHovered = false;
            placeTransport();
            break;
        // No layout moves the bar, so it has to be placed again whenever its parent changes size.
        case QEvent::Resize: placeTransport(); break;
        case QEvent::Paint: {
            QPainter painter(m_content);
            // The lambda is the drawing that the cache keeps per size, so it may depend only on
            // things that stay fixed while the size does.
            m_contentBackdrop.paint(painter, *m_content, 0, [this](QPainter& p) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(editor_palette::white(0.10), 1));
                p.setBrush(editor_palette::black(0.48));
                p.drawRoundedRect(QRectF(m_content->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
            });
            // Stops the widget's own paint handler, which has nothing to add. The stack and the
            // bar are child widgets and still paint themselves on top.
            return true;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MediaPreviewSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTransport();
}

void MediaPreviewSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Cached like the content's panel. The corners outside the rounded rectangle are left
    // unpainted.
    m_backdrop.paint(painter, *this, 0, [this](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(editor_palette::white(0.12), 1));
        p.setBrush(editor_palette::rgb(0.09, 0.09, 0.1, 0.97));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
    });
}

void MediaPreviewSheet::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // a click on the panel never reaches the backdrop
}

} // namespace frambolt
