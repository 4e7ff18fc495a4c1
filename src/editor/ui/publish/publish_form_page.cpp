/*
 * Lays out the publish form as a scrolling column of cards above a fixed footer and ties its
 * fields to the editor's publish form in both directions. Typing goes through the slots of
 * connectFields into the controller's editForm; refresh() brings values back from the read port
 * and writes a field only when its text differs. That comparison and the ones in the text editors'
 * slots stop the two directions from triggering each other. A press in the footer comes back as a
 * signal that updates the status card and scrolls to it.
 */
#include "editor/ui/publish/publish_form_page.h"

#include "editor/editor_read_port.h"
#include "editor/ui/publish/publish_cover_surface.h"

#include "editor/ui/publish/controls/publish_buttons.h"
#include "editor/ui/publish/publish_footer.h"
#include "editor/ui/publish/publish_panel_look.h"
#include "editor/ui/publish/publish_top_card.h"
#include "editor/publish/cover/publish_cover_controller.h"
#include "editor/publish/project_publish_controller.h"
#include "core/main_thread_check.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace frambolt {

namespace {

// Calls `hover` when the pointer enters or leaves the watched widget.
class HoverWatcher final : public QObject {
public:
    // The watched widget is the watcher's parent and deletes it, so callers create one with new
    // and keep no pointer. Qt sends no Leave to a widget when the pointer moves onto one of its
    // children, so a card stays hovered while the pointer is on a field or button inside it.
    HoverWatcher(QWidget* watched, std::function<void(bool)> hover)
        : QObject(watched), m_hover(std::move(hover))
    {
        watched->setAttribute(Qt::WA_Hover);
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Enter)
            m_hover(true);
        else if (event->type() == QEvent::Leave)
            m_hover(false);
        // False lets the event go on to the widget; the watcher only listens.
        return false;
    }

private:
    std::function<void(bool)> m_hover;
};

// Returns a button without parent or text: a layout adopts it, and refreshHeaderButtons sets the
// label.
QPushButton* headerButton(const QString& objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(88,86,214,230); color: white; border: none; "
        "border-radius: 5px; padding: 3px 10px; font-weight: 600; }"
        "QPushButton:disabled { background: rgba(88,86,214,120); color: rgba(255,255,255,150); }"));
    return button;
}

// Writes only a changed text, because QPlainTextEdit::setPlainText resets the cursor and the undo
// history and emits textChanged. Without the test, a refresh during typing would throw the cursor
// back to the start.
void setPlainText(QPlainTextEdit* editor, const QString& text)
{
    if (editor->toPlainText() != text)
        editor->setPlainText(text);
}

// The same for a line edit, where setText would move the cursor to the end and drop the undo
// history. It does not emit textEdited, so a value written here is not sent back to the form.
void setLineText(QLineEdit* editor, const QString& text)
{
    if (editor->text() != text)
        editor->setText(text);
}

} // namespace

PublishFormPage::PublishFormPage(const EditorReadPort& reads, ProjectPublishController& publish,
                                 PublishCoverController& publishCover,
                                 WorkspaceController& workspace, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_publish(publish), m_publishCover(publishCover)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("publishFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    // Set on the container, so it reaches the inputs of the cards added later; the footer lies
    // outside it.
    content->setStyleSheet(publish_look::inputStyleSheet());
    // The dark page behind the cards, whatever the window's palette.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, publish_look::pageColor());
    // These three lie on top of one another and each fills its own background, so each needs the
    // dark colour.
    for (QWidget* page : {static_cast<QWidget*>(this), scroll->viewport(), content}) {
        page->setPalette(dark);
        page->setAutoFillBackground(true);
    }
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(14);

    m_topCard = new PublishTopCard(publish, publishCover, content);
    column->addWidget(m_topCard);

    column->addWidget(buildCoverCard(publishCover, content));
    column->addWidget(buildMetadataCard(content));
    column->addWidget(buildXCard(content));
    column->addWidget(buildChaptersCard(content));
    column->addStretch();
    scroll->setWidget(content);
    // Only the scroll area has a stretch factor, so it takes the height that the divider and the
    // footer leave, and those two stay in place while the cards scroll.
    outer->addWidget(scroll, 1);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,20);"));
    outer->addWidget(divider);
    m_footer = new PublishFooter(reads, publish, workspace, this);
    outer->addWidget(m_footer);
    // The status card at the head of the form answers every press of the footer: the form
    // scrolls back to it, so the answer shows above the button however far down the user was.
    connect(m_footer, &PublishFooter::actionAnswered, this, [this, scroll] {
        // Refreshed before scrolling, since the card may have been hidden until this answer.
        m_topCard->refresh();
        scroll->verticalScrollBar()->setValue(0); // the card heads the form
    });

    // The fields are connected before the first refresh(), so filling the description and the X
    // post can already run their textChanged slots; these find the form's own text and return. The
    // footer must exist by now, since the slots refresh it.
    connectFields(publish, workspace);
    refresh();
}

