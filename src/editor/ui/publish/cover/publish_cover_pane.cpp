/*
 * Builds the cover generation page and keeps it equal to what the cover controller and the publish
 * form hold. A two-page stack holds the prompt page and the media picker, and a controller flag
 * picks between them. Edits travel one way, from a widget to the controller; the controller's
 * change signal then leads back to a full redraw, which touches the prompt and the tile rows only
 * where they differ from what is shown. Editor changes take a second path, which asks the
 * controller to renew the prompt when the title or cover text has changed while the pane is
 * visible.
 */
#include "editor/ui/publish/cover/publish_cover_pane.h"
#include "editor/editor_change_follow.h"

#include "editor/ui/publish/cover/cover_attachment_tile.h"
#include "editor/ui/publish/cover/cover_media_picker.h"
#include "editor/ui/publish/cover/cover_style_tile.h"
#include "editor/ui/publish/controls/publish_buttons.h"
#include "editor/publish/cover/publish_cover_controller.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace frambolt {

namespace {

// One colour for the pane, its scroll area and the scrolled content, which each paint their own
// background.
const QString kCoverPaneBackground = QStringLiteral("background: rgb(36,36,41);");
const QString kCoverCaptionStyle =
    QStringLiteral("color: rgba(255,255,255,158); font-size: 11px; font-weight: 600;");

QLabel* coverCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(kCoverCaptionStyle);
    return label;
}

QWidget* coverDivider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,20);"));
    return line;
}

// A row of tiles that scrolls sideways without scroll bars.
QScrollArea* coverSidewaysRow(QWidget* parent, QWidget*& host, QHBoxLayout*& row, int tileHeight,
                              int maximumHeight)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // As high as its tiles (picture, gap, title and the row's padding), at most `maximumHeight`.
    scroll->setMinimumHeight(std::min(maximumHeight, tileHeight + 4));
    scroll->setMaximumHeight(maximumHeight);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    // The host and its layout go back through the reference parameters, because the tiles are
    // added later, by the rebuild methods.
    host = new QWidget(scroll);
    row = new QHBoxLayout(host);
    // The 2 pixels above and 2 below are the 4 added to the tile height for the minimum height;
    // change them together.
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    scroll->setWidget(host);
    return scroll;
}

// Empties a row, including its trailing stretch, so that a rebuild starts from nothing and
// stretches do not pile up.
void clearCoverRow(QHBoxLayout* row)
{
    while (QLayoutItem* child = row->takeAt(0)) {
        if (QWidget* widget = child->widget()) {
            // Deletion waits for the event loop, so the old tile is hidden now; otherwise it would
            // stay on screen beside its replacement until then.
            widget->hide();
            widget->deleteLater(); // a tile may be the sender of the change
        }
        // takeAt() hands the layout item to the caller, and deleting the item leaves its widget
        // alone. A stretch item has no widget and is just deleted here.
        delete child;
    }
}

} // namespace

