#include "app/windows/editor/editor_window.h"

#include "app/model/log/app_log_category.h"
#include "app/model/log/app_log.h"
#include "app/model/state/app_preferences.h"
#include "app/flows/account/permission_guide.h"
#include "app/windows/editor/background_picture_library.h"
#include "app/windows/editor/editor_assistant_services.h"
#include "app/windows/editor/editor_caption_services.h"
#include "app/windows/editor/editor_publish_cover_services.h"
#include "app/windows/editor/editor_cleanup_services.h"
#include "app/windows/editor/editor_menu_bar.h"
#include "app/windows/editor/editor_publish_services.h"
#include "app/model/editor_window_notices.h"
#include "app/services/font_catalog.h"
#include "app/services/system_sleep_monitor.h"
#include "app/windows/editor/text_render_services.h"
#include "app/windows/alerts/toast_service.h"
#include "editor/document/project_document_controller.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/preview_audio_mix.h"
#include "editor/ui/code/code_mode_window.h"
#include "editor/ui/editor_event_monitors.h"
#include "editor/ui/shell/editor_workspace.h"
#include "editor/ui/screen_layer_deletion_dialog.h"
#include "editor/captions/caption_generation_controller.h"
#include "editor/clipboard/clipboard_controller.h"
#include "editor/export/export_controller.h"
#include "editor/import/import_controller.h"
#include "editor/recording/lane_recording_controller.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/versions/versions_controller.h"
#include "editor/workspace/workspace_controller.h"
#include "editor/publish/project_publish_controller.h"
#include "editor/publish/cover/publish_cover_controller.h"
#include "platform/linux_permissions.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace frambolt {

namespace {

int nextEditorWindowNumber()
{
    static int next = 0;
    return ++next;
}

FramboltEditorView::Options editorOptions(const std::optional<EditorWindowParts>& parts)
{
    FramboltEditorView::Options options;
    options.playback.mixBuilder = writePreviewAudioMix;
    if (parts)
        options.captureSources = [preferences = &parts->account.preferences] {
            const CapturePreferences& p = preferences->capturePreferences();
            return EditorCaptureSourceChoice{p.includeMicrophone, p.selectedMicrophoneDeviceID,
                                             p.includeCamera, p.selectedCameraDeviceID};
        };
    return options;
}

void run(const std::function<void()>& action)
{
    if (action)
        action();
}

// A toast of the application's bubble; a window on its own logs it instead. An export may
// outlive the window and the bubble: the bubble is held weakly.
std::function<void(const QString&, double)>
windowToasts(const std::optional<EditorWindowParts>& parts)
{
    const QPointer<ToastService> toasts(parts ? parts->toasts : nullptr);
    return [toasts](const QString& message, double seconds) {
        if (toasts)
            toasts->show(message, seconds);
        else
            qCInfo(lcApp).noquote() << message;
    };
}

// The export job's reach into the application: its log, toasts, pictures and logind.
ExportController::ExportJobServices exportJobServices(const std::optional<EditorWindowParts>& parts)
{
    ExportController::ExportJobServices services;
    // A closed window's export may outlive the application's log.
    const QPointer<AppLog> log(parts ? &parts->account.log : nullptr);
    services.appendLog = [log](const QString& line) {
        if (log)
            log->appendLog(line);
        else
            qCInfo(lcApp).noquote() << line;
    };
    services.showToast = windowToasts(parts);
    // One logind client for all windows, kept to the end of the process.
    static const auto* inhibitor =
        new std::shared_ptr<PowerInhibitor>(std::make_shared<LogindPowerInhibitor>());
    services.powerInhibitor = *inhibitor;
    services.backgroundPictures = applicationBackgroundPictures();
    services.annotations.textEnvironment.resolveFont = catalogTextFontResolver();
    services.htmlSnapshots = sharedHTMLSnapshotCache();
    return services;
}

// The lane recordings' reach into the application: the recording bar's format, the log, the
// permission probes and the permission guide.
LaneRecordingController::TimelineQuickRecordingHooks
quickRecordingHooks(const std::optional<EditorWindowParts>& parts)
{
    LaneRecordingController::TimelineQuickRecordingHooks hooks;
    hooks.camera = parts ? parts->camera : nullptr;
    const QPointer<AppLog> log(parts ? &parts->account.log : nullptr);
    const QPointer<AppPreferences> preferences(parts ? &parts->account.preferences : nullptr);
    PermissionGuide* guide = parts ? &parts->guide : nullptr;
    // A guide that is an object may go before the window's last quick recording asks for it.
    const QPointer<QObject> guideObject(dynamic_cast<QObject*>(guide));
    const bool guideTracked = guideObject != nullptr;
    hooks.appendLog = [log](const QString& line) {
        if (log)
            log->appendLog(line);
        else
            qCInfo(lcApp).noquote() << line;
    };
    hooks.requestPermission = [log](TimelineQuickRecordingKind device) {
        const bool camera = device == TimelineQuickRecordingKind::camera;
        const PermissionState state =
            camera ? linux_permissions::probeCamera() : linux_permissions::probeMicrophone();
        if (log)
            log->appendLog((camera ? QStringLiteral("Camera permission updated: ")
                                   : QStringLiteral("Microphone permission updated: ")) +
                           caseName(state));
        return state;
    };
    hooks.showPermissionSetupGuide = [guide, guideObject, guideTracked] {
        if (guide && (!guideTracked || guideObject))
            guide->showPermissionSetupGuide();
    };
    hooks.videoFormat = [preferences] {
        return preferences ? preferences->capturePreferences().videoFormat : VideoExportFormat::mp4;
    };
    return hooks;
}

} // namespace

