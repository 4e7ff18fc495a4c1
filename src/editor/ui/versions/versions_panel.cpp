/*
 * Builds the versions panel once as a fixed frame (header, current card, notices, list holder,
 * review footer) and then fills it from the editor state. Refresh rewrites the labels and replaces
 * the tabs and rows of the list; it runs at construction, on each show and on followed changes
 * while the panel is visible. Clicks go straight to the versions controller and change no widget
 * here, so the result appears through the next refresh. Rows and tabs are therefore short-lived:
 * they copy what they need and are retired, not updated.
 */
#include "editor/ui/versions/versions_panel.h"
#include "editor/editor_change_follow.h"

#include "editor/versions/versions_controller.h"
#include "editor/model/versions/version_history_texts.h"
#include "editor/ui/editor_icons.h"
#include "editor/ui/editor_palette.h"
#include "core/main_thread_check.h"
#include "project/project_version_groups.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace frambolt {

namespace {

// A size of 12 becomes 9 typographic points, which is 12 pixels at 96 dpi.
constexpr double kPointScale = 0.75; // design points at 96 dpi
const QColor kWarningColor = QColor::fromRgbF(1, 0.76, 0.3, 0.92);

QFont panelFont(const QFont& base, double points, QFont::Weight weight)
{
    QFont f = base;
    f.setPointSizeF(points * kPointScale);
    f.setWeight(weight);
    return f;
}

// The label comes back without a parent; it gets one when the layout it is added to belongs to a
// widget. The colour goes into the palette, which is how refresh() recolours the status label
// later.
QLabel* panelLabel(const QString& text, double points, QFont::Weight weight, QColor color)
{
    auto* l = new QLabel(text);
    l->setFont(panelFont(l->font(), points, weight));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

QWidget* divider(double opacity = 0.08)
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    // A plain child widget does not paint its palette's Window colour unless this is on; without
    // it the line would be invisible.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, editor_palette::white(opacity));
    line->setPalette(p);
    return line;
}

// Removes every item of the layout; widgets go with the next event loop turn (one of them
// may be the row whose click led here).
void clearLayout(QLayout* layout)
{
    // takeAt hands the item over to the caller, so each branch below has to delete it. It returns
    // null once the layout is empty, which ends the loop, and the layout itself stays usable.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Marks a widget that is on its way out but still a child of the list, so that
            // rebuildVersionList can tell it from a new one.
            widget->setProperty("retired", true);
            widget->hide();
            widget->deleteLater();
            // Deletes only the layout's wrapper around the widget; the widget itself waits for its
            // deferred deletion.
            delete item;
        } else if (QLayout* inner = item->layout()) {
            // Emptied first, because deleting a layout does not delete the widgets it arranged.
            // The inner layout is its own layout item, so the one delete below covers both.
            clearLayout(inner);
            delete inner;
        } else {
            delete item;
        }
    }
}

// The picture box of a version, by its canvas ratio.
QSizeF previewBoxSize(const QString& ratio)
{
    // The boxes fit within 72 by 54: 16:9 is 72 wide and 72 * 9 / 16 = 40.5 high, while 9:16 is 54
    // high and 54 * 9 / 16 = 30.375 wide. An empty or unlisted ratio gets the square.
    const QString r = ratio.trimmed();
    if (r == QLatin1String("16:9"))
        return {72, 40.5};
    if (r == QLatin1String("4:3"))
        return {72, 54};
    if (r == QLatin1String("3:4"))
        return {40.5, 54};
    if (r == QLatin1String("9:16"))
        return {30.375, 54};
    return {54, 54};
}