// The build helpers assign the widget pointers that refresh() uses without a null check, so the
// connections and the first refresh() come after all of them.
PublishCoverPane::PublishCoverPane(const EditorReadPort& reads,
                                   PublishCoverController& publishCover,
                                   WorkspaceController& workspace, ImportController& imports,
                                   QWidget* parent)
    : QWidget(parent), m_reads(reads), m_publishCover(publishCover), m_workspace(workspace),
      m_imports(imports)
{
    setObjectName(QStringLiteral("publishCoverPane"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#publishCoverPane { ") + kCoverPaneBackground +
                  QStringLiteral(" }"));
    m_stack = new QStackedLayout(this);

    // The prompt pane: title row above the scrolling content.
    auto* page = new QWidget(this);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    QHBoxLayout* titleRow = buildTitleRow(page);
    pageColumn->addLayout(titleRow);

    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { ") + kCoverPaneBackground +
                          QStringLiteral(" }"));
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("publishCoverContent"));
    content->setStyleSheet(QStringLiteral("#publishCoverContent { ") + kCoverPaneBackground +
                           QStringLiteral(" }"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    addSourceRows(column, content);
    column->addLayout(buildPromptBlock(content));
    addGenerateRows(column, content);
    column->addStretch(1);
    scroll->setWidget(content);
    pageColumn->addWidget(scroll, 1);
    // The prompt page must be added first and the picker second: refresh() selects them by the
    // indexes 0 and 1.
    m_stack->addWidget(page);

    m_picker = new CoverMediaPicker(m_publishCover, m_imports, this);
    m_stack->addWidget(m_picker);

    // With the pane as context object, the connection ends when the pane is destroyed.
    connect(&m_publishCover, &PublishCoverController::changed, this, [this] { refresh(); });
    followEditorChanges(m_reads, EditorChange::everythingButTime(), this, [this] { followForm(); });
    // Start values for followForm(), so that the first unrelated editor change does not look like
    // a new title or hook.
    m_seenTitle = m_reads.publishForm().title;
    m_seenCoverText = m_reads.publishForm().coverText;
    refresh();
}

// The title row: close, title, the count of reference images and the button adding them.
QHBoxLayout* PublishCoverPane::buildTitleRow(QWidget* page)
{
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(12, 8, 12, 8);
    titleRow->setSpacing(8);
    auto* close = new QToolButton(page);
    close->setObjectName(QStringLiteral("publishCoverPaneClose"));
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(QStringLiteral("Close"));
    close->setStyleSheet(QStringLiteral("QToolButton { color: rgba(255,255,255,200); border: none; "
                                        "font-size: 12px; }"));
    connect(close, &QToolButton::clicked, this, &PublishCoverPane::closeRequested);
    titleRow->addWidget(close);
    auto* rule = new QWidget(page);
    rule->setFixedSize(1, 16);
    rule->setStyleSheet(QStringLiteral("background: rgba(255,255,255,41);"));
    titleRow->addWidget(rule);
    auto* title = new QLabel(QStringLiteral("Generate Cover"), page);
    title->setStyleSheet(
        QStringLiteral("color: rgba(255,255,255,230); font-size: 13px; font-weight: 600;"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    // Left without text here; refresh() fills in the number of images and the limit.
    m_count = new QLabel(page);
    m_count->setObjectName(QStringLiteral("publishCoverImageCount"));
    m_count->setFixedHeight(22);
    m_count->setStyleSheet(QStringLiteral("color: rgba(255,255,255,117); font-size: 11px;"));
    titleRow->addWidget(m_count);
    m_addImages = new ProjectPublishCompactButton(QStringLiteral("Add Images"), page);
    m_addImages->setObjectName(QStringLiteral("publishCoverAddImages"));
    attachPublishHoverHighlight(m_addImages, m_reads, m_workspace,
                                ProjectPublishHoverButtonTarget::addCoverImages);
    connect(m_addImages, &QAbstractButton::clicked, this,
            [this] { m_publishCover.addCoverAttachments(); });
    titleRow->addWidget(m_addImages);
    return titleRow;
}

// The reference images and the cover styles, each a sideways row.
void PublishCoverPane::addSourceRows(QVBoxLayout* column, QWidget* content)
{
    auto* references = new QVBoxLayout;
    references->setSpacing(8);
    references->addWidget(coverCaption(QStringLiteral("Reference Images"), content));
    // The tile height is 88 + 6 + 18 = 112, so the row is at least 116 and at most 200 pixels
    // high.
    references->addWidget(
        coverSidewaysRow(content, m_attachmentRowHost, m_attachmentRow, 88 + 6 + 18, 200));
    references->addWidget(coverDivider(content));
    column->addLayout(references);

    // Caption and row share one widget, so that rebuildStyleRow() can hide both at once when there
    // are no styles.
    m_styleSection = new QWidget(content);
    auto* styles = new QVBoxLayout(m_styleSection);
    styles->setContentsMargins(0, 0, 0, 0);
    styles->setSpacing(8);
    styles->addWidget(coverCaption(QStringLiteral("Cover Styles"), m_styleSection));
    // Needed only for the call: the row's layout already knows its host and moves added tiles into
    // it.
    QWidget* styleHost = nullptr;
    styles->addWidget(coverSidewaysRow(m_styleSection, styleHost, m_styleRow, 72 + 6 + 16, 120));
    column->addWidget(m_styleSection);
}

// The prompt that is sent, with the one that would be sent shown while it is empty.
QVBoxLayout* PublishCoverPane::buildPromptBlock(QWidget* content)
{
    auto* promptBlock = new QVBoxLayout;
    promptBlock->setSpacing(6);
    promptBlock->addWidget(coverCaption(QStringLiteral("Actual Prompt"), content));
    m_prompt = new QPlainTextEdit(content);
    m_prompt->setObjectName(QStringLiteral("publishCoverPrompt"));
    m_prompt->setMinimumHeight(300);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    m_prompt->setFont(mono);
    m_prompt->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: rgba(0,0,0,51); color: rgba(255,255,255,224); "
        "border: 1px solid rgba(255,255,255,15); border-radius: 10px; padding: 4px 6px; }"
        "QPlainTextEdit:focus { border: 1.5px solid rgba(88,86,214,242); "
        "background: rgba(0,0,0,66); }"));
    // The placeholder is the prompt that would be sent: the editor's own placeholder
    // cannot wrap a text this long in a monospaced font, so a label lies under the text.
    m_placeholder = new QLabel(m_prompt->viewport());
    m_placeholder->setObjectName(QStringLiteral("publishCoverPromptPlaceholder"));
    m_placeholder->setFont(mono);
    m_placeholder->setWordWrap(true);
    m_placeholder->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Lets clicks through to the editor beneath, so clicking on the placeholder text still places
    // the caret.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->setStyleSheet(QStringLiteral("color: rgba(255,255,255,71); background: "
                                                "transparent;"));
    // Runs on each text change that is not signal-blocked. Only text that arrives while the editor
    // has focus is passed on as the user's own prompt.
    connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] {
        // Text made of blanks alone counts as empty, the same test that refresh() applies to the
        // stored prompt.
        m_placeholder->setVisible(m_prompt->toPlainText().trimmed().isEmpty());
        if (m_prompt->hasFocus())
            m_publishCover.setCoverPrompt(m_prompt->toPlainText());
    });
    promptBlock->addWidget(m_prompt);

    return promptBlock;
}

