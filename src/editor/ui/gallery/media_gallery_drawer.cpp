/*
 * Builds the gallery panel from a header, a tool row, a card area and a footer, and fills them
 * from the model's state. Clicks, typing and paging go to the model or a controller; when the
 * model signals a change, refresh() copies its state back into the labels, buttons and cards.
 * Dragged files set a flag in the workspace state, which the overlay over the cards reads as it
 * paints, and a drop passes its files to the import controller. The small widgets at the top paint
 * the rounded fields, the border and the empty page.
 */
#include "editor/ui/gallery/media_gallery_drawer.h"
#include "editor/editor_change_follow.h"

#include "editor/import/dropped_media_files.h"
#include "editor/media_gallery/media_gallery_model.h"
#include "editor/media_gallery/media_gallery_optimization.h"
#include "editor/ui/gallery/media_gallery_deletion_question.h"
#include "editor/ui/code/code_mode_buttons.h"
#include "editor/ui/editor_icons.h"
#include "editor/ui/gallery/media_gallery_card_view.h"
#include "editor/ui/gallery/media_gallery_style.h"
#include "editor/ui/gallery/media_gallery_symbol_button.h"
#include "editor/import/import_controller.h"
#include "editor/workspace/workspace_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace frambolt {

namespace {

namespace palette = editor_palette;
namespace style = media_gallery_style;

QPainterPath rounded(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The colour sits in the palette's WindowText role, the one setLabelColor() changes later. The
// label has no parent until a layout takes it.
QLabel* label(const QString& text, double points, QFont::Weight weight, const QColor& color,
              const QString& name = {})
{
    auto* l = new QLabel(text);
    l->setFont(style::font(points, weight));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

void setLabelColor(QLabel* l, const QColor& color)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
}

// A widget that paints a rounded fill (and stroke) behind its children.
class RoundedBackground : public QWidget {
public:
    // With the default stroke, whose alpha is 0, paintEvent() draws the fill alone.
    RoundedBackground(double radius, QColor fill, QColor stroke = Qt::transparent)
        : m_radius(radius), m_fill(std::move(fill)), m_stroke(std::move(stroke))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset keeps the 1 wide outline sharp and whole: a widget 100 wide gets a
        // shape from 0.5 to 99.5, and the stroke then covers 0 to 100.
        const QPainterPath shape = rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius);
        p.fillPath(shape, m_fill);
        if (m_stroke.alpha() > 0)
            p.strokePath(shape, QPen(m_stroke, 1));
    }

private:
    double m_radius;
    QColor m_fill;
    QColor m_stroke;
};

// The cards' area: a dark rounded field; its border turns into the dashed indigo drop outline
// while files hover the drawer.
class ContentArea : public QWidget {
public:
    ContentArea() = default;
    // Set by buildContent() after construction, so it can be null during an early resize. Qt's
    // parent link owns it, not this pointer.
    QWidget* overlay = nullptr; // kept over the whole area

protected:
    // The overlay is in no layout, so its size has to follow the area by hand. raise() puts it
    // back above the card stack, which is its sibling.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (overlay) {
            overlay->setGeometry(rect());
            overlay->raise();
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The number passed stays 0 because this drawing depends on no state besides the size;
        // ContentBorder passes its targeted flag in the same place.
        m_painting.paint(painter, *this, 0, [this](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            // The inset and radius match ContentBorder's shape, so that field and border share one
            // edge. Change them together.
            const QPainterPath shape = rounded(QRectF(rect()).adjusted(1, 1, -1, -1), 8);
            p.fillPath(shape, palette::black(0.3));
        });
    }

private:
    CachedWidgetPainting m_painting;
};