// The cover: its picture, the generate button shown on hover, the hook.
QFrame* PublishFormPage::buildCoverCard(PublishCoverController& publishCover, QWidget* content)
{
    QFrame* coverCard = publish_look::card(content);
    coverCard->setObjectName(QStringLiteral("publishCoverCard"));
    // The card's style sheet selects by object name. After the rename the selector must follow, or
    // the fill, border and rounded corners would no longer apply.
    coverCard->setStyleSheet(coverCard->styleSheet().replace(QStringLiteral("#publishCard"),
                                                             QStringLiteral("#publishCoverCard")));
    // The cast holds because publish_look::card installs a QVBoxLayout.
    auto* coverLayout = static_cast<QVBoxLayout*>(coverCard->layout());
    auto* coverHeader = new QHBoxLayout;
    coverHeader->setSpacing(8);
    coverHeader->addWidget(publish_look::fieldLabel(QStringLiteral("Cover")));
    coverHeader->addStretch();
    m_coverButtons = new QWidget(coverCard);
    auto* coverButtons = new QHBoxLayout(m_coverButtons);
    coverButtons->setContentsMargins(0, 0, 0, 0);
    m_coverGenerate = headerButton(QStringLiteral("publishCoverGenerateHeader"));
    coverButtons->addWidget(m_coverGenerate);
    coverHeader->addWidget(m_coverButtons);
    coverLayout->addLayout(coverHeader);
    m_cover = new PublishCoverSurface(publishCover, coverCard);
    coverLayout->addWidget(m_cover);
    coverLayout->addWidget(publish_look::fieldLabel(QStringLiteral("Cover Hook")));
    m_coverHook = new QLineEdit(coverCard);
    m_coverHook->setObjectName(QStringLiteral("publishCoverHook"));
    m_coverHook->setPlaceholderText(
        QStringLiteral("Generated separately as a 1-5 word thumbnail hook"));
    coverLayout->addWidget(m_coverHook);
    // The whole card is the hover area. The flag is stored, not just acted on, because
    // refreshHeaderButtons also runs from refresh() and must know then whether the pointer is
    // still there.
    new HoverWatcher(coverCard, [this](bool on) {
        m_hoveringCover = on;
        refreshHeaderButtons();
    });

    return coverCard;
}

// The title with its generate button shown on hover, the description, the keywords.
QFrame* PublishFormPage::buildMetadataCard(QWidget* content)
{
    QFrame* metadataCard = publish_look::card(content);
    auto* metadata = static_cast<QVBoxLayout*>(metadataCard->layout());
    auto* titleGroup = new QWidget(metadataCard);
    auto* titleLayout = new QVBoxLayout(titleGroup);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(publish_look::fieldLabel(QStringLiteral("YouTube Title")));
    titleRow->addStretch();
    m_metadataGenerate = headerButton(QStringLiteral("publishMetadataGenerateHeader"));
    titleRow->addWidget(m_metadataGenerate);
    titleLayout->addLayout(titleRow);
    m_title = new QLineEdit(titleGroup);
    m_title->setObjectName(QStringLiteral("publishTitle"));
    m_title->setPlaceholderText(QStringLiteral("YouTube title"));
    titleLayout->addWidget(m_title);
    metadata->addWidget(titleGroup);
    // Only the title group is watched, so the pointer over the description or the keywords does
    // not bring up the button.
    new HoverWatcher(titleGroup, [this](bool on) {
        m_hoveringTitle = on;
        refreshHeaderButtons();
    });
    metadata->addSpacing(6);
    metadata->addWidget(publish_look::fieldLabel(QStringLiteral("YouTube Description")));
    m_description = new QPlainTextEdit(metadataCard);
    m_description->setObjectName(QStringLiteral("publishDescription"));
    m_description->setMinimumHeight(150);
    metadata->addWidget(m_description);
    metadata->addSpacing(6);
    metadata->addWidget(publish_look::fieldLabel(QStringLiteral("Keywords")));
    m_keywords = new QLineEdit(metadataCard);
    m_keywords->setObjectName(QStringLiteral("publishKeywords"));
    m_keywords->setPlaceholderText(QStringLiteral("keyword 1, keyword 2, keyword 3"));
    metadata->addWidget(m_keywords);

    return metadataCard;
}