// A small rounded button of the header, footer and tab strip; hover is the widget's own.
class PanelButton : public QAbstractButton {
public:
    PanelButton(const QString& title, const QString& controlID, bool prominent)
        : m_prominent(prominent)
    {
        setText(title);
        setObjectName(controlID);
        setCursor(Qt::PointingHandCursor);
        setFont(panelFont(font(), 11, QFont::Medium));
        // Makes Qt repaint the button when the pointer enters or leaves; paintEvent reads
        // underMouse() and would otherwise show a stale look.
        setAttribute(Qt::WA_Hover);
    }
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    void setTabLook(bool tab)
    {
        m_tab = tab;
        setFont(panelFont(font(), 11, QFont::DemiBold));
    }
    QSize sizeHint() const override
    {
        // Measured with the current font, with 10 points of room on each side, or 9 for a tab. A
        // title 60 wide gives a button of 80 and a tab of 78.
        return {QFontMetrics(font()).horizontalAdvance(text()) + (m_tab ? 18 : 20), 24};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const bool hovered = underMouse();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
        // widget, where it would otherwise be cut at the edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        QColor fill, text;
        if (m_tab) {
            // Selection wins over hover, so a selected tab keeps its fill under the pointer.
            fill = editor_palette::white(m_selected ? 0.16 : hovered ? 0.10 : 0.05);
            text = editor_palette::white(m_selected || hovered ? 0.95 : 0.64);
            p.fillPath(shape, fill);
            p.setPen(QPen(editor_palette::white(m_selected ? 0.18 : 0.06), 1));
            p.drawPath(shape);
        } else {
            fill = m_prominent ? editor_palette::indigo(hovered ? 0.95 : 0.82)
                               : editor_palette::white(hovered ? 0.14 : 0.06);
            text = editor_palette::white(m_prominent || hovered ? 0.96 : 0.82);
            p.fillPath(shape, fill);
        }
        p.setPen(text);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, QAbstractButton::text());
    }

private:
    bool m_prominent = false;
    bool m_selected = false;
    bool m_tab = false;
};

// One saved version: picture, date with the "Load" badge, age and size, summary.
class VersionRow : public QAbstractButton {
public:
    // Keeps its own copy of the entry, since the state's list may change while the row still
    // exists. `loaded` is fixed for the row's life; a change of it shows because refresh() builds
    // new rows. The two references must outlive the row.
    VersionRow(const EditorReadPort& reads, VersionsController& versions, ProjectVersionEntry entry,
               bool loaded)
        : m_reads(reads), m_versions(versions), m_entry(std::move(entry)), m_loaded(loaded)
    {
        setObjectName(QStringLiteral("version_row_") + m_entry.url.fileName());
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(versionHistoryDateText(m_entry.savedAt));
        connect(this, &QAbstractButton::clicked, this,
                [this] { m_versions.loadProjectVersionForReview(m_entry); });
    }
    QSize sizeHint() const override
    {
        const QSizeF box = previewBoxSize(m_entry.metadata.aspectRatioRawValue);
        const int text = 24 + 4 + 15 + 4 + 30;
        return {260, int(std::max(box.height(), double(text))) + 20};
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QAbstractButton::showEvent(event);
        // Asked for on show, not at construction, so a row that is never shown requests no
        // picture. Since refresh() replaces the rows, the same version is asked for again after
        // each rebuild.
        m_versions.ensureProjectVersionPreviewLoaded(m_entry);
    }