// Over the cards: the area's border, and while targeted the drop highlight.
class ContentBorder : public QWidget {
public:
    ContentBorder(const WorkspaceController& workspace, QWidget* parent)
        : QWidget(parent), m_workspace(workspace)
    {
        // The overlay covers the whole card area, so without this it would take the clicks, hovers
        // and card drags meant for the cards.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("mediaGalleryDropOverlay"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Read at paint time and not stored, so a change of the flag shows only once something
        // calls update(); the drawer's constructor arranges that.
        const bool targeted = m_workspace.state().isMediaGalleryDropTargeted;
        m_painting.paint(painter, *this, int(targeted),
                         [this, targeted](QPainter& p) { paintBorder(p, targeted); });
    }

private:
    void paintBorder(QPainter& p, bool targeted) const
    {
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = rounded(QRectF(rect()).adjusted(1, 1, -1, -1), 8);
        if (!targeted) {
            p.strokePath(shape, QPen(palette::white(0.1), 1));
            return;
        }
        // The highlight covers what the area showed: its own field, then the indigo veil.
        p.fillPath(shape, palette::rgb(0.07, 0.072, 0.08));
        p.fillPath(shape, palette::indigo(0.16));
        QPen dashed(palette::indigo(0.95), 1.6);
        // Qt counts dash lengths in pen widths, so dividing by 1.6 gives real lengths: 3.75 pen
        // widths make a dash of 6, and 2.5 make a gap of 4.
        dashed.setDashPattern({6 / 1.6, 4 / 1.6});
        p.strokePath(shape, dashed);
        const QFont font = style::font(12, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const double symbol = 26;
        // Icon, gap and text line are centred as one block. With a text height of 15 the block is
        // 49 high, so around a centre at y 160 the icon starts at 135.5 and the text at 169.5.
        const double total = symbol + 8 + metrics.height();
        const QPointF center = QRectF(rect()).center();
        editor_icons::drawIcon(
            p, QStringLiteral("arrow.down.doc"),
            QRectF(center.x() - symbol / 2, center.y() - total / 2, symbol, symbol),
            palette::white(0.95));
        p.setFont(font);
        p.setPen(palette::white(0.95));
        p.drawText(QRectF(0, center.y() - total / 2 + symbol + 8, width(), metrics.height()),
                   Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Import to Shared Media"));
    }

    const WorkspaceController& m_workspace;
    CachedWidgetPainting m_painting;
};

// The page shown when no item is left to list. The labels are handed in so that the drawer can
// keep pointers to them and refresh() can rewrite their text; adding them to the column makes this
// widget their parent.
class EmptyState : public QWidget {
public:
    EmptyState(QLabel* title, QLabel* message)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(10);
        column->addStretch(1);
        auto* symbol = new QLabel;
        symbol->setFixedSize(32, 32);
        // The pixmap is sized in device pixels and then tagged with the ratio, so drawing still
        // uses 32 by 32 units: at ratio 2 it holds 64 by 64 pixels.
        QPixmap pixmap(32 * devicePixelRatio(), 32 * devicePixelRatio());
        pixmap.setDevicePixelRatio(devicePixelRatio());
        pixmap.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the label is given the pixmap.
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            editor_icons::drawIcon(p, QStringLiteral("photo.stack"), QRectF(0, 0, 32, 32),
                                   palette::white(0.55));
        }
        symbol->setPixmap(pixmap);
        column->addWidget(symbol, 0, Qt::AlignHCenter);
        title->setAlignment(Qt::AlignHCenter);
        column->addWidget(title, 0, Qt::AlignHCenter);
        message->setAlignment(Qt::AlignHCenter);
        message->setWordWrap(true);
        // Must stay equal to the width refresh() passes to heightForWidth(), or the minimum height
        // would be worked out for different line breaks.
        message->setFixedWidth(280);
        column->addWidget(message, 0, Qt::AlignHCenter);
        column->addStretch(1);
    }
};

MediaGallerySymbolButtonLook filterLook()
{
    MediaGallerySymbolButtonLook look;
    look.size = {28, 24};
    look.radius = 6;
    look.symbolSize = 11;
    look.selectedFill = palette::white(0.22);
    look.hoveredFill = palette::white(0.1);
    look.tint = palette::white(0.74);
    look.activeTint = palette::white(0.95);
    return look;
}

// The plain and hovered fills are equal, so the pointer does not change a page button's fill. The
// disabled colours serve the first and last page, where refresh() turns a button off.
MediaGallerySymbolButtonLook pageLook()
{
    MediaGallerySymbolButtonLook look;
    look.size = {20, 20};
    look.radius = 5.5;
    look.symbolSize = 9;
    look.fill = palette::white(0.1);
    look.hoveredFill = palette::white(0.1);
    look.disabledFill = palette::white(0.04);
    look.tint = palette::white(0.72);
    look.disabledTint = palette::white(0.25);
    return look;
}

} // namespace