// The field starts empty: refresh() fills it, and its slot in connectFields sends edits back.
QFrame* PublishFormPage::buildXCard(QWidget* content)
{
    QFrame* xCard = publish_look::card(content);
    xCard->layout()->addWidget(publish_look::fieldLabel(QStringLiteral("X Post")));
    m_xPost = new QPlainTextEdit(xCard);
    m_xPost->setObjectName(QStringLiteral("publishXPost"));
    m_xPost->setMinimumHeight(92);
    xCard->layout()->addWidget(m_xPost);

    return xCard;
}

// The chapters, shown only with chapters.
QFrame* PublishFormPage::buildChaptersCard(QWidget* content)
{
    QFrame* chaptersCard = publish_look::card(content);
    chaptersCard->setObjectName(QStringLiteral("publishChapters"));
    chaptersCard->setStyleSheet(chaptersCard->styleSheet().replace(
        QStringLiteral("#publishCard"), QStringLiteral("#publishChapters")));
    chaptersCard->layout()->setSpacing(10);
    chaptersCard->layout()->addWidget(
        publish_look::textLabel(QStringLiteral("Chapters"), 11.5, QFont::DemiBold, 0.84));
    // The rows get a widget and layout of their own, so refreshChapters can empty that layout
    // completely and leave the heading alone.
    auto* rows = new QWidget(chaptersCard);
    m_chapterRows = new QVBoxLayout(rows);
    m_chapterRows->setContentsMargins(0, 0, 0, 0);
    m_chapterRows->setSpacing(6);
    chaptersCard->layout()->addWidget(rows);
    m_chaptersCard = chaptersCard;
    return chaptersCard;
}

void PublishFormPage::connectFields(ProjectPublishController& publish,
                                    WorkspaceController& workspace)
{
    // Typing edits the form; no save until the next one.
    auto edit = [&publish](auto change) { publish.editForm(change); };
    // The inner change holds the text by reference, so it is valid only while the slot runs:
    // editForm has to apply it before it returns.
    connect(m_coverHook, &QLineEdit::textEdited, this,
            [edit](const QString& t) { edit([&](ProjectPublishForm& f) { f.coverText = t; }); });
    // The title, like the description and the X post below, also refreshes the footer, whose
    // button states and tooltips are worked out from the form.
    connect(m_title, &QLineEdit::textEdited, this, [this, edit](const QString& t) {
        edit([&](ProjectPublishForm& f) { f.title = t; });
        m_footer->refresh();
    });
    connect(m_keywords, &QLineEdit::textEdited, this,
            [edit](const QString& t) { edit([&](ProjectPublishForm& f) { f.keywordsText = t; }); });
    connect(m_description, &QPlainTextEdit::textChanged, this, [this, edit] {
        const QString text = m_description->toPlainText();
        // QPlainTextEdit has no signal for user edits alone, so textChanged also fires when
        // refresh() writes the field. The form then already holds this text, and returning here
        // keeps a refresh from counting as an edit.
        if (text == m_reads.publishForm().description)
            return;
        edit([&](ProjectPublishForm& f) { f.description = text; });
        m_footer->refresh();
    });
    connect(m_xPost, &QPlainTextEdit::textChanged, this, [this, edit] {
        const QString text = m_xPost->toPlainText();
        if (text == m_reads.publishForm().xPostText)
            return;
        edit([&](ProjectPublishForm& f) { f.xPostText = text; });
        m_footer->refresh();
    });
    using enum ProjectPublishHoverButtonTarget;
    attachPublishHoverHighlight(m_coverGenerate, m_reads, workspace, coverGenerateHeader);
    attachPublishHoverHighlight(m_metadataGenerate, m_reads, workspace, metadataGenerateHeader);
    // A click asks the controller to present the prompt; the slot itself starts no generation.
    connect(m_coverGenerate, &QPushButton::clicked, this,
            [&publish] { publish.setCoverPromptPresented(true); });
    connect(m_metadataGenerate, &QPushButton::clicked, this,
            [&publish] { publish.setMetadataPromptPresented(true); });
}

