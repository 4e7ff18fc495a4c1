/*
 * Shows one of three publish pages, the form, the post prompt or the cover page, according to the
 * flags in the publish controller's panel state. Buttons do not switch pages themselves: they
 * change a flag, and refresh() picks the page when a change is reported. Changes of the publish
 * controller, the cover controller and the editor all end in that one method. The post prompt is
 * copied both ways between its editor and the form, with a comparison on each side that stops the
 * echo.
 */
#include "editor/ui/publish/project_publish_pane.h"
#include "editor/editor_change_follow.h"

#include "editor/ui/publish/controls/publish_buttons.h"
#include "editor/ui/publish/publish_form_page.h"
#include "editor/ui/publish/publish_panel_look.h"
#include "editor/publish/cover/publish_cover_controller.h"
#include "editor/publish/project_publish_controller.h"
#include "core/main_thread_check.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace frambolt {

namespace {

// Only a hint in the empty editor; it is never written to the form's content prompt.
const QString kMetadataPromptPlaceholder = QStringLiteral(
    "Generate a hook-first YouTube title, a sectioned YouTube description with tools/resources "
    "URLs and YouTube tags, keywords, a separate 1-5 word cover hook for the thumbnail, and an X "
    "post with a hook, depth, and call to action. No emojis, hashtags, or @mentions.");

} // namespace

// All pages are created before the first signal is connected, since refresh() uses the form, the
// prompt editor and the generate button without null checks.
ProjectPublishPane::ProjectPublishPane(const EditorReadPort& reads,
                                       ProjectPublishController& publish,
                                       PublishCoverController& publishCover,
                                       WorkspaceController& workspace, ImportController& imports,
                                       PublishCoverPageFactory coverPage, QWidget* parent)
    : QStackedWidget(parent), m_reads(reads), m_publish(publish), m_workspace(workspace)
{
    setObjectName(QStringLiteral("projectPublishPane"));
    setMinimumWidth(320);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, publish_look::pageColor());
    setPalette(dark);
    // Without this the widget would not fill itself with the window colour set in the palette
    // above.
    setAutoFillBackground(true);

    m_form = new PublishFormPage(reads, publish, publishCover, workspace, this);
    m_metadataPrompt = buildMetadataPromptPage();
    // The factory may be unset, or may return null. Either way an empty widget takes the place, so
    // the cover page pointer is valid from here on.
    m_cover = coverPage ? coverPage(reads, publishCover, workspace, imports, this) : nullptr;
    if (!m_cover)
        m_cover = new QWidget(this);
    m_cover->setObjectName(QStringLiteral("publishCoverPage"));
    // The page is known only as a QWidget, so its signal is looked up by name at run time. Testing
    // first avoids a failed connection for a page without it, such as the empty one. The string
    // form also requires closeCoverPage() to stay declared as a slot.
    if (m_cover->metaObject()->indexOfSignal("closeRequested()") >= 0)
        connect(m_cover, SIGNAL(closeRequested()), this, SLOT(closeCoverPage()));
    // The order of the pages does not matter, as refresh() selects them by pointer and not by
    // index.
    addWidget(m_form);
    addWidget(m_metadataPrompt);
    addWidget(m_cover);

    connect(&publish, &ProjectPublishController::changed, this, &ProjectPublishPane::refresh);
    followEditorChanges(reads, EditorChange::everythingButTime(), this,
                        &ProjectPublishPane::refresh);
    // A cover generation starts and ends here: the progress block and the header button.
    connect(&publishCover, &PublishCoverController::changed, this, &ProjectPublishPane::refresh);
    refresh();
}