// The hook, the cost and the generate button.
void PublishCoverPane::addGenerateRows(QVBoxLayout* column, QWidget* content)
{
    m_hook = new QLabel(content);
    m_hook->setObjectName(QStringLiteral("publishCoverHook"));
    m_hook->setWordWrap(true);
    m_hook->setStyleSheet(QStringLiteral("color: rgba(255,255,255,143); font-size: 11px;"));
    column->addWidget(m_hook);

    auto* cost = new QHBoxLayout;
    cost->setContentsMargins(0, 2, 0, 0);
    cost->setSpacing(10);
    auto* costLabel = new QLabel(QStringLiteral("Cost before generation"), content);
    costLabel->setStyleSheet(QStringLiteral("color: rgba(255,255,255,158); font-size: 11px;"));
    cost->addWidget(costLabel);
    cost->addStretch(1);
    auto* costValue = new QLabel(QStringLiteral("10k tokens per cover"), content);
    costValue->setStyleSheet(
        QStringLiteral("color: rgba(255,255,255,219); font-size: 11px; font-weight: 600;"));
    cost->addWidget(costValue);
    column->addLayout(cost);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_generate = new ProjectPublishCompactButton(QStringLiteral("Generate Cover"), content);
    m_generate->setObjectName(QStringLiteral("publishCoverGenerate"));
    attachPublishHoverHighlight(m_generate, m_reads, m_workspace,
                                ProjectPublishHoverButtonTarget::coverGenerateAction);
    // A directly connected slot runs before the emit returns, so the request to close is handled
    // before the generation starts.
    connect(m_generate, &QAbstractButton::clicked, this, [this] {
        // The pane closes first, so the panel shows the progress and any failure.
        emit closeRequested();
        m_publishCover.generateCover();
    });
    actions->addWidget(m_generate);
    column->addLayout(actions);
}

// Brings the pane up to date each time it appears. The style list is read only here, so a change
// in the available styles shows up at the next showing.
void PublishCoverPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_styles = m_publishCover.bundledCoverStyleURLs();
    // Taken before the controller is told, so that a form change it causes is compared with the
    // current title and hook, not with those of an earlier showing.
    m_seenTitle = m_reads.publishForm().title;
    m_seenCoverText = m_reads.publishForm().coverText;
    m_publishCover.coverPaneShown();
    // Needed even if the controller reports no change, because the style list was just replaced
    // and its row is rebuilt only in a refresh.
    refresh();
    // The prompt takes the keyboard at once, after the panel's own focus settles.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            m_prompt->setFocus(Qt::OtherFocusReason);
    });
}

// Filters the broad stream of editor changes down to the title and the cover text. An edit of the
// cover prompt alone leaves both equal and returns early, so typing a prompt does not trigger a
// sync.
void PublishCoverPane::followForm()
{
    const ProjectPublishForm& form = m_reads.publishForm();
    if (form.title == m_seenTitle && form.coverText == m_seenCoverText)
        return;
    // Stored before the sync below: if the sync edits the form and leads back here, the comparison
    // finds equal values and stops. They are stored while hidden too, when no sync follows;
    // coverPaneShown() is called at the next showing.
    m_seenTitle = form.title;
    m_seenCoverText = form.coverText;
    if (isVisible())
        m_publishCover.syncPromptWithTitleAndHook();
}

