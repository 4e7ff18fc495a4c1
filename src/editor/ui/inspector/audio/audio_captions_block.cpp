/*
 * Builds the captions controls for one clip and derives all they show from the editor state. The
 * buttons only hand the clip and its owner segment to the caption controller; what comes of it
 * returns as a change notice, and refresh then works out the texts, the button states and the
 * status line afresh. Only the clip's id is kept, and generating, removing and refreshing each
 * look up the owner again, so an edit of the timeline cannot leave a stale segment behind.
 */
#include "editor/ui/inspector/audio/audio_captions_block.h"
#include "editor/editor_change_follow.h"

#include "editor/ui/inspector/audio/wrapping_row_layout.h"

#include "editor/model/timeline/linked_audio_preference.h"
#include "editor/model/captions/caption_backend_availability.h"
#include "editor/captions/caption_layers.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/editor_read_port.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/audio/audio_pane_parts.h"
#include "editor/ui/inspector/audio/caption_settings_card.h"
#include "editor/ui/inspector/registry/inspector_pane_choice.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"
#include "editor/captions/caption_generation_controller.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace frambolt {

namespace {

// The reason passed on when generate finds no clip or no owner. A value outside the three kinds
// gives an empty text.
QString captionsMissingOwnerMessage(AudioLevelClipKind kind)
{
    switch (kind) {
    case AudioLevelClipKind::screen:
        return QStringLiteral("Frambolt could not find the matching layer segment for this clip.");
    case AudioLevelClipKind::camera:
        return QStringLiteral(
            "Frambolt could not find the matching layer segment for this camera clip.");
    case AudioLevelClipKind::standaloneAudio:
        return QStringLiteral(
            "Frambolt could not find a single matching layer segment for this audio clip.");
    }
    return {};
}

// Ends the count sentence in refresh, as in "3 caption segments generated for this camera layer."
QString captionsHeaderContext(AudioLevelClipKind kind)
{
    switch (kind) {
    case AudioLevelClipKind::screen: return QStringLiteral("this layer");
    case AudioLevelClipKind::camera: return QStringLiteral("this camera layer");
    case AudioLevelClipKind::standaloneAudio: return QStringLiteral("this audio clip");
    }
    return {};
}

} // namespace