    void paintEvent(QPaintEvent*) override
    {
        const bool hovered = underMouse();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(shape, editor_palette::white(m_loaded ? 0.11 : hovered ? 0.08 : 0.04));
        p.setPen(QPen(editor_palette::white(m_loaded ? 0.18 : 0.06), 1));
        p.drawPath(shape);

        // The margin of 10 on every side is the 20 that sizeHint adds to the height.
        const QRectF inner = QRectF(rect()).adjusted(10, 10, -10, -10);
        drawPreview(p,
                    QRectF(inner.topLeft(), previewBoxSize(m_entry.metadata.aspectRatioRawValue)));
        const double left =
            inner.left() + previewBoxSize(m_entry.metadata.aspectRatioRawValue).width() + 10;
        const QRectF column(left, inner.top(), inner.right() - left, inner.height());

        // The badge, then the date beside it.
        const QFont badgeFont = panelFont(font(), 11, QFont::Medium);
        const QString badge = m_loaded ? QStringLiteral("Loaded") : QStringLiteral("Load");
        // Measured before the date is drawn, because the date gets only the width the badge
        // leaves.
        const double badgeWidth = QFontMetricsF(badgeFont).horizontalAdvance(badge) + 18;
        const QRectF badgeRect(column.right() - badgeWidth, column.top(), badgeWidth, 24);
        QPainterPath badgeShape;
        badgeShape.addRoundedRect(badgeRect, 7, 7);
        p.fillPath(badgeShape, editor_palette::white(m_loaded ? 0.16 : hovered ? 0.14 : 0.06));
        p.setFont(badgeFont);
        p.setPen(editor_palette::white(m_loaded || hovered ? 0.96 : 0.76));
        p.drawText(badgeRect, Qt::AlignCenter, badge);

        const QFont dateFont = panelFont(font(), 12, QFont::Medium);
        p.setFont(dateFont);
        p.setPen(editor_palette::white(m_loaded ? 0.96 : 0.90));
        // In a column 200 wide, a badge of 50 leaves 200 - 50 - 6 = 144 for the date; a longer
        // text ends in an ellipsis and does not run under the badge.
        const QRectF dateRect(column.left(), column.top(), column.width() - badgeWidth - 6, 24);
        p.drawText(dateRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(dateFont).elidedText(versionHistoryDateText(m_entry.savedAt),
                                                      Qt::ElideRight, dateRect.width()));

        const QFont subtitleFont = panelFont(font(), 11, QFont::Normal);
        p.setFont(subtitleFont);
        p.setPen(editor_palette::white(m_loaded ? 0.68 : 0.56));
        // Starts at 28, the date line's 24 plus a gap of 4; the summary starts at 47, which is 28
        // + 15 + 4.
        const QRectF subtitleRect(column.left(), column.top() + 28, column.width(), 15);
        // The text is made at each paint from the history's current time, so an age in it moves on
        // only when the row is repainted.
        p.drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
                   versionEntrySubtitleText(m_entry, m_versions.versionHistory().now()));

        // At most two whole lines of summary.
        const QFont summaryFont = panelFont(font(), 10.5, QFont::Normal);
        p.setFont(summaryFont);
        p.setPen(editor_palette::white(m_loaded ? 0.62 : 0.48));
        // The painter clips text to its rectangle, so a height of exactly two line spacings drops
        // a third wrapped line whole and leaves no slice of it.
        const double twoLines = 2 * QFontMetricsF(summaryFont).lineSpacing();
        p.drawText(QRectF(column.left(), column.top() + 47, column.width(), twoLines),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   versionEntryMetadataText(m_entry));
    }

private:
    void drawPreview(QPainter& p, const QRectF& box)
    {
        QPainterPath shape;
        shape.addRoundedRect(box, 7, 7);
        p.fillPath(shape, editor_palette::white(m_loaded ? 0.12 : 0.07));
        const auto& cache = m_reads.state().versions.projectVersionPreviewCache;
        // Looked up at every paint and not kept in the row, so a picture that arrives later
        // appears with the next repaint. Until then the icon below stands in.
        if (const auto found = cache.find(m_entry.url); found != cache.end()) {
            p.save();
            // The clip rounds the picture's corners and cuts what overhangs the box. It is undone
            // before the outline is drawn, or the outer half of that line would be lost.
            p.setClipPath(shape);
            const QImage& image = found->second;
            // Scales the picture to cover the box, not to fit inside it. A 100 by 100 image in a
            // 72 by 40.5 box becomes 72 by 72 and, being centred, loses 15.75 at the top and at
            // the bottom.
            const QSizeF scaled =
                QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(box.center().x() - scaled.width() / 2,
                                box.center().y() - scaled.height() / 2, scaled.width(),
                                scaled.height());
            p.drawImage(target, image);
            p.restore();
        } else {
            // The source may be absent, in which case the photo icon is used, as for any media
            // that is not video.
            const auto& source = m_entry.metadata.previewSource;
            const QString symbol = source && source->mediaType == EditorMediaType::video
                                       ? QStringLiteral("film")
                                       : QStringLiteral("photo");
            const QRectF icon(box.center() - QPointF(8, 8), QSizeF(16, 16));
            editor_icons::drawIcon(p, symbol, icon, editor_palette::white(0.42));
        }
        p.setPen(QPen(editor_palette::white(m_loaded ? 0.24 : 0.10), 1));
        p.drawPath(shape);
    }

    const EditorReadPort& m_reads;
    VersionsController& m_versions;
    ProjectVersionEntry m_entry;
    bool m_loaded = false;
};

} // namespace