// Copies the current state into the widgets. It can run at any time and repeatedly, since the
// prompt and the tile rows are left alone when they already match.
void PublishCoverPane::refresh()
{
    PublishCoverController& cover = m_publishCover;
    // Index 1 is the media picker, index 0 the prompt page, in the order the constructor added
    // them.
    m_stack->setCurrentIndex(cover.state().isMediaPickerPresented ? 1 : 0);
    const int count = int(cover.selectedVisibleAttachments().size());
    m_count->setText(QStringLiteral("%1/%2 images").arg(count).arg(kCoverAttachmentLimit));
    // Stays enabled while at least one place is free and turns off once the count reaches the
    // limit.
    m_addImages->setEnabled(count <= kCoverAttachmentLimit - 1);
    rebuildAttachmentRow();
    rebuildStyleRow();

    const QString stored = m_reads.publishForm().coverPrompt;
    // Setting the text resets the caret and the undo history, so it is done only on a real
    // difference. While the user types, the stored prompt normally equals the text and the editor
    // is left alone.
    if (m_prompt->toPlainText() != stored) {
        // Keeps the stored text from being sent back to the controller as if it were typed. The
        // placeholder is not updated by the signal then, so its visibility is set below.
        const QSignalBlocker block(m_prompt);
        m_prompt->setPlainText(stored);
    }
    m_placeholder->setText(cover.suggestedActualCoverPrompt());
    // No layout manages this label, so its place is computed here. A viewport 300 wide gives 288;
    // one 90 wide would give 78 and is raised to 100, which keeps the wrapped height reasonable
    // before the editor has its real size.
    m_placeholder->setGeometry(
        6, 4, std::max(100, m_prompt->viewport()->width() - 12),
        m_placeholder->heightForWidth(std::max(100, m_prompt->viewport()->width() - 12)));
    m_placeholder->setVisible(stored.trimmed().isEmpty());

    const QString hook = cover.resolvedCoverText();
    // Hidden when there is no hook, so the prefix never stands alone.
    m_hook->setVisible(!hook.isEmpty());
    m_hook->setText(QStringLiteral("Hook in prompt: ") + hook);
    const bool generating = cover.state().isGenerating;
    m_generate->setText(generating ? QStringLiteral("Generating...")
                                   : QStringLiteral("Generate Cover"));
    // A second generation cannot be started from this button while one is running.
    m_generate->setEnabled(!generating);
    // The two captions differ in width, so the layout is told to ask for the button's size again.
    m_generate->updateGeometry();
}

// Rebuilds the tiles only when their description changes. Each slot becomes its id, a #, its title
// and a sign for whether its file exists: id a with title Photo gives a#Photo- and, once the file
// is there, a#Photo+, which differs and causes a rebuild.
void PublishCoverPane::rebuildAttachmentRow()
{
    PublishCoverController& cover = m_publishCover;
    const CoverAttachments slotList = cover.visibleAttachmentSlots();
    QStringList shown;
    for (const CoverAttachment& slot : slotList)
        shown << slot.id() + QLatin1Char('#') + cover.attachmentTitle(slot) +
                     (coverFileExists(slot.url) ? QStringLiteral("+") : QStringLiteral("-"));
    // Leaving here keeps the existing tiles; a refresh that changes nothing in the row does not
    // load or redraw them again.
    if (shown == m_shownAttachments)
        return;
    m_shownAttachments = shown;
    clearCoverRow(m_attachmentRow);
    for (const CoverAttachment& slot : slotList) {
        m_attachmentRow->addWidget(CoverAttachmentTile::forCover(cover, slot, m_attachmentRowHost));
    }
    // Takes up the spare width so the tiles stay at the left at their own size.
    m_attachmentRow->addStretch(1);
}

void PublishCoverPane::rebuildStyleRow()
{
    // Set before the early return below, so an empty list hides the section even when nothing was
    // ever shown: both string lists are empty then and compare equal.
    m_styleSection->setVisible(!m_styles.empty());
    // Without a selection the optional is empty and equals no style, so no tile is marked.
    const std::optional<QUrl> selected = m_publishCover.selectedCoverStyleURL();
    QStringList shown;
    // The star makes the selection part of the comparison. With styles a and b and b selected the
    // list is a, b*; choosing a gives a*, b, and the row is rebuilt.
    for (const QUrl& style : m_styles)
        shown << style.toString() + (selected == style ? QStringLiteral("*") : QString());
    if (shown == m_shownStyles)
        return;
    m_shownStyles = shown;
    clearCoverRow(m_styleRow);
    int index = 0;
    for (const QUrl& style : m_styles) {
        // The parent given here is provisional: adding the tile to the row moves it into the row's
        // host.
        auto* tile = new CoverStyleTile(style, index++, selected == style, m_styleSection);
        // The URL is captured by value, because the style list may be replaced while the tile
        // lives. A click can lead to a rebuild of this very row, which is why clearCoverRow()
        // defers the deletion of tiles.
        connect(tile, &QAbstractButton::clicked, this,
                [this, style] { m_publishCover.setCoverStyle(style); });
        m_styleRow->addWidget(tile);
    }
    m_styleRow->addStretch(1);
}

} // namespace frambolt