EditorWindow::EditorWindow(const EditorSession& session, const EditorWindowParts* parts,
                           EditorWindowNotices& notices, const MenuCommands& c,
                           QSettings& editorSettings, SystemSleepMonitor& sleepMonitor,
                           QWidget* parent)
    : QMainWindow(parent), m_session(session),
      m_parts(parts ? std::optional(*parts) : std::nullopt),
      m_windowNumber(nextEditorWindowNumber()),
      m_editor(new FramboltEditorView(session, editorSettings, editorOptions(m_parts), this))
{
    // Named after the project file itself (a copied or renamed file keeps the title stored in
    // it); a new project, until its first save gives it a file, after what it was made from.
    const auto showTitle = [this](const std::optional<QUrl>& projectFile) {
        const QString name =
            projectFile ? QFileInfo(projectFile->toLocalFile()).fileName() : m_session.title;
        setWindowTitle(name.isEmpty() ? QStringLiteral("Frambolt") : name);
    };
    showTitle(session.projectFileURL);
    setMinimumSize(1024, 768);
    buildEditorMenuBar(*menuBar(), *this, m_parts ? &m_parts->settings : nullptr,
                       m_parts ? &m_parts->capture : nullptr, notices, c);

    m_editor->controllers().workspace().setEditorWindowNumber(m_windowNumber);
    if (m_parts) {
        // The quick-recording sources follow the application's device choices.
        connect(&m_parts->account.preferences, &AppPreferences::capturePreferencesChanged, m_editor,
                [this] {
                    m_editor->controllers().workspace().changeStoredSettings(
                        [](EditorSettings&) {});
                });
    }
    m_editor->observerHooks().updateEditorWindowProjectFileURL =
        [this, showTitle](std::optional<int>, std::optional<QUrl> url) {
            if (!url)
                return;
            showTitle(url);
            emit projectFileURLChanged(*url);
        };

    EditorPaneContext context{*m_editor, applicationBackgroundPictures(),
                              sharedHTMLSnapshotCache()};
    context.textFonts = {catalogTextFontResolver(),
                         &FramboltFontCatalog::orderedAnnotationFontFamilyOptions};
    m_workspace = new EditorWorkspace(context, standardEditorPanes());
    setCentralWidget(m_workspace);
    // The project-JSON window follows the editor's isCodeModeWindowPresented.
    new CodeModeWindow(*m_editor, m_editor->controllers().codeMode(),
                       m_editor->controllers().workspace(), this);
    setPalette(m_workspace->palette());
    resize(1360, 900 + menuBar()->sizeHint().height());

    connectTimelineCommands();
    connectEditorServices();
    connectMediaImports();
    observeNotices(notices, sleepMonitor);
}