VersionsPanel::VersionsPanel(const EditorReadPort& reads, VersionsController& versions,
                             QWidget* parent)
    : QWidget(parent), m_reads(reads), m_versions(versions)
{
    setObjectName(QStringLiteral("versionsPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(buildHeader());
    outer->addWidget(divider());
    outer->addWidget(buildBody(), 1);
    outer->addWidget(buildReviewFooter());

    // Changes are ignored while the panel is hidden, which spares rebuilding a list nobody sees;
    // showEvent makes up for them.
    followEditorChanges(m_reads, EditorChange::everythingButTime(), this, [this] {
        if (isVisible())
            refresh();
    });
    // The build methods leave the labels empty and create every widget that refresh() touches, so
    // this has to come after them.
    refresh();
}

QLayout* VersionsPanel::buildHeader()
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 14, 16, 12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        panelLabel(QStringLiteral("Versions"), 14, QFont::DemiBold, editor_palette::white(0.94)));
    auto* explanation =
        panelLabel(QStringLiteral("Load a saved point, then restore only when you're ready."), 11,
                   QFont::Normal, editor_palette::white(0.6));
    // Wrapping lets the sentence take several lines in the width the buttons leave, so it does not
    // force the panel wider.
    explanation->setWordWrap(true);
    titles->addWidget(explanation);
    header->addLayout(titles, 1);
    header->addSpacing(8);
    auto* reveal =
        new PanelButton(QStringLiteral("Reveal"), QStringLiteral("versions_reveal"), false);
    auto* save =
        new PanelButton(QStringLiteral("Save version"), QStringLiteral("versions_save"), false);
    connect(reveal, &QAbstractButton::clicked, &m_versions,
            &VersionsController::openProjectVersionsInFileManager);
    connect(save, &QAbstractButton::clicked, &m_versions,
            &VersionsController::saveProjectVersionFromPanel);
    header->addWidget(reveal, 0, Qt::AlignTop);
    header->addSpacing(8);
    header->addWidget(save, 0, Qt::AlignTop);
    return header;
}

QWidget* VersionsPanel::buildBody()
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the viewport, so its labels wrap; with the horizontal bar off,
    // a wider body would simply be cut.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the bar is hidden; the list still scrolls with the wheel.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    column->addWidget(buildCurrentCard());

    // The colour here is just a start: refresh() sets it again with each message.
    m_status = panelLabel({}, 11, QFont::Medium, editor_palette::white(0.72));
    m_status->setObjectName(QStringLiteral("versions_status"));
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    m_damagedNotice = panelLabel({}, 11, QFont::Medium, kWarningColor);
    m_damagedNotice->setObjectName(QStringLiteral("versions_damaged_notice"));
    m_damagedNotice->setWordWrap(true);
    column->addWidget(m_damagedNotice);

    // The list has a widget and layout of its own, so a rebuild can clear everything in it without
    // touching the card and the notices above.
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(12);
    column->addWidget(m_list);
    // Takes up the spare height, so a short list stays at the top and its rows are not spread out.
    column->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