MediaGalleryDrawer::MediaGalleryDrawer(const EditorReadPort& reads, ImportController& imports,
                                       WorkspaceController& workspace, QWidget* parent)
    : QWidget(parent), m_imports(imports), m_workspace(workspace),
      m_model(imports.mediaGalleryModel())
{
    setObjectName(QStringLiteral("mediaGalleryDrawer"));
    // Without this Qt delivers none of the drag and drop events handled below.
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    // The four builders create the widgets that the rest of the class uses without null checks, so
    // they must run before the connections and refresh() below; buildContent() makes
    // m_dropOverlay, for one.
    column->addWidget(buildHeader());
    column->addWidget(buildTools());
    column->addWidget(buildContent(), 1);
    column->addWidget(buildFooter());

    connect(&m_model, &MediaGalleryModel::changed, this, &MediaGalleryDrawer::refresh);
    // The overlay keeps no copy of the drop flag, so it has to be repainted when the editor's
    // state changes.
    followEditorChanges(reads, EditorChange::everythingButTime(), m_dropOverlay,
                        qOverload<>(&QWidget::update));
    // The labels were built empty and no signal has arrived yet, so the first fill is done by
    // hand.
    refresh();
}

QWidget* MediaGalleryDrawer::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(
        label(QStringLiteral("Media Gallery"), 12, QFont::DemiBold, palette::white(0.92)));
    row->addStretch(1);
    m_status =
        label({}, 10, QFont::Medium, style::green(0.9), QStringLiteral("mediaGalleryStatus"));
    row->addWidget(m_status);
    MediaGallerySymbolButtonLook closeLook;
    closeLook.size = {28, 28};
    closeLook.symbolSize = 9;
    closeLook.hoveredFill = palette::white(0.16);
    closeLook.tint = palette::white(0.75);
    auto* close = new MediaGallerySymbolButton(QStringLiteral("xmark"), closeLook);
    close->setObjectName(QStringLiteral("mediaGalleryClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    // Only changes the workspace state; the drawer does not hide itself here.
    connect(close, &QAbstractButton::clicked, this,
            [this] { m_workspace.setMediaGalleryDrawerShown(false); });
    row->addWidget(close);
    return header;
}

QWidget* MediaGalleryDrawer::buildTools()
{
    auto* tools = new QWidget;
    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* filters = new RoundedBackground(7, palette::white(0.1));
    auto* filterRow = new QHBoxLayout(filters);
    filterRow->setContentsMargins(2, 2, 2, 2);
    filterRow->setSpacing(2);
    for (MediaGalleryFilter filter : MediaGalleryListing::kFilters) {
        auto* button =
            new MediaGallerySymbolButton(MediaGalleryListing::symbol(filter), filterLook());
        button->setToolTip(MediaGalleryListing::help(filter));
        button->setAccessibleName(MediaGalleryListing::help(filter));
        button->setObjectName(QStringLiteral("mediaGalleryFilter_") +
                              MediaGalleryListing::rawValue(filter));
        // The filter is captured by value, so each button keeps its own after the loop moves on.
        connect(button, &QAbstractButton::clicked, this,
                [this, filter] { m_model.setFilter(filter); });
        filterRow->addWidget(button);
        // Stored as an int beside its button, so that refresh() can mark the one that equals the
        // model's filter.
        m_filterButtons.emplace_back(int(filter), button);
    }
    row->addWidget(filters);
    row->addSpacing(12);
    row->addStretch(1);

    auto* search = new RoundedBackground(8, palette::white(0.08), palette::white(0.1));
    search->setFixedHeight(28);
    search->setMaximumWidth(240);
    search->setMinimumWidth(200);
    search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(10, 0, 10, 0);
    searchRow->setSpacing(8);
    auto* glass = new QLabel;
    glass->setFixedSize(13, 13);
    {
        const qreal ratio = devicePixelRatioF();
        // The product is rounded to whole pixels: at ratio 1.5, 13 becomes 19.5 and then 20.
        QPixmap pixmap(QSize(13, 13) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        editor_icons::drawIcon(p, QStringLiteral("magnifyingglass"), QRectF(0, 0, 13, 13),
                               palette::white(0.45));
        // The painter is still in scope here, so it is ended by hand before the pixmap is handed
        // on.
        p.end();
        glass->setPixmap(pixmap);
    }
    searchRow->addWidget(glass);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("mediaGallerySearch"));
    m_search->setPlaceholderText(QStringLiteral("Search files"));
    m_search->setFrame(false);
    m_search->setFont(style::font(11, QFont::Medium));
    m_search->setStyleSheet(QStringLiteral(
        "QLineEdit { background: transparent; color: rgba(255,255,255,230); border: none; }"));
    QPalette searchPalette = m_search->palette();
    searchPalette.setColor(QPalette::PlaceholderText, palette::white(0.35));
    m_search->setPalette(searchPalette);
    // textEdited fires for the user's typing but not for setText(), so refresh() can write the
    // query into the field without sending it back to the model.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model.setSearchQuery(text); });
    searchRow->addWidget(m_search, 1);
    MediaGallerySymbolButtonLook clearLook;
    clearLook.size = {14, 14};
    clearLook.symbolSize = 11;
    clearLook.tint = palette::white(0.4);
    m_clearSearch = new MediaGallerySymbolButton(QStringLiteral("xmark.circle.fill"), clearLook);
    m_clearSearch->setObjectName(QStringLiteral("mediaGalleryClearSearch"));
    // Clears the query in the model only. The field is emptied by refresh(), which finds that its
    // text differs from the state.
    connect(m_clearSearch, &QAbstractButton::clicked, this, [this] { m_model.setSearchQuery({}); });
    searchRow->addWidget(m_clearSearch);
    // Spare width is shared 4 to 1 with each stretch beside it, within the 200 to 240 set above.
    row->addWidget(search, 4);
    row->addSpacing(12);
    row->addStretch(1);

    struct Action {
        const char* symbol;
        const char* help;
        bool prominent;
        std::function<void()> run;
    };
    // The symbol serves twice, as the icon's name and as the end of the button's object name, so
    // changing an icon also changes the name the button is found by.
    const Action actions[] = {
        {"arrow.clockwise", "Refresh", false, [this] { m_model.reload(); }},
        {"folder", "Open Media Folder", false, [this] { openLibraryFolder(); }},
        {"plus", "Add Files", true, [this] { pickAndImportFiles(); }},
    };
    for (const Action& action : actions) {
        auto* button = new CodeModeIconButton(QLatin1String(action.symbol), action.prominent,
                                              QLatin1String(action.help));
        button->setObjectName(QStringLiteral("mediaGallery_") + QLatin1String(action.symbol));
        // The connection takes its own copy of the function, so the button keeps working after
        // this local array is gone.
        connect(button, &QAbstractButton::clicked, this, action.run);
        row->addWidget(button);
        // Leaves a gap after each button but the last. The index is tied to the array's length, so
        // it must change when an action is added or removed.
        if (&action != &actions[2])
            row->addSpacing(12);
    }
    return tools;
}

QWidget* MediaGalleryDrawer::buildContent()
{
    auto* area = new ContentArea;
    m_contentArea = area;
    m_contentArea->setMinimumHeight(320);
    auto* layout = new QVBoxLayout(m_contentArea);
    layout->setContentsMargins(2, 2, 2, 2);
    m_contentStack = new QStackedWidget;
    MediaGalleryCardView::Actions actions;
    actions.preview = [this](const MediaGalleryItem& item) { m_model.presentPreview(item); };
    actions.optimize = [this](const MediaGalleryItem& item) {
        // Returns before the preview is dismissed, so for a JSON item the click changes nothing
        // and an open preview stays.
        if (item.kind == MediaGalleryAssetKind::json)
            return;
        m_workspace.dismissMediaGalleryPreview();
        m_imports.mediaGalleryOptimization().present(item);
    };
    actions.favorite = [this](const MediaGalleryItem& item) { m_model.toggleFavorite(item); };
    actions.remove = [this](const MediaGalleryItem& item) { confirmDeletion(item); };
    actions.add = [this](const MediaGalleryItem& item) { m_model.addToTimeline(item); };
    actions.dragStarting = [this] { closeAfterDragStarts(); };
    m_cards = new MediaGalleryCardView(m_model, std::move(actions));
    m_cards->setObjectName(QStringLiteral("mediaGalleryCards"));
    // The order of the pages matters: the cards are index 0 and the empty page is index 1, and
    // refresh() switches between them by number.
    m_contentStack->addWidget(m_cards);
    m_emptyTitle = label({}, 13, QFont::DemiBold, palette::white(0.9),
                         QStringLiteral("mediaGalleryEmptyTitle"));
    m_emptyMessage = label({}, 11, QFont::Normal, palette::white(0.62),
                           QStringLiteral("mediaGalleryEmptyMessage"));
    m_contentStack->addWidget(new EmptyState(m_emptyTitle, m_emptyMessage));
    layout->addWidget(m_contentStack);
    // A child of the area but not in its layout, so it lies over the stack instead of beside it.
    // The area needs the pointer below to keep it sized.
    m_dropOverlay = new ContentBorder(m_workspace, m_contentArea);
    area->overlay = m_dropOverlay;
    return m_contentArea;
}

QWidget* MediaGalleryDrawer::buildFooter()
{
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 2);
    row->setSpacing(8);
    m_range =
        label({}, 10.5, QFont::Medium, palette::white(0.6), QStringLiteral("mediaGalleryRange"));
    m_size =
        label({}, 10.5, QFont::Medium, palette::white(0.5), QStringLiteral("mediaGallerySize"));
    row->addWidget(m_range);
    row->addWidget(m_size);
    row->addStretch(1);

    // The arrows and page text share one container, so that refresh() can hide them together while
    // the caption after them stays.
    m_pagination = new QWidget;
    m_pagination->setObjectName(QStringLiteral("mediaGalleryPagination"));
    auto* pages = new QHBoxLayout(m_pagination);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(8);
    m_previous = new MediaGallerySymbolButton(QStringLiteral("chevron.left"), pageLook());
    m_previous->setObjectName(QStringLiteral("mediaGalleryPreviousPage"));
    m_previous->setAccessibleName(QStringLiteral("Previous page"));
    // refresh() disables this button on the first page and the next one on the last, so the
    // handlers do no range check.
    connect(m_previous, &QAbstractButton::clicked, this, [this] { m_model.showPreviousPage(); });
    m_pageText = label({}, 10.5, QFont::Medium, palette::white(0.62),
                       QStringLiteral("mediaGalleryPageText"));
    m_next = new MediaGallerySymbolButton(QStringLiteral("chevron.right"), pageLook());
    m_next->setObjectName(QStringLiteral("mediaGalleryNextPage"));
    m_next->setAccessibleName(QStringLiteral("Next page"));
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_model.showNextPage(); });
    pages->addWidget(m_previous);
    pages->addWidget(m_pageText);
    pages->addWidget(m_next);
    row->addWidget(m_pagination);
    row->addWidget(label(QStringLiteral("Shared across all projects"), 10.5, QFont::Medium,
                         palette::white(0.5)));
    return footer;
}