void EditorWindow::connectTimelineCommands()
{
    m_editor->windowActionHooks().removeFocusedItem = [this] {
        m_editor->controllers().timeline().deletion().removeFocusedItem();
    };
    m_editor->controllers().timeline().deletion().setLayerDeletionHooks(
        {[this](const TimelineClip& clip, const ScreenLayerDeletionImpact& impact) {
             return confirmDeletingScreenLayer(this, clip, impact);
         },
         windowToasts(m_parts), [](const QString& line) { qCInfo(lcApp).noquote() << line; }});
    m_monitors = std::make_unique<EditorEventMonitors>(
        *m_editor, m_editor->controllers().workspace(), m_editor->controllers().keyboard(), this);
    m_editor->controllers().clipboard().setLayerClipboardToast(windowToasts(m_parts));
    m_editor->controllers().timeline().recordings().setTimelineRecordingToast(
        windowToasts(m_parts));
    auto recordingHooks = quickRecordingHooks(m_parts);
    // Captions of the clip come after its clean-up, from the cleaned sound.
    recordingHooks.queueForCaptionsAndCleanup = [this](const QUuid& id) {
        m_editor->controllers().captionGeneration().queueAutomaticCaptionsAndCleanup({id}, {id});
    };
    m_editor->controllers().recording().setTimelineQuickRecordingHooks(std::move(recordingHooks));
    // The capture sources quick recordings take are the application's preferences: the
    // editor's rules and panes follow them when they change.
    if (m_parts)
        connect(&m_parts->account.preferences, &AppPreferences::capturePreferencesChanged, m_editor,
                [editor = m_editor] { editor->announceStateChanged(); });
}

void EditorWindow::connectEditorServices()
{
    // The AI access port, filled once for every AI feature of the window.
    const AIAccess ai = m_parts ? m_parts->ai : AIAccess();
    const EditorAccountParts* account = m_parts ? &m_parts->account : nullptr;
    // After the editor, so that it goes after it.
    m_captionServices = new EditorCaptionServices(account, ai, this);
    m_captionServices->connect(*m_editor);
    // The cover's generation, styles, fonts and open panels.
    m_editor->controllers().publishCover().setServices(
        (new EditorPublishCoverServices(account, ai, this))->services());
    (new EditorCleanupServices(account, ai, this))->connect(*m_editor);
    (new EditorAssistantServices(account, ai, this))->connect(*m_editor);
    connectProjectMenuCommands();
    // The publish panel's clients and the share that follows every video export.
    (new EditorPublishServices(account, ai, windowToasts(m_parts), this))->connect(*m_editor);
    auto jobServices = exportJobServices(m_parts);
    jobServices.publishFollowUp = m_editor->controllers().publish().exportFollowUp();
    m_editor->controllers().exports().setExportJobServices(std::move(jobServices));
    logSaveFailures();
}

// A project that stops saving is in the log once, with the reason, until it saves again (the
// retries in between say nothing new).
void EditorWindow::logSaveFailures()
{
    if (!m_parts)
        return;
    const QPointer<AppLog> log(&m_parts->account.log);
    ProjectDocumentController& document = m_editor->document();
    const auto logFailure = [log, &document](const QString& reason) {
        if (!log)
            return;
        const std::optional<QUrl>& file = document.projectFileURL();
        log->appendEditorLog(
            QStringLiteral("Project not saved%1: %2")
                .arg(file ? QStringLiteral(" (%1)").arg(file->toLocalFile()) : QString(), reason));
    };
    connect(&document, &ProjectDocumentController::saveFailed, this, logFailure);
    if (!document.saveStatus().saved)
        logFailure(document.saveStatus().reason);
}

void EditorWindow::connectMediaImports()
{
    // The paste key falls back to media on the clipboard when it holds no layer.
    m_editor->windowActionHooks().pasteScreenMediaFromClipboard = [this] {
        const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
        return clipboard &&
               m_editor->controllers().imports().pasteScreenMediaFromClipboard(*clipboard);
    };
    // Media import: drops on the window, recordings appended, the import's log lines.
    setAcceptDrops(true);
    m_editor->windowActionHooks().appendCapturedSessionToTimeline =
        [this](const EditorSession& session) {
            const std::vector<QUuid> added =
                m_editor->controllers().imports().appendCapturedSessionToTimeline(session);
            m_editor->controllers().captionGeneration().queueAutomaticWorkOfAppendedRecording(
                session, added);
        };
    m_editor->controllers().imports().setMediaImportLog(
        [](const QString& line) { qCInfo(lcApp).noquote() << line; });
}