QWidget* VersionsPanel::buildCurrentCard()
{
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("versions_current_card"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The rule selects the card by its object name, so the labels inside do not pick up the
    // background; renaming the card means changing both.
    card->setStyleSheet(QStringLiteral(
        "#versions_current_card { background: rgba(255,255,255,13); border-radius: 8px; }"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(10, 10, 10, 10);
    cardColumn->setSpacing(3);
    m_cardTitle = panelLabel({}, 12, QFont::Medium, editor_palette::white(0.92));
    m_cardStatus = panelLabel({}, 11, QFont::Normal, editor_palette::white(0.7));
    m_cardSummary = panelLabel({}, 10.5, QFont::Normal, editor_palette::white(0.56));
    m_cardSummary->setWordWrap(true);
    m_cardStatus->setWordWrap(true);
    m_cardTitle->setObjectName(QStringLiteral("versions_card_title"));
    m_cardStatus->setObjectName(QStringLiteral("versions_card_status"));
    m_cardSummary->setObjectName(QStringLiteral("versions_card_summary"));
    cardColumn->addWidget(m_cardTitle);
    cardColumn->addWidget(m_cardStatus);
    cardColumn->addWidget(m_cardSummary);
    return card;
}

QWidget* VersionsPanel::buildReviewFooter()
{
    // The divider sits inside the footer widget, so hiding the footer hides its line as well.
    m_footer = new QWidget;
    auto* footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(0);
    footer->addWidget(divider());
    auto* footerBody = new QVBoxLayout;
    footerBody->setContentsMargins(16, 12, 16, 14);
    footerBody->setSpacing(10);
    m_footerText = panelLabel({}, 10.5, QFont::Medium, editor_palette::white(0.72));
    m_footerText->setWordWrap(true);
    footerBody->addWidget(m_footerText);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* current =
        new PanelButton(QStringLiteral("Current"), QStringLiteral("versions_current"), false);
    auto* restore = new PanelButton(QStringLiteral("Restore Loaded"),
                                    QStringLiteral("versions_restore_loaded"), true);
    connect(current, &QAbstractButton::clicked, &m_versions,
            &VersionsController::returnToCurrentProject);
    connect(restore, &QAbstractButton::clicked, &m_versions,
            &VersionsController::restoreLoadedProjectVersion);
    buttons->addWidget(current);
    buttons->addStretch(1);
    buttons->addWidget(restore);
    footerBody->addLayout(buttons);
    footer->addLayout(footerBody);
    return m_footer;
}

// Catches up with changes that came while the panel was hidden.
void VersionsPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

// Rewrites everything from the current state, so it can run at any time and any number of times.
// It replaces the list's widgets even when nothing in the list changed, so no pointer to a row or
// tab may be kept across a call.
void VersionsPanel::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const VersionHistoryState& v = m_reads.state().versions;
    m_cardTitle->setText(v.isPreviewingProjectVersion ? QStringLiteral("Loaded")
                                                      : QStringLiteral("Current"));
    m_cardStatus->setText(m_versions.currentVersionStatusText());
    m_cardSummary->setText(m_versions.currentVersionMetadataText());
    // No message hides the label, so it leaves no gap in the column, and also clears its old text.
    m_status->setVisible(v.versionsStatusMessage.has_value());
    m_status->setText(v.versionsStatusMessage.value_or(QString()));
    QPalette p = m_status->palette();
    // Set in both cases, or the red of an earlier error would stay on the next plain message.
    p.setColor(QPalette::WindowText, v.versionsStatusIsError ? QColor::fromRgbF(1, 0.27, 0.23, 0.92)
                                                             : editor_palette::white(0.72));
    m_status->setPalette(p);
    // An empty text means there is nothing to report, and the notice is hidden.
    const QString damaged = damagedVersionsNoticeText(v.damagedProjectVersions);
    m_damagedNotice->setVisible(!damaged.isEmpty());
    m_damagedNotice->setText(damaged);
    m_footer->setVisible(v.isPreviewingProjectVersion);
    // Runs even while the footer is hidden, so it also has to cope with no version being loaded.
    m_footerText->setText(
        loadedProjectVersionFooterText(m_versions.versionHistory().loadedProjectVersionEntry()));
    rebuildVersionList();
}

void VersionsPanel::rebuildVersionList()
{
    // The old widgets must leave the layout before the new ones enter; otherwise both sets would
    // be laid out together.
    clearLayout(m_listLayout);
    buildVersionList();
    // Widgets added to a shown panel appear at once, not with a later turn.
    for (QWidget* widget : m_list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Retired widgets are still found here, because their deletion waits for the event loop;
        // showing them would bring the old rows back over the new ones. Tabs and rows count as
        // direct children, since nested layouts give their widgets to the list widget.
        if (!widget->property("retired").toBool())
            widget->show();
    }
}

void VersionsPanel::buildVersionList()
{
    const VersionHistoryState& v = m_reads.state().versions;
    // With no entries there is nothing to group, so the hint replaces both tabs and rows.
    if (v.projectVersionEntries.empty()) {
        auto* empty = new QWidget;
        auto* column = new QVBoxLayout(empty);
        column->setContentsMargins(0, 2, 0, 0);
        column->setSpacing(6);
        column->addWidget(panelLabel(QStringLiteral("No versions yet"), 12, QFont::Medium,
                                     editor_palette::white(0.86)));
        auto* hint = panelLabel(QStringLiteral("Keep editing and Frambolt will start collecting "
                                               "restore points here."),
                                11, QFont::Normal, editor_palette::white(0.56));
        hint->setWordWrap(true);
        column->addWidget(hint);
        m_listLayout->addWidget(empty);
        return;
    }

    const auto groups = groupedProjectVersionEntries(v.projectVersionEntries);
    // The choice depends on the selected group ID and the canvas ratio. It may yield no group,
    // hence the checks of `shown` below.
    const auto shown = selectedProjectVersionAspectRatioGroup(
        groups, v.selectedProjectVersionAspectRatioGroupID, m_reads.state().canvasRatioRawValue());
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 1, 0, 1);
    tabs->setSpacing(6);
    for (const ProjectVersionAspectRatioGroup& group : groups) {
        auto* tab = new PanelButton(
            QStringLiteral("%1 (%2)").arg(group.title).arg(qsizetype(group.entries.size())),
            QStringLiteral("versions_ratio_tab_") + group.id, false);
        tab->setTabLook(true);
        tab->setSelected(shown && shown->id == group.id);
        tab->setAccessibleName(versionHistoryGroupTitle(group));
        // Copied for the click handler, since the tab lives on after `groups` goes out of scope.
        const QString id = group.id;
        connect(tab, &QAbstractButton::clicked, this,
                [this, id] { m_versions.selectProjectVersionAspectRatioGroup(id); });
        tabs->addWidget(tab);
    }
    tabs->addStretch(1);
    m_listLayout->addLayout(tabs);
    // Without a chosen group the tabs still stand, none of them selected, and no rows follow.
    if (!shown)
        return;
    m_listLayout->addWidget(divider());
    auto* section = new QVBoxLayout;
    section->setSpacing(8);
    // front() needs at least one entry in the group. The first entry's box sets the indent for all
    // the dividers: for 16:9 it is 72 + 10 = 82.
    const double indent =
        previewBoxSize(shown->entries.front().metadata.aspectRatioRawValue).width() + 10;
    bool first = true;
    for (const ProjectVersionEntry& entry : shown->entries) {
        // The line goes before every row but the first, so none is left hanging after the last.
        if (!first) {
            auto* line = divider();
            line->setContentsMargins(int(indent), 0, 0, 0);
            auto* indented = new QHBoxLayout;
            indented->setContentsMargins(int(indent), 0, 0, 0);
            indented->addWidget(line);
            section->addLayout(indented);
        }
        first = false;
        // Both tests are needed: an ID that remains after the preview has ended must not mark a
        // row as loaded. The entry's URL serves as its ID.
        const bool loaded =
            v.isPreviewingProjectVersion && v.loadedProjectVersionEntryID == entry.url;
        section->addWidget(new VersionRow(m_reads, m_versions, entry, loaded));
    }
    // The rows were made without a parent; adding the section to the list's layout gives them to
    // the list widget, which rebuildVersionList then searches.
    m_listLayout->addLayout(section);
}

} // namespace frambolt