void PublishFormPage::refreshHeaderButtons()
{
    const ProjectPublishPanelState& panel = m_publish.panel();
    const bool generatingCover = m_publishCover.state().isGenerating;
    // Any one of three reasons keeps the button visible. When the pointer leaves the card during a
    // generation, for example, m_hoveringCover is false but the button stays, disabled and with
    // its busy label.
    m_coverButtons->setVisible(m_hoveringCover || panel.isCoverPromptPresented || generatingCover);
    m_coverGenerate->setText(generatingCover ? QStringLiteral("Generating...")
                                             : QStringLiteral("Generate Cover"));
    m_coverGenerate->setEnabled(!generatingCover);
    m_metadataGenerate->setVisible(m_hoveringTitle || panel.isMetadataPromptPresented ||
                                   panel.isGeneratingMetadata);
    m_metadataGenerate->setText(panel.isGeneratingMetadata ? QStringLiteral("Generating...")
                                                           : QStringLiteral("Generate"));
    m_metadataGenerate->setEnabled(!panel.isGeneratingMetadata);
}

// Runs on every refresh but rebuilds the rows only when the list differs from the one last shown.
// The stored copy is an optional that starts without a value, so the first call never counts as
// unchanged.
void PublishFormPage::refreshChapters()
{
    const auto& chapters = m_reads.publishForm().chapters;
    m_chaptersCard->setVisible(!chapters.empty());
    if (m_shownChapters && *m_shownChapters == chapters)
        return;
    m_shownChapters = chapters;
    // takeAt returns null once the layout is empty, which ends the loop. It hands over the item,
    // and a layout item does not own its widget, so both are deleted, the widget first while the
    // item still points to it.
    while (QLayoutItem* item = m_chapterRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ZelProjectPublishChapter& chapter : chapters) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        QLabel* stamp = publish_look::textLabel(
            projectPublishFormattedTimestamp(chapter.startSeconds), 10.5, QFont::DemiBold, 0.62);
        stamp->setObjectName(QStringLiteral("publishChapterStamp"));
        stamp->setFont(QFont(QStringLiteral("monospace"), stamp->font().pointSize()));
        stamp->setWordWrap(false);
        stamp->setAlignment(Qt::AlignTop);
        // Aligned to the top, so the time stays beside the first line when a long title wraps; the
        // title's stretch factor gives it the rest of the width.
        layout->addWidget(stamp, 0, Qt::AlignTop);
        layout->addWidget(publish_look::textLabel(chapter.title, 11, QFont::Medium, 0.8), 1);
        m_chapterRows->addWidget(row);
    }
}

// Can be called at any time after construction and as often as needed: fields and chapter rows
// that already match are left alone, so cursor and undo history survive.
void PublishFormPage::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ProjectPublishForm& form = m_reads.publishForm();
    setLineText(m_coverHook, form.coverText);
    setLineText(m_title, form.title);
    setPlainText(m_description, form.description);
    setLineText(m_keywords, form.keywordsText);
    setPlainText(m_xPost, form.xPostText);
    m_cover->refresh();
    refreshChapters();
    refreshHeaderButtons();
    m_topCard->refresh();
    m_footer->refresh();
}

} // namespace frambolt