// Rewrites every changing part from the model's state, whatever it was that changed, so callers
// need not say what is new. It runs once from the constructor and then on each changed signal.
void MediaGalleryDrawer::refresh()
{
    const MediaGalleryState& state = m_model.state();
    // Hidden without a message, so the label takes no room in the header; the text is then empty.
    m_status->setVisible(state.statusMessage.has_value());
    m_status->setText(state.statusMessage.value_or(QString()));
    setLabelColor(m_status, state.statusIsError ? style::red(0.9) : style::green(0.9));
    for (const auto& [filter, button] : m_filterButtons)
        button->setSelected(filter == int(state.filter));
    // Written only when it differs, because setText() moves the cursor to the end and would
    // disturb someone typing in the middle of the query.
    if (m_search->text() != state.searchQuery)
        m_search->setText(state.searchQuery);
    m_clearSearch->setVisible(!state.searchQuery.isEmpty());

    const auto& filtered = m_model.filteredItems();
    if (filtered.empty()) {
        const MediaGalleryListing::EmptyState empty = m_model.emptyState();
        m_emptyTitle->setText(empty.title);
        m_emptyMessage->setText(empty.message);
        // Reserves the height the wrapped message needs at its fixed width, so no line is cut off.
        // It has to follow setText(), since it measures the new text.
        m_emptyMessage->setMinimumHeight(m_emptyMessage->heightForWidth(280));
        // Empties the card view too, so the page behind holds no cards from the earlier listing.
        m_cards->setItems({});
        m_contentStack->setCurrentIndex(1);
    } else {
        m_cards->setItems(m_model.pageItems());
        m_contentStack->setCurrentIndex(0);
    }
    m_range->setText(m_model.visibleRangeText());
    m_size->setText(m_model.totalSizeText());
    // Exactly kPageSize items fit on one page and hide the pager; one more shows it.
    const bool paged = int(filtered.size()) > MediaGalleryListing::kPageSize;
    m_pagination->setVisible(paged);
    // Pages count from 0. With 3 pages, page 0 turns the previous button off, page 1 leaves both
    // on, and page 2, which is 3 - 1, turns the next button off.
    const int page = m_model.clampedPage();
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page < m_model.pageCount() - 1);
    m_pageText->setText(m_model.pageText());
}

void MediaGalleryDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_backdrop.paint(painter, *this, 0, [this](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        // The widget paints nothing outside this shape, so its corners show what lies behind the
        // drawer.
        const QPainterPath shape = rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
        // A thick dark material under a black veil, as the editor's other panels.
        p.fillPath(shape, palette::rgb(0.13, 0.135, 0.15, 0.97));
        p.fillPath(shape, palette::black(0.46));
        p.strokePath(shape, QPen(palette::white(0.12), 1));
    });
}

// Places the overlay again on each show, so that it covers the area and lies on top without
// waiting for a resize.
void MediaGalleryDrawer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_dropOverlay->setGeometry(m_contentArea->rect());
    m_dropOverlay->raise();
}

// The one test behind entering, moving and dropping, so the highlight and the drop agree on what
// is taken.
bool MediaGalleryDrawer::acceptsDrop(const QMimeData& data)
{
    return DroppedMediaFiles::accepts(data);
}

// True means that the kind of data was accepted, not that a file was imported. If nothing
// resolves, or no file is of a supported type, the import is still called with an empty list of
// files and the result stays true.
bool MediaGalleryDrawer::handleDrop(const QMimeData& data)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!acceptsDrop(data))
        return false;
    std::optional<ResolvedDroppedFiles> resolved = DroppedMediaFiles::resolve(data);
    std::vector<QUrl> urls;
    std::vector<QUrl> temporary;
    if (resolved) {
        urls = MediaGalleryRules::supportedMediaGalleryURLs(resolved->urls);
        // Taken whole, including temporary files whose URLs the line above filtered out, so the
        // import controller is told of them all.
        temporary = resolved->temporaryFiles;
    }
    m_imports.importMediaGalleryAssets(urls, temporary);
    return true;
}