void EditorWindow::connectProjectMenuCommands()
{
    auto& hooks = m_editor->windowActionHooks();
    hooks.saveProjectToVersionHistoryFromMenu = [this] {
        m_editor->controllers().versions().saveProjectToVersionHistoryFromMenu();
    };
    hooks.duplicateProjectFromMenu = [this] {
        m_editor->controllers().versions().duplicateProjectFromMenu();
    };
    hooks.tearDown = [this] { m_editor->tearDownPlayers(); };
    auto& project = m_editor->controllers().versions().projectMenuHooks();
    project.chooseProjectSaveLocation = [this]() -> std::optional<QUrl> {
        QFileDialog dialog(this, QStringLiteral("Save Project"), QString(),
                           QStringLiteral("Frambolt project (*.zel)"));
        dialog.setObjectName(QStringLiteral("projectSavePanel"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("zel"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
            return std::nullopt;
        return dialog.selectedUrls().first();
    };
    project.openDuplicatedProject = [this](const EditorSession& session) {
        emit openEditorWindowRequested(session);
    };
    // Damaged restore points the listing sets aside are in the application's log, once each.
    if (m_parts) {
        const QPointer<AppLog> log(&m_parts->account.log);
        m_editor->controllers().versions().setVersionHistoryLog([log](const QString& line) {
            if (log)
                log->appendEditorLog(line);
        });
    }
    // After the command that set the message has returned.
    connect(m_editor, &FramboltEditorView::changed, this, [this](EditorChange change) {
        if (change.beyondTime())
            QMetaObject::invokeMethod(this, &EditorWindow::showEditorAlert, Qt::QueuedConnection);
    });
}

// The editor's one alert shows the editor's current message: one that arrives while it is open
// replaces its text, and dismissing it clears only the message it showed, so a message that
// came just before the click is shown next instead of being cleared unread.
void EditorWindow::showEditorAlert()
{
    const std::optional<QString>& message = m_editor->state().exportMessage;
    if (!message)
        return;
    const QString title = m_editor->state().exportMessageTitle.value_or(QStringLiteral("Editor"));
    if (m_alert) {
        if (m_alert->text() != *message)
            m_alert->setText(*message);
        m_alert->setWindowTitle(title);
        return;
    }
    m_alert = new QMessageBox(QMessageBox::NoIcon, title, *message, QMessageBox::NoButton, this);
    m_alert->setObjectName(QStringLiteral("editorAlert"));
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    connect(m_alert, &QMessageBox::finished, this, [this, shown = m_alert.data()] {
        const QString read = shown->text();
        m_alert = nullptr;
        if (m_editor->state().exportMessage == read)
            m_editor->controllers().exports().clearExportMessage();
        else
            showEditorAlert();
    });
    m_alert->open();
}

EditorWindow::~EditorWindow()
{
    // Closing a sound device can run a nested event loop. It must not deliver this window's
    // own pending deletion (a window closed and then deleted directly), nor reach panes whose
    // editor is gone: the panes go first, then the editor with its players.
    QCoreApplication::removePostedEvents(this, QEvent::DeferredDelete);
    m_monitors.reset();
    // The project-JSON window and its panel read the editor until they are gone.
    delete findChild<CodeModeWindow*>(QString(), Qt::FindDirectChildrenOnly);
    delete m_workspace;
    m_workspace = nullptr;
    delete m_editor;
    m_editor = nullptr;
}

std::optional<QUrl> EditorWindow::projectFileURL() const
{
    return m_editor->document().projectFileURL();
}

bool EditorWindow::isFocusedEditorWindow() const
{
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return false;
    const QWidget* focused = QApplication::activeWindow();
    return focused && focused->window() == this;
}

void EditorWindow::observeNotices(EditorWindowNotices& notices, SystemSleepMonitor& sleepMonitor)
{
    auto& hooks = m_editor->windowActionHooks();
    connect(&notices, &EditorWindowNotices::saveFocusedEditorToVersionHistory, this,
            [this, &hooks] {
                if (isFocusedEditorWindow())
                    run(hooks.saveProjectToVersionHistoryFromMenu);
            });
    connect(&notices, &EditorWindowNotices::duplicateFocusedEditorProject, this, [this, &hooks] {
        if (isFocusedEditorWindow())
            run(hooks.duplicateProjectFromMenu);
    });
    // Every editor hears sleep and wake; an export decides whether it is affected.
    connect(&sleepMonitor, &SystemSleepMonitor::willSleep, this,
            [&hooks] { run(hooks.handleExportWillSleep); });
    connect(&sleepMonitor, &SystemSleepMonitor::didWake, this,
            [&hooks] { run(hooks.handleExportDidWake); });
    connect(&notices, &EditorWindowNotices::showEditorCode, this, [this](int windowNumber) {
        if (windowNumber == m_windowNumber)
            m_editor->controllers().workspace().setCodeModeWindowPresented(true);
    });
    connect(&notices, &EditorWindowNotices::appendCaptureSessionToEditor, this,
            [this, &hooks](int windowNumber, const EditorSession& session) {
                if (windowNumber == m_windowNumber && hooks.appendCapturedSessionToTimeline)
                    hooks.appendCapturedSessionToTimeline(session);
            });
}

void EditorWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_hasAppeared)
        return;
    m_hasAppeared = true;
    FramboltEditorView::StartupOptions startup;
    if (m_parts)
        startup.modelRatioPreset = m_parts->account.preferences.capturePreferences().ratioPreset;
    // The key and click monitors (Escape, Space, Delete; sidebar focus) come with start-up.
    startup.hooks[9] = [this] { m_monitors->installKeyMonitor(); };
    startup.hooks[10] = [this] { m_monitors->installSidebarFocusClickMonitor(); };
    // The recording's automatic captions and clean-up, after the first save.
    startup.hooks[23] = [this] {
        m_editor->controllers().captionGeneration().queueAutomaticCaptionsAndCleanup(
            m_session.autoCaptionSourceClipIDs, m_session.autoCleanAudioSourceClipIDs);
    };
    m_editor->startEditorOnAppear(startup);
}

void EditorWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedMediaFiles::accepts(*event->mimeData()))
        event->acceptProposedAction();
}

void EditorWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (DroppedMediaFiles::accepts(*event->mimeData()))
        event->acceptProposedAction();
}

void EditorWindow::dropEvent(QDropEvent* event)
{
    if (m_editor->controllers().imports().handleEditorDrop(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    if (m_closed || !m_hasAppeared) {
        QMainWindow::closeEvent(event);
        return;
    }
    if (!settleUnsavedProject()) {
        event->ignore();
        return;
    }
    m_closed = true;
    m_editor->document().saveRetries().stop();
    // A running export goes on to its file; only its idle-sleep prevention ends here.
    m_editor->controllers().exports().handleEditorWindowDisappearForExport();
    m_monitors->removeKeyMonitor();
    m_monitors->removeSidebarFocusClickMonitor();
    run(m_editor->windowActionHooks().tearDown);
    QMainWindow::closeEvent(event);
}

bool EditorWindow::settleUnsavedProject()
{
    if (m_closed || !m_hasAppeared)
        return true;
    while (!m_editor->controllers().versions().saveOnClose()) {
        const QString reason = m_editor->document().saveStatus().reason;
        const UnsavedCloseDecision decision = m_unsavedCloseChooser
                                                  ? m_unsavedCloseChooser(reason)
                                                  : askWhatToDoWithUnsavedProject(reason);
        if (decision.kind == UnsavedCloseDecision::Kind::keepOpen)
            return false;
        if (decision.kind == UnsavedCloseDecision::Kind::closeWithoutSaving)
            return true;
        if (m_editor->controllers().versions().saveProjectElsewhere(decision.url))
            return true;
    }
    return true;
}

UnsavedCloseDecision EditorWindow::askWhatToDoWithUnsavedProject(const QString& reason)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Project not saved"),
                    QStringLiteral("The project could not be saved: %1").arg(reason),
                    QMessageBox::NoButton, this);
    QPushButton* saveAs = box.addButton(QStringLiteral("Save As…"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(QStringLiteral("Close Without Saving"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(saveAs);
    box.exec();
    if (box.clickedButton() == discard)
        return {UnsavedCloseDecision::Kind::closeWithoutSaving, {}};
    if (box.clickedButton() != saveAs)
        return {};
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save Project As"), QString(),
                                     QStringLiteral("Frambolt project (*.zel)"));
    if (path.isEmpty())
        return {};
    return {UnsavedCloseDecision::Kind::saveElsewhere, QUrl::fromLocalFile(path)};
}

} // namespace frambolt