// Builds the post prompt page and, on the way, sets the prompt editor and generate button that
// refresh() works on.
QWidget* ProjectPublishPane::buildMetadataPromptPage()
{
    // A reference to the controller itself, so the lambdas below that capture it by reference stay
    // valid after this method returns.
    ProjectPublishController& publish = m_publish;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("publishMetadataPrompt"));
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(page);
    bar->setFixedHeight(44);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 10, 0);
    row->setSpacing(10);
    auto* rule = new QFrame(bar);
    rule->setFixedSize(1, 16);
    rule->setStyleSheet(QStringLiteral("background: rgba(255,255,255,41);"));
    row->addWidget(rule);
    QLabel* title =
        publish_look::textLabel(QStringLiteral("Generate Post"), 12.5, QFont::DemiBold, 0.9, bar);
    title->setWordWrap(false);
    row->addWidget(title);
    row->addStretch();
    m_generate = new ProjectPublishCompactButton(QStringLiteral("Generate Post"), bar);
    m_generate->setObjectName(QStringLiteral("publishGeneratePost"));
    attachPublishHoverHighlight(m_generate, m_reads, m_workspace,
                                ProjectPublishHoverButtonTarget::metadataGenerateAction);
    row->addWidget(m_generate);
    auto* close = new QPushButton(QStringLiteral("\u2715"), bar);
    close->setObjectName(QStringLiteral("publishPromptClose"));
    close->setToolTip(QStringLiteral("Close"));
    close->setFixedSize(24, 24);
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("color: rgba(255,255,255,184); border: none; "
                                        "font-weight: bold;"));
    row->addWidget(close);
    layout->addWidget(bar);
    auto* divider = new QFrame(page);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,20);"));
    layout->addWidget(divider);

    auto* body = new QWidget(page);
    // Set on the body only, so the input style does not reach the title bar above it.
    body->setStyleSheet(publish_look::inputStyleSheet());
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 16, 16, 16);
    m_prompt = new QPlainTextEdit(body);
    m_prompt->setObjectName(QStringLiteral("publishMetadataPromptEditor"));
    m_prompt->setPlaceholderText(kMetadataPromptPlaceholder);
    m_prompt->setMinimumHeight(180);
    bodyLayout->addWidget(m_prompt);
    bodyLayout->addStretch();
    layout->addWidget(body, 1);

    // Clears only the flag; the page changes when the controller reports it and refresh() runs.
    connect(close, &QPushButton::clicked, this,
            [&publish] { publish.setMetadataPromptPresented(false); });
    // The prompt is dismissed before the generation starts, so the panel can move on from this
    // page while it runs.
    connect(m_generate, &QAbstractButton::clicked, this, [&publish] {
        publish.setMetadataPromptPresented(false);
        publish.generateProjectPublishPackage(false);
    });
    // Writes the typed text to the form. When refresh() has just put the form's text into the
    // editor, this also runs, finds both equal and stops; without the comparison each such update
    // would cause another form edit.
    connect(m_prompt, &QPlainTextEdit::textChanged, this, [this, &publish] {
        const QString text = m_prompt->toPlainText();
        if (text != m_reads.publishForm().contentPrompt)
            publish.editForm([&](ProjectPublishForm& form) { form.contentPrompt = text; });
    });
    return page;
}

// The picker and the prompt share the cover page, and either flag keeps it in front, so both are
// cleared. Clearing just the picker's could lead back to the cover prompt.
void ProjectPublishPane::closeCoverPage()
{
    m_publish.setCoverMediaPickerPresented(false);
    m_publish.setCoverPromptPresented(false);
}

// Chooses the page and updates the controls from the controller and the form. It may run often, so
// the text and the focus are touched only on a real change.
void ProjectPublishPane::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ProjectPublishPanelState& panel = m_publish.panel();
    QWidget* shown = m_form;
    switch (projectPublishPage(panel)) {
    // Both states show the same widget; which of the two the user sees is left to the cover page.
    case ProjectPublishPage::coverMediaPicker:
    case ProjectPublishPage::coverPrompt: shown = m_cover; break;
    case ProjectPublishPage::metadataPrompt: shown = m_metadataPrompt; break;
    case ProjectPublishPage::form: shown = m_form; break;
    }
    // Must be read before the page is switched; afterwards the two would always be equal and the
    // focus step below would never run.
    const bool opening = currentWidget() != shown;
    setCurrentWidget(shown);
    // Replacing the text would move the caret, so it is skipped when the editor already matches,
    // as it does after the user's own typing.
    if (m_prompt->toPlainText() != m_reads.publishForm().contentPrompt)
        m_prompt->setPlainText(m_reads.publishForm().contentPrompt);
    m_generate->setText(panel.isGeneratingMetadata ? QStringLiteral("Generating...")
                                                   : QStringLiteral("Generate Post"));
    m_generate->setEnabled(!panel.isGeneratingMetadata);
    // Only on the switch to this page. Otherwise each later refresh would pull the keyboard back
    // to the prompt.
    if (opening && shown == m_metadataPrompt) {
        // The prompt editor takes the keyboard on the next turn, without a click.
        QTimer::singleShot(0, m_prompt, [this] {
            // The timer is tied to the editor, so this does not run if the editor is destroyed
            // first.
            m_prompt->setFocus();
            m_publish.setAuxiliaryFocus(ProjectPublishFocusedField::metadataPrompt, true);
        });
    }
    // Done whichever page is in front, so the form is already current when it is shown again.
    m_form->refresh();
}

} // namespace frambolt
