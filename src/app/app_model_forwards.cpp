// The model's forwards to its parts, kept for existing callers.
#include "app/app_model.h"

#include "app/model/account_texts.h"

namespace frambolt {

// --- log (AppLog) ----------------------------------------------------------------------------

const QStringList& AppModel::logs() const
{
    // No copy is made here, so a caller that needs a fixed snapshot of the lines must copy them.
    return m_log->lines();
}

// The capture, source and cursor code report through this method too, so its effect reaches well
// beyond this section.
void AppModel::appendLog(const QString& message)
{
    m_log->append(message);
}

// --- preferences (AppPreferences) ------------------------------------------------------------

const CapturePreferences& AppModel::capturePreferences() const
{
    // toggleSourceOn applies pointers to members to this reference to read the stored device ID of
    // an input.
    return m_preferences->capturePreferences();
}

const AIPreferences& AppModel::aiPreferences() const
{
    return m_preferences->aiPreferences();
}

// The key is handed on as given: it is not trimmed, checked or written to the log here.
void AppModel::setOpenAIAPIKey(const QString& key)
{
    m_preferences->setOpenAIAPIKey(key);
}

void AppModel::setCaptionDictionary(const QString& dictionary)
{
    m_preferences->setCaptionDictionary(dictionary);
}

void AppModel::setCaptionGenerationModel(CaptionGenerationModel model)
{
    m_preferences->setCaptionGenerationModel(model);
}

// There is no range check at this level; zero or a negative count is passed on unchanged.
void AppModel::setCaptionWordsPerSegment(int words)
{
    m_preferences->setCaptionWordsPerSegment(words);
}

void AppModel::setCleanvoiceNormalizeAudioLevels(bool on)
{
    m_preferences->setCleanvoiceNormalizeAudioLevels(on);
}

void AppModel::setCleanvoiceApplyStudioSound(bool on)
{
    m_preferences->setCleanvoiceApplyStudioSound(on);
}

void AppModel::setCleanvoiceRemoveBackgroundNoise(bool on)
{
    m_preferences->setCleanvoiceRemoveBackgroundNoise(on);
}

void AppModel::setCleanvoiceKeepMusic(bool on)
{
    m_preferences->setCleanvoiceKeepMusic(on);
}

void AppModel::setCleanvoiceRemoveLongSilences(bool on)
{
    m_preferences->setCleanvoiceRemoveLongSilences(on);
}

void AppModel::setCleanvoiceRemoveStutters(bool on)
{
    m_preferences->setCleanvoiceRemoveStutters(on);
}

void AppModel::setCleanvoiceRemoveFillerSounds(bool on)
{
    m_preferences->setCleanvoiceRemoveFillerSounds(on);
}

// Whether a write is needed is decided in the preferences part; this forward adds no condition of
// its own.
void AppModel::persistPreferencesIfNeeded()
{
    m_preferences->persistPreferencesIfNeeded();
}

void AppModel::loadPersistedPreferences()
{
    m_preferences->loadPersistedPreferences();
}

void AppModel::synchronizeCaptionGenerationPreferencesAcrossDomains()
{
    m_preferences->synchronizeCaptionGenerationPreferencesAcrossDomains();
}

// The optional separates "no value" from an empty string, so test for presence before using the
// text.
std::optional<QString> AppModel::legacySettingsString(const QString& key) const
{
    return m_preferences->legacySettingsString(key);
}

// An empty result is different from a stored 0; use value_or() only where the two may be treated
// alike.
std::optional<qint64> AppModel::persistedInteger(const QString& key) const
{
    return m_preferences->persistedInteger(key);
}

// Two questions are packed into this result. Writing `if (persistedBool(key))` tests whether a
// value exists, and is true even for a stored false; dereference it to get the setting itself.
std::optional<bool> AppModel::persistedBool(const QString& key) const
{
    return m_preferences->persistedBool(key);
}

bool AppModel::isRestoringPreferences() const
{
    return m_preferences->isRestoringPreferences();
}

QString AppModel::resolvedCaptionGenerationInstructions() const
{
    return m_preferences->resolvedCaptionGenerationInstructions();
}

// The result can be empty, and so can those of the other key and token getters below. Callers have
// to handle that case before they build a request.
std::optional<QString> AppModel::resolvedGeminiAPIKey() const
{
    return m_preferences->resolvedGeminiAPIKey();
}

std::optional<QString> AppModel::resolvedOpenAIAPIKey() const
{
    return m_preferences->resolvedOpenAIAPIKey();
}

std::optional<QString> AppModel::resolvedYouTubeAccessToken() const
{
    return m_preferences->resolvedYouTubeAccessToken();
}

std::optional<QString> AppModel::resolvedXAccessToken() const
{
    return m_preferences->resolvedXAccessToken();
}

// Returned by value, so a caller can keep one consistent set of options for a job while the
// settings go on changing.
CleanvoiceEditOptions AppModel::cleanvoiceOptions() const
{
    return m_preferences->cleanvoiceOptions();
}

// --- permissions (PermissionsFlow) -----------------------------------------------------------

const PermissionSnapshot& AppModel::permissions() const
{
    // Returns a reference rather than a copy; copy the snapshot to compare the state before and
    // after a refresh.
    return m_permissions->permissions();
}

// Hands over a complete snapshot, so fill in all of its fields, not just the one that changed.
void AppModel::setPermissions(const PermissionSnapshot& permissions)
{
    m_permissions->setPermissions(permissions);
}

bool AppModel::hasRequiredStartupPermissions() const
{
    return m_permissions->hasRequiredStartupPermissions();
}

bool AppModel::permissionRelaunchRecommended() const
{
    return m_permissions->permissionRelaunchRecommended();
}

bool AppModel::permissionsResetPendingRelaunch() const
{
    return m_permissions->permissionsResetPendingRelaunch();
}

void AppModel::resolveStartupPermissionsIfNeeded()
{
    m_permissions->resolveStartupPermissionsIfNeeded();
}

void AppModel::requestPermissions()
{
    m_permissions->requestPermissions();
}

void AppModel::refreshPermissionSnapshotRecoveringKnownGrants()
{
    m_permissions->refreshPermissionSnapshotRecoveringKnownGrants();
}

void AppModel::refreshPermissionSnapshot()
{
    m_permissions->refreshPermissionSnapshot();
}

void AppModel::requestPermission(PermissionSettingsDestination destination)
{
    m_permissions->requestPermission(destination);
}

void AppModel::resetPrivacyPermissions()
{
    m_permissions->resetPrivacyPermissions();
}

void AppModel::relaunchForPermissions()
{
    m_permissions->relaunchForPermissions();
}

// --- updates (AppUpdates) --------------------------------------------------------------------

const FramboltAppVersion& AppModel::currentAppVersion() const
{
    return m_updates->currentAppVersion();
}

// The optional may be empty, and a later setLatestPublishedRelease() can empty it again. Check it
// at each use instead of keeping a pointer to the release inside.
const std::optional<FramboltAppRelease>& AppModel::latestPublishedRelease() const
{
    return m_updates->latestPublishedRelease();
}

// Taken by value and moved on, so a caller with a temporary pays for no copy. Passing std::nullopt
// is allowed.
void AppModel::setLatestPublishedRelease(std::optional<FramboltAppRelease> release)
{
    m_updates->setLatestPublishedRelease(std::move(release));
}

const std::vector<FramboltAppRelease>& AppModel::recentAppReleases() const
{
    return m_updates->recentAppReleases();
}

// Takes over the caller's list; after passing it with std::move, don't read the original vector.
void AppModel::applyObservedAppReleases(std::vector<FramboltAppRelease> releases)
{
    m_updates->applyObservedAppReleases(std::move(releases));
}

const std::optional<QString>& AppModel::skippedUpdateIdentifier() const
{
    return m_updates->skippedUpdateIdentifier();
}

// Joins two parts: the account's sign-in status is read at the time of the call and passed to the
// updates part. A status that changes afterwards reaches it by this path only on another call.
void AppModel::refreshAppUpdateObservation()
{
    m_updates->refreshAppUpdateObservation(m_account->authStatus());
}

std::optional<FramboltAppRelease> AppModel::availableUpdateRelease() const
{
    return m_updates->availableUpdateRelease();
}

std::optional<FramboltAppRelease> AppModel::visibleOverlayUpdateRelease() const
{
    return m_updates->visibleOverlayUpdateRelease();
}

// The updates part returns the release it skipped, or nothing if there was none to skip, and only
// a real skip is logged. Version 1.4 with build 27 gives "Skipped update banner for v1.4 (27)".
void AppModel::skipVisibleUpdateRelease()
{
    if (const auto release = m_updates->skipVisibleUpdateRelease())
        appendLog(QStringLiteral("Skipped update banner for v%1 (%2)")
                      .arg(release->version)
                      .arg(release->buildNumber));
}

bool AppModel::confirmInstallUpdate(const FramboltAppRelease& release)
{
    return m_updates->confirmInstallUpdate(release);
}

// --- account and sign-in gate (AccountGate) --------------------------------------------------

const FramboltAuthStatus& AppModel::authStatus() const
{
    // The same status is what refreshAppUpdateObservation() hands to the updates part.
    return m_account->authStatus();
}

const std::optional<FramboltAuthenticatedUser>& AppModel::authenticatedUser() const
{
    return m_account->authenticatedUser();
}

const std::optional<FramboltUserProfile>& AppModel::userProfile() const
{
    return m_account->userProfile();
}

bool AppModel::hasAuthenticatedSession() const
{
    return m_account->hasAuthenticatedSession();
}

bool AppModel::hasStartedObservingAuthState() const
{
    return m_account->hasStartedObservingAuthState();
}

void AppModel::applyAuthState(const AuthStateUpdate& update)
{
    m_account->applyAuthState(update);
}

// A user without a profile is a valid input, so code that follows can't assume a profile exists
// just because a user does.
void AppModel::applyAuthenticatedResult(const FramboltAuthenticatedUser& user,
                                        const std::optional<FramboltUserProfile>& profile)
{
    m_account->applyAuthenticatedResult(user, profile);
}

void AppModel::applySignOut()
{
    m_account->applySignOut();
}

// The continuation is moved into the account part and may outlive the caller's scope, so it
// shouldn't capture locals by reference. Nothing here fixes whether it runs before this call
// returns, so don't rely on either order.
void AppModel::waitForInitialAuthStateResolution(std::function<void()> continuation)
{
    m_account->waitForInitialAuthStateResolution(std::move(continuation));
}

void AppModel::resolveInitialAuthStateIfNeeded()
{
    m_account->resolveInitialAuthStateIfNeeded();
}

bool AppModel::hasResolvedInitialAuthState() const
{
    return m_account->hasResolvedInitialAuthState();
}

// This is the account's plain summary, while accountAIUsageDisplay() builds its text from
// effectiveUsageSummary(). Don't assume that the two show the same figures.
const std::optional<FramboltAIUsageSummary>& AppModel::aiUsageSummary() const
{
    return m_account->aiUsageSummary();
}

// std::nullopt is accepted and passed on like a filled summary.
void AppModel::setAIUsageSummary(std::optional<FramboltAIUsageSummary> summary)
{
    m_account->setAIUsageSummary(std::move(summary));
}

void AppModel::refreshAIUsageObservation()
{
    m_account->refreshAIUsageObservation();
}

bool AppModel::isAITokenLimitReached() const
{
    return m_account->isAITokenLimitReached();
}

bool AppModel::hasAdminAccess() const
{
    return m_account->hasAdminAccess();
}

// Can be empty, so check it before appending a function path.
std::optional<QUrl> AppModel::resolvedFirebaseFunctionsBaseURL() const
{
    return m_account->resolvedFirebaseFunctionsBaseURL();
}

bool AppModel::canUseFramboltAIBackend() const
{
    return m_account->canUseFramboltAIBackend();
}

bool AppModel::isGoogleSignInAvailable() const
{
    return m_account->isGoogleSignInAvailable();
}

bool AppModel::isAuthenticationGatePresented() const
{
    return m_account->isAuthenticationGatePresented();
}

// Returns a reference to an optional that clearAuthenticationGateMessage() may change; copy the
// text if it must survive that call.
const std::optional<QString>& AppModel::authenticationGateMessage() const
{
    return m_account->authenticationGateMessage();
}

void AppModel::clearAuthenticationGateMessage()
{
    m_account->clearAuthenticationGateMessage();
}

void AppModel::setAuthenticationGatePresented(bool presented)
{
    m_account->setAuthenticationGatePresented(presented);
}

// The window's visible state is kept in the account part, although the lines it shows come from
// the log part. A change to one doesn't touch the other.
bool AppModel::isLogsWindowPresented() const
{
    return m_account->isLogsWindowPresented();
}

void AppModel::setLogsWindowPresented(bool presented)
{
    m_account->setLogsWindowPresented(presented);
}

// The intent is optional: std::nullopt asks for access without naming an action to resume. The
// answer is the return value, so callers need to look at it before going on.
bool AppModel::requestUsageAccess(const std::optional<PendingUsageIntent>& intent)
{
    return m_account->requestUsageAccess(intent);
}

const std::optional<PendingUsageIntent>& AppModel::pendingUsageIntent() const
{
    return m_account->pendingUsageIntent();
}

void AppModel::showPermissionSetupGuide()
{
    m_account->showPermissionSetupGuide();
}

void AppModel::presentAuthenticationGate(const std::optional<PendingUsageIntent>& intent)
{
    m_account->presentAuthenticationGate(intent);
}

void AppModel::dismissAuthenticationGate()
{
    m_account->dismissAuthenticationGate();
}

void AppModel::showLogsWindow()
{
    m_account->showLogsWindow();
}

// The model doesn't open the window itself; the caller supplies the way to do it as a callback.
void AppModel::showManageUsersWindow(const std::function<void()>& openWindow)
{
    m_account->showManageUsersWindow(openWindow);
}

// --- account texts (account_texts.h) ---------------------------------------------------------

QString AppModel::accountEmailDisplay() const
{
    // The `frambolt::` prefix is required here and in the methods below. Inside the class, the
    // bare name finds the member first, which takes no argument, and the call wouldn't compile.
    return frambolt::accountEmailDisplay(m_account->authenticatedUser());
}

QString AppModel::accountPlanDisplay() const
{
    // The text is built anew on each call from the current profile, which may be absent; nothing
    // is cached in the model.
    return frambolt::accountPlanDisplay(m_account->userProfile());
}

QString AppModel::accountAIUsageDisplay() const
{
    // Uses the effective summary, not the one returned by aiUsageSummary().
    return frambolt::accountAIUsageDisplay(m_account->effectiveUsageSummary());
}

QString AppModel::accountAIResetPlanDisplay() const
{
    return frambolt::accountAIResetPlanDisplay(m_account->userProfile());
}

QString AppModel::accountAINextResetDisplay() const
{
    return frambolt::accountAINextResetDisplay(m_account->userProfile());
}

QString AppModel::accountAITokenResetDescription() const
{
    return frambolt::accountAITokenResetDescription(m_account->userProfile());
}

// Depends on the date alone and reads no model state.
QString AppModel::aiResetDateText(const QDateTime& date)
{
    return frambolt::aiResetDateText(date);
}

// --- capture flow (CaptureFlow) --------------------------------------------------------------

const RecordingState& AppModel::recordingState() const
{
    // A live reference: flags read through it can change while a flow runs, so copy the ones
    // needed for a before-and-after comparison.
    return m_capture->recordingState();
}

// The member pointer picks the flag, so one setter serves them all. For example,
// setRecordingFlag(&RecordingState::isCapturing, true) marks a capture as begun.
void AppModel::setRecordingFlag(bool RecordingState::*flag, bool value)
{
    m_capture->setRecordingFlag(flag, value);
}

// The latest capture also serves as the last fallback for the start folder of the cursor image
// panel. std::nullopt removes it.
void AppModel::setLatestCaptureURL(std::optional<QUrl> url)
{
    m_capture->setLatestCaptureURL(std::move(url));
}

// The Escape event filter asks this before it swallows a key press, so a wrong true takes Escape
// away from the rest of the application.
bool AppModel::hasActiveEscapeCancellationAction() const
{
    return m_capture->hasActiveEscapeCancellationAction();
}

bool AppModel::shouldCancelPendingCapturePreparation() const
{
    return m_capture->shouldCancelPendingCapturePreparation();
}

// A counter that goes up by one with each cancelled preparation. Read it before an asynchronous
// step and again after it: 7 then 8 means that the preparation was cancelled in between and should
// not continue.
quint64 AppModel::pendingPreflightCancellationGeneration() const
{
    return m_capture->pendingPreflightCancellationGeneration();
}

// A call to `finished` only says that the switch is over. It comes as well when the kind was
// already set or when the wait timed out, so check recordingState() to learn whether a flow is
// running.
void AppModel::switchCaptureOutputDuringActiveFlow(CaptureOutputKind kind,
                                                   std::function<void()> finished)
{
    m_capture->switchCaptureOutputDuringActiveFlow(kind, std::move(finished));
}

// Has no effect unless a recording is running, so a late system notification does no harm.
void AppModel::handleExternalScreenRecordingStopInitiated()
{
    m_capture->handleExternalScreenRecordingStopInitiated();
}

void AppModel::handleExternalScreenRecordingStop()
{
    m_capture->handleExternalScreenRecordingStop();
}

// Reached from two sides, the event filter inside the application and the global hot key, so it
// has to cope with being called when nothing is left to cancel.
void AppModel::handleEscapeKeyPress()
{
    m_capture->handleEscapeKeyPress();
}

void AppModel::installEscapeKeyMonitor()
{
    m_capture->installEscapeKeyMonitor();
}

// Call this after changing one of the capturing, preparing or recording flags, so that the global
// hot key follows the new state.
void AppModel::updateEscapeCancellationHandling()
{
    m_capture->updateEscapeCancellationHandling();
}

// An empty result means that nothing was chosen. Don't pass it on to a select method, which would
// take it as a request to switch the source off.
std::optional<MediaSourceOption>
AppModel::presentSourcePicker(const QString& title, const QString& message,
                              const std::vector<MediaSourceOption>& options,
                              const std::optional<QString>& selectedID)
{
    return m_capture->presentSourcePicker(title, message, options, selectedID);
}

void AppModel::selectCameraSource(const std::optional<MediaSourceOption>& option)
{
    m_capture->selectCameraSource(option);
}

void AppModel::selectMicrophoneSource(const std::optional<MediaSourceOption>& option)
{
    m_capture->selectMicrophoneSource(option);
}

void AppModel::selectSystemAudioSource(const std::optional<MediaSourceOption>& option)
{
    m_capture->selectSystemAudioSource(option);
}

// The direction follows the stored flag: off happens at once, while on depends on the user's
// choice, so the source may still be off after the call.
void AppModel::toggleCameraSource()
{
    m_capture->toggleCameraSource();
}

void AppModel::toggleMicrophoneSource()
{
    m_capture->toggleMicrophoneSource();
}

void AppModel::toggleSystemAudioSource()
{
    m_capture->toggleSystemAudioSource();
}

void AppModel::chooseRecordingCursorCustomImage()
{
    m_capture->chooseRecordingCursorCustomImage();
}

// Const and without a dialog, so the texts, filters and start folder can be inspected without user
// interaction.
OpenPanelRequest AppModel::recordingCursorCustomImagePanelRequest() const
{
    return m_capture->recordingCursorCustomImagePanelRequest();
}

// Enters after the panel step, so a URL obtained in some other way can go through the same import
// and error report.
void AppModel::applyChosenRecordingCursorCustomImage(const QUrl& url)
{
    m_capture->applyChosenRecordingCursorCustomImage(url);
}

void AppModel::clearRecordingCursorCustomImage()
{
    m_capture->clearRecordingCursorCustomImage();
}

// Imports the file only; it doesn't select the image. applyChosenRecordingCursorCustomImage() does
// both.
std::expected<QUrl, CustomCursorAssetImportError>
AppModel::importCursorAssetIntoSharedLibrary(const QUrl& url) const
{
    return m_capture->importCursorAssetIntoSharedLibrary(url);
}

// An empty result is not a size of zero; treat it as "size unknown" when comparing with a limit.
std::optional<std::int64_t> AppModel::cursorAssetFileSizeInBytes(const QUrl& url) const
{
    return m_capture->cursorAssetFileSizeInBytes(url);
}

std::optional<QMimeType> AppModel::cursorAssetContentType(const QUrl& url) const
{
    return m_capture->cursorAssetContentType(url);
}

// The auxiliary list may be empty and the sidecar std::nullopt; the primary URL is the one
// artifact this signature requires.
DesktopCapturePersistenceResult AppModel::persistCaptureArtifactsToDesktop(
    const QUrl& primaryURL, const std::vector<QUrl>& auxiliaryArtifactURLs,
    const std::optional<QUrl>& mouseTraceSidecarURL,
    const std::vector<RecordingOptimizationTarget>& optimizationTargets)
{
    return m_capture->persistCaptureArtifactsToDesktop(primaryURL, auxiliaryArtifactURLs,
                                                       mouseTraceSidecarURL, optimizationTargets);
}

void AppModel::scheduleBackgroundRecordingOptimizations(
    const std::vector<RecordingOptimizationTarget>& targets)
{
    m_capture->scheduleBackgroundRecordingOptimizations(targets);
}

// Returns an action to be run later. Its arguments are taken by value and moved along, so they
// don't tie the action to variables of the caller.
std::function<void()>
AppModel::saveCaptureToDesktopAction(QUrl primaryURL, std::vector<QUrl> auxiliaryArtifactURLs,
                                     std::optional<QUrl> mouseTraceSidecarURL,
                                     std::vector<RecordingOptimizationTarget> optimizationTargets)
{
    return m_capture->saveCaptureToDesktopAction(
        std::move(primaryURL), std::move(auxiliaryArtifactURLs), std::move(mouseTraceSidecarURL),
        std::move(optimizationTargets));
}

// With removeOriginalAfterImport set, don't count on the sidecar still being at its old path
// afterwards.
void AppModel::importMouseTraceSidecar(const QUrl& sidecar, const QUrl& video,
                                       bool removeOriginalAfterImport)
{
    m_capture->importMouseTraceSidecar(sidecar, video, removeOriginalAfterImport);
}

void AppModel::openCapturesFolder()
{
    m_capture->openCapturesFolder();
}

} // namespace frambolt