void MediaGalleryDrawer::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData() || !acceptsDrop(*event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Set only after the drag was accepted. Qt then ends it with a leave or a drop, and both
    // handlers clear the flag.
    m_workspace.setMediaGalleryDropTargeted(true);
}

// Answers each move with the same test and leaves the flag alone, since entering has already set
// it.
void MediaGalleryDrawer::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && acceptsDrop(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MediaGalleryDrawer::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    m_workspace.setMediaGalleryDropTargeted(false);
}

void MediaGalleryDrawer::dropEvent(QDropEvent* event)
{
    // Cleared first because Qt sends no leave event after a drop, and the highlight must also go
    // when the data is refused.
    m_workspace.setMediaGalleryDropTargeted(false);
    if (event->mimeData() && handleDrop(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MediaGalleryDrawer::confirmDeletion(const MediaGalleryItem& item)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Blocks until the user answers. window() gives the box the top-level window as its parent
    // instead of this panel.
    if (confirmMediaGalleryDeletion(item, window()))
        m_model.deleteItem(item);
}

void MediaGalleryDrawer::pickAndImportFiles()
{
    // A type missing here cannot be picked in the dialog even if a drop of it is taken, so keep
    // this list in step with the rules handleDrop() filters by.
    const QString filter = QStringLiteral(
        "Media (*.png *.jpg *.jpeg *.heic *.tif *.tiff *.webp *.gif *.bmp *.mov *.mp4 *.m4v "
        "*.mp3 *.m4a *.aac *.wav *.aif *.aiff *.caf *.flac *.ogg *.oga *.json)");
    const QList<QUrl> picked =
        QFileDialog::getOpenFileUrls(window(), QStringLiteral("Add Files"), QUrl(), filter);
    // Cancelling the dialog gives an empty list, and then no import starts.
    if (picked.isEmpty())
        return;
    m_imports.importMediaGalleryAssets(std::vector<QUrl>(picked.begin(), picked.end()));
}

void MediaGalleryDrawer::openLibraryFolder()
{
    // The folder is prepared before it is opened. On failure the user sees the message in the
    // header, in red because it is set as an error.
    const auto prepared = m_imports.prepareSharedMediaLibrary();
    if (!prepared) {
        m_model.setStatus(QStringLiteral("Failed to open media folder"), true);
        return;
    }
    QDesktopServices::openUrl(prepared->directory);
}

void MediaGalleryDrawer::closeAfterDragStarts()
{
    // On the next turn, inside the drag's own event loop: the drag has begun by then, and a
    // cancelled drag leaves the drawer closed too.
    QTimer::singleShot(0, this, [workspace = &m_workspace] {
        workspace->setMediaGalleryDropTargeted(false);
        workspace->setMediaGalleryDrawerShown(false);
    });
}

} // namespace frambolt