AudioCaptionsBlock::AudioCaptionsBlock(const EditorReadPort& reads,
                                       CaptionGenerationController& captionGeneration,
                                       AudioLevelClipKind kind, const QUuid& clipID,
                                       QWidget* parent)
    : QWidget(parent), m_reads(reads), m_captionGeneration(captionGeneration), m_kind(kind),
      m_clipID(clipID)
{
    setObjectName(QStringLiteral("audioCaptionsBlock"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(audio_pane::label(QStringLiteral("Captions"), 11.5, QFont::Medium,
                                        editor_palette::white(0.82), this));
    m_detail = audio_pane::label({}, 11, QFont::Normal, editor_palette::white(0.58), this);
    m_detail->setObjectName(QStringLiteral("captionsDetail"));
    m_detail->setWordWrap(true);
    header->addWidget(m_detail);
    layout->addLayout(header);

    // The closures fetch the hooks at each call instead of copying them, so a hook installed after
    // construction is still used. They hold the controller by reference, so it must outlive the
    // card.
    CaptionSettingsBinding binding;
    binding.dictionary = [&captionGeneration] {
        const auto& h = captionGeneration.hooks();
        return h.captionDictionary ? h.captionDictionary() : QString();
    };
    binding.setDictionary = [&captionGeneration](const QString& text) {
        const auto& h = captionGeneration.hooks();
        // Without this hook the edited text is dropped silently, and the getter above reads back
        // empty.
        if (h.setCaptionDictionary)
            h.setCaptionDictionary(text);
    };
    binding.wordsPerSegment = [&captionGeneration] {
        const auto& h = captionGeneration.hooks();
        // Five words per segment is the fallback while no hook supplies a number.
        return h.captionWordsPerSegment ? h.captionWordsPerSegment() : 5;
    };
    binding.setWordsPerSegment = [&captionGeneration](int words) {
        // Unlike the dictionary, this goes through a method of the controller and not straight to
        // a hook.
        captionGeneration.setCaptionWordsPerSegment(words);
    };
    m_card = new CaptionSettingsCard(std::move(binding), this);
    layout->addWidget(m_card);

    // The two buttons pass the width of the inspector's slot at the window's first size:
    // they wrap there instead of widening (and clipping) the whole pane.
    auto* buttonRow = new QWidget(this);
    auto* buttons = new WrappingRowLayout(8, buttonRow);
    m_generate = audio_pane::actionButton(QStringLiteral("Generate Captions"), buttonRow);
    m_generate->setObjectName(QStringLiteral("generateCaptionsButton"));
    m_remove = audio_pane::secondaryButton(QStringLiteral("Remove Captions"), buttonRow);
    m_remove->setObjectName(QStringLiteral("removeCaptionsButton"));
    buttons->addWidget(m_generate);
    buttons->addWidget(m_remove);
    layout->addWidget(buttonRow);
    connect(m_generate, &QPushButton::clicked, this, &AudioCaptionsBlock::generate);
    connect(m_remove, &QPushButton::clicked, this, &AudioCaptionsBlock::remove);
    m_backendNote = audio_pane::label({}, 11, QFont::Normal, editor_palette::white(0.62), this);
    m_backendNote->setObjectName(QStringLiteral("captionsBackendNote"));
    m_backendNote->setWordWrap(true);
    layout->addWidget(m_backendNote);
    m_status = audio_pane::label({}, 11, QFont::Normal, editor_palette::white(0.62), this);
    m_status->setObjectName(QStringLiteral("captionsStatusLine"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    followEditorChanges(m_reads, EditorChange::everythingButTime(), this,
                        &AudioCaptionsBlock::refresh);
    // Must come last: refresh writes to the labels, buttons and card created above without testing
    // them for null.
    refresh();
}

// Finds the segment that the clip's captions belong to. Empty means that the clip is gone or that
// no segment matches, and callers must then neither generate nor remove by segment.
std::optional<QUuid> AudioCaptionsBlock::owner() const
{
    const TimelineProject& timeline = m_reads.state().editorTimeline;
    const auto clip = timelineClipForAIProcessing(timeline, m_clipID);
    if (!clip)
        return std::nullopt;
    switch (m_kind) {
    case AudioLevelClipKind::screen: return clip->id;
    case AudioLevelClipKind::camera: {
        // The lookup returns a pointer, null without a match, so the id is copied out while the
        // local list is still alive.
        const std::vector<TimelineClip> segments = screenSegments(timeline);
        const TimelineClip* segment = screenSegment(*clip, segments);
        return segment ? std::optional(segment->id) : std::nullopt;
    }
    case AudioLevelClipKind::standaloneAudio: {
        const auto segment = captionOwnerScreenClip(m_reads.timelineContext(), *clip);
        return segment ? std::optional(segment->id) : std::nullopt;
    }
    }
    return std::nullopt;
}

// For standalone audio the owner is ignored and the captions under every owner count. If such a
// clip has 4 captions and is then moved so that it has no single owner, the count stays 4: Remove
// remains on offer while Generate is disabled. The other kinds count nothing without an owner.
int AudioCaptionsBlock::captionCount(const std::optional<QUuid>& owner) const
{
    const TimelineEditingContext& context = m_reads.timelineContext();
    if (m_kind == AudioLevelClipKind::standaloneAudio)
        return int(captionAnnotationsForAnyOwner(context, m_clipID).size());
    if (!owner)
        return 0;
    return int(captionAnnotations(context, m_clipID, *owner).size());
}

void AudioCaptionsBlock::generate()
{
    // Looked up at the click, since the clip or its segment may have gone since the last refresh.
    // A miss is reported through the controller instead of being ignored.
    const auto clip = timelineClipForAIProcessing(m_reads.state().editorTimeline, m_clipID);
    const auto segment = owner();
    if (!clip || !segment) {
        m_captionGeneration.refuseCaptionGeneration(captionsMissingOwnerMessage(m_kind));
        return;
    }
    m_captionGeneration.enqueueCaptionGeneration(*clip, *segment);
}

void AudioCaptionsBlock::remove()
{
    CaptionGenerationController& captions = m_captionGeneration;
    // Needs no owner, in line with captionCount: whatever was counted can be removed, even when
    // the clip no longer fits a single segment.
    if (m_kind == AudioLevelClipKind::standaloneAudio) {
        captions.removeCaptionsFromAllOwners(m_clipID);
        return;
    }
    const auto segment = owner();
    // Nothing to report here, because refresh hides the button when these kinds have no owner.
    if (!segment)
        return;
    captions.removeCaptions(m_clipID, *segment);
}

QString AudioCaptionsBlock::detailText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_detail->text();
}

QString AudioCaptionsBlock::statusLineText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // isHidden asks about the label's own setting, so the text can be read before the pane is on
    // screen; isVisible would be false then.
    return m_status->isHidden() ? QString() : m_status->text();
}

QString AudioCaptionsBlock::backendNoteText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_backendNote->isHidden() ? QString() : m_backendNote->text();
}

void AudioCaptionsBlock::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const CaptionTaskState& tasks = m_reads.state().captionTasks;
    const CaptionGenerationHooks& hooks = m_captionGeneration.hooks();
    // Found once and passed on, so the count and the button states below rest on the same segment.
    const std::optional<QUuid> segment = owner();
    const int count = captionCount(segment);
    const QString model = hooks.captionGenerationModelName
                              ? hooks.captionGenerationModelName()
                              : QString::fromLatin1(kFramboltAIModelName);
    // The missing owner is tested first, so this hint wins even when captions exist. Otherwise a
    // count of 1 reads "1 caption segment" and 2 reads "2 caption segments".
    if (m_kind == AudioLevelClipKind::standaloneAudio && !segment)
        m_detail->setText(QStringLiteral("Captions are available when the audio clip fits within a "
                                         "single layer segment."));
    else if (count > 0)
        m_detail->setText(QStringLiteral("%1 caption segment%2 generated for %3.")
                              .arg(count)
                              .arg(count == 1 ? QString() : QStringLiteral("s"))
                              .arg(captionsHeaderContext(m_kind)));
    else
        m_detail->setText(QStringLiteral("Generate timed subtitle captions with %1.").arg(model));

    // The estimate needs the clip itself; once it is gone the card keeps the last figures. The
    // length is held to at least 0.05, so a source of length 0 does not reach the card as zero.
    if (const auto clip = timelineClipForAIProcessing(m_reads.state().editorTimeline, m_clipID)) {
        CaptionGenerationController& captions = m_captionGeneration;
        m_card->setSpend(captions.captionGenerationEstimatedTokenSpend(*clip),
                         std::max(captions.captionAudioDescriptor(*clip).sourceDuration, 0.05));
    }
    m_card->refresh();

    // Both tests are needed: a run for another clip also sets the flag, but must not mark this
    // block as busy.
    const bool generatingThis =
        tasks.isGeneratingCaptions && tasks.captionGenerationTargetClipID == m_clipID;
    // Matched by clip alone, so a waiting request counts whichever owner segment it was made for.
    const bool queued = std::ranges::any_of(
        tasks.pendingManualCaptionGenerationRequests,
        [this](const QueuedCaptionGenerationRequest& r) { return r.sourceClipID == m_clipID; });
    const bool canUse = hooks.ai.canUseBackend();
    const bool overLimit = hooks.ai.tokenLimitReached();
    m_generate->setText(standaloneAudioCaptionButtonTitle(tasks, m_clipID, count > 0));
    // A run for another clip does not disable the button, so this clip can join the queue
    // meanwhile. Its own running or waiting request does, which prevents a second one from here.
    m_generate->setEnabled(!generatingThis && !queued && segment && canUse && !overLimit);
    const auto reason = captionBackendUnavailableReason(hooks);
    m_backendNote->setText(reason.value_or(QString()));
    m_backendNote->setVisible(reason.has_value());
    const bool showRemove =
        count > 0 && (m_kind == AudioLevelClipKind::standaloneAudio || segment.has_value());
    m_remove->setVisible(showRemove);
    // Stricter than Generate: a caption run for any clip blocks removal.
    m_remove->setEnabled(!tasks.isGeneratingCaptions);

    // The first match wins: this clip's run, its place in the queue, an error, then the general
    // message. An error counts only while no target clip is set; otherwise the general message
    // gets its turn.
    std::optional<QString> line;
    bool isError = false;
    if (generatingThis)
        line = QStringLiteral("Generating captions...");
    else if (queued)
        line = QStringLiteral("Queued caption generation...");
    else if (tasks.captionGenerationErrorMessage && !tasks.captionGenerationTargetClipID) {
        line = tasks.captionGenerationErrorMessage;
        isError = true;
    } else if (tasks.captionGenerationMessage)
        line = tasks.captionGenerationMessage;
    m_status->setVisible(line.has_value());
    m_status->setText(line.value_or(QString()));
    // Set on every refresh, or the red of an earlier error would stay on the next ordinary
    // message.
    audio_pane::setLabelColor(*m_status, isError ? QColor::fromRgbF(1, 0.23f, 0.19f, 0.86f)
                                                 : editor_palette::white(0.62));
}

} // namespace frambolt
