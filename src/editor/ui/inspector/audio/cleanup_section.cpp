/*
 * Shows the audio clean-up controls for one clip and keeps them in step with the editor state.
 * User actions go to the cleanup controller: a checkbox rewrites its options and the button
 * enqueues a run for the clip. The changing parts of the display come back through refresh(),
 * which runs at construction, after an option changes and on followed editor changes. The clip is
 * held by id and looked up on the timeline when needed, so the lookup can come back empty and
 * callers test for that.
 */
#include "editor/ui/inspector/audio/cleanup_section.h"
#include "editor/editor_change_follow.h"

#include "editor/model/audio/cleanup_presentation.h"
#include "editor/model/timeline/linked_audio_preference.h"
#include "editor/editor_read_port.h"
#include "editor/ui/editor_palette.h"
#include "editor/ui/inspector/audio/audio_pane_parts.h"
#include "editor/ui/inspector/audio/caption_settings_card.h"
#include "editor/audio/audio_cleanup_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

namespace frambolt {

namespace {

// The position is the option's index in cleanupOptionField(), in m_options and in the object
// names, so the order must match the switch there. Index 3, for example, is "Keep music" and
// o.keepMusic.
const std::array<QString, 7> kCleanupOptionTitles = {
    QStringLiteral("Normalize audio levels"),  QStringLiteral("Apply studio sound"),
    QStringLiteral("Remove background noise"), QStringLiteral("Keep music"),
    QStringLiteral("Remove long silences"),    QStringLiteral("Remove stutters"),
    QStringLiteral("Remove filler sounds")};
constexpr int kCleanupKeepMusic = 3;

// Returns a reference so that one mapping serves both reading and writing. Index 6 and anything
// out of range end at removeFillerSounds.
bool& cleanupOptionField(CleanvoiceEditOptions& o, int index)
{
    switch (index) {
    case 0: return o.normalizeAudioLevels;
    case 1: return o.applyStudioSound;
    case 2: return o.removeBackgroundNoise;
    case 3: return o.keepMusic;
    case 4: return o.removeLongSilences;
    case 5: return o.removeStutters;
    default: return o.removeFillerSounds;
    }
}

QColor cleanupStatusTint(CleanvoiceStatusKind kind)
{
    switch (kind) {
    case CleanvoiceStatusKind::cleaning: return editor_palette::indigo(1);
    case CleanvoiceStatusKind::unavailable: return QColor(255, 149, 0);
    case CleanvoiceStatusKind::cleaned: return QColor(52, 199, 89);
    case CleanvoiceStatusKind::notCleaned: return editor_palette::white(0.72);
    }
    // Reached only by a value outside the enumerators above; without it the function could end
    // with no return value.
    return editor_palette::white(0.72);
}

// Multiplies the colour's own alpha by the requested one, so a translucent tint stays
// proportionally fainter. Alpha 0.5 asked for at 0.16 gives 0.08.
QString cleanupRgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF() * alpha);
}

} // namespace

CleanupStatusCard::CleanupStatusCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cleanupStatusCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(audio_pane::label(QStringLiteral("Status"), 11.5, QFont::Medium,
                                     editor_palette::white(0.82), this));
    row->addStretch(1);
    m_badge = audio_pane::label({}, 11, QFont::DemiBold, editor_palette::white(0.72), this);
    m_badge->setObjectName(QStringLiteral("cleanupStatusBadge"));
    row->addWidget(m_badge);
    layout->addLayout(row);
    m_detail = audio_pane::label({}, 11, QFont::Normal, editor_palette::white(0.58), this);
    m_detail->setWordWrap(true);
    layout->addWidget(m_detail);
}

// Derives text, fill and border from one colour, at 1, 0.16 and 0.24 of its alpha.
void CleanupStatusCard::showStatus(const QString& title, const QString& detail, const QColor& color)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_badge->setText(QStringLiteral("● ") + title);
    m_badge->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 9px; padding: 3px 8px; }")
            .arg(cleanupRgba(color, 1), cleanupRgba(color, 0.16), cleanupRgba(color, 0.24)));
    m_detail->setText(detail);
}

// Skips the two characters of the "● " prefix set in showStatus(), so the prefix and this offset
// must change together. Before the first showStatus() the badge is empty and so is the result.
QString CleanupStatusCard::title() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_badge->text().mid(2);
}

QString CleanupStatusCard::detail() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_detail->text();
}

void CleanupStatusCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(editor_palette::white(0.08), 1));
    painter.setBrush(editor_palette::black(0.18));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

CleanupSection::CleanupSection(const EditorReadPort& reads, AudioCleanupController& cleanup,
                               const QUuid& clipID, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_cleanup(cleanup), m_clipID(clipID)
{
    setObjectName(QStringLiteral("cleanupSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(audio_pane::label(QStringLiteral("Cleanvoice"), 11.5, QFont::Medium,
                                        editor_palette::white(0.82), this));
    auto* about =
        audio_pane::label(QStringLiteral("Run AI cleanup on this clip\u2019s audio and swap "
                                         "the cleaned result into the timeline."),
                          11, QFont::Normal, editor_palette::white(0.58), this);
    about->setWordWrap(true);
    header->addWidget(about);
    layout->addLayout(header);
    m_estimate = new CleanupEstimateCard(this);
    layout->addWidget(m_estimate);
    m_status = new CleanupStatusCard(this);
    layout->addWidget(m_status);

    auto* options = new QVBoxLayout;
    options->setSpacing(10);
    for (int i = 0; i < int(m_options.size()); ++i) {
        auto* box = new QCheckBox(kCleanupOptionTitles[std::size_t(i)], this);
        box->setObjectName(QStringLiteral("cleanupOption%1").arg(i));
        QPalette p = box->palette();
        p.setColor(QPalette::WindowText, editor_palette::white(0.82));
        box->setPalette(p);
        m_options[std::size_t(i)] = box;
        // The index is captured by value so that each box reports its own. refresh() blocks this
        // signal when it sets the boxes itself.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { optionToggled(i, on); });
        if (i == kCleanupKeepMusic) {
            m_keepMusicRow = new QWidget(this);
            auto* row = new QHBoxLayout(m_keepMusicRow);
            row->setContentsMargins(24, 0, 0, 0);
            row->setSpacing(0);
            // The box was created under the section. Moving it into the row lets the row's opacity
            // effect dim it and the left margin of 24 indent it.
            box->setParent(m_keepMusicRow);
            row->addWidget(box);
            row->addStretch(1);
            // The row owns the effect. refresh() fetches it with a static_cast, so it must stay a
            // QGraphicsOpacityEffect.
            m_keepMusicRow->setGraphicsEffect(new QGraphicsOpacityEffect(m_keepMusicRow));
            options->addWidget(m_keepMusicRow);
        } else {
            options->addWidget(box);
        }
    }
    layout->addLayout(options);

    m_button = audio_pane::actionButton(QStringLiteral("Clean audio"), this);
    m_button->setObjectName(QStringLiteral("cleanAudioButton"));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(m_button);
    actions->addStretch(1);
    layout->addLayout(actions);
    // Looks the clip up at the click, so the run gets its current state and a clip that has gone
    // enqueues nothing.
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (const auto c = clip())
            m_cleanup.enqueueAudioCleanup(*c);
    });
    m_backendNote = audio_pane::label({}, 11, QFont::Normal, editor_palette::white(0.62), this);
    m_backendNote->setObjectName(QStringLiteral("cleanupBackendNote"));
    m_backendNote->setWordWrap(true);
    layout->addWidget(m_backendNote);
    m_statusLine = audio_pane::label({}, 11, QFont::Normal, editor_palette::white(0.62), this);
    m_statusLine->setObjectName(QStringLiteral("cleanupStatusLine"));
    m_statusLine->setWordWrap(true);
    layout->addWidget(m_statusLine);
    // Following and the first refresh come last because refresh() dereferences the widgets built
    // above.
    followEditorChanges(m_reads, EditorChange::everythingButTime(), this, &CleanupSection::refresh);
    refresh();
}

std::optional<TimelineClip> CleanupSection::clip() const
{
    return timelineClipForAIProcessing(m_reads.state().editorTimeline, m_clipID);
}

// Copies all options, changes one and writes the whole set back, leaving the others as they were.
// The refresh() afterwards matters for index 2, which enables or disables "Keep music".
void CleanupSection::optionToggled(int index, bool on)
{
    CleanvoiceEditOptions options = m_cleanup.cleanvoiceOptions();
    cleanupOptionField(options, index) = on;
    m_cleanup.setCleanvoiceOptions(options);
    refresh();
}

// The label can keep an old text while hidden, so its hidden state decides. isHidden() looks at
// the label's own flag and therefore also works before the section is shown.
QString CleanupSection::statusLineText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_statusLine->isHidden() ? QString() : m_statusLine->text();
}

QString CleanupSection::backendNoteText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_backendNote->isHidden() ? QString() : m_backendNote->text();
}

// Rebuilds the display from the task state and the controller. With the clip gone, the estimate
// keeps its last figures and canClean is false, while the options, the button and the notes still
// update.
void CleanupSection::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    AudioCleanupController& cleanup = m_cleanup;
    const AudioCleanupTaskState& tasks = m_reads.state().cleanupTasks;
    const std::optional<TimelineClip> c = clip();
    const bool canClean = c && cleanup.canCleanAudio(*c);
    if (c)
        m_estimate->setSpend(cleanup.cleanvoiceEstimatedTokenSpend(*c),
                             cleanup.cleanvoiceEstimatedDuration(*c));
    const CleanvoiceStatusDescriptor status =
        cleanvoiceStatusDescriptor(tasks, m_clipID, canClean, c && cleanup.playsCleanedAudio(*c));
    m_status->showStatus(status.title, status.detail, cleanupStatusTint(status.kind));

    CleanvoiceEditOptions options = cleanup.cleanvoiceOptions();
    for (int i = 0; i < int(m_options.size()); ++i) {
        // Without the blocker setChecked() would emit toggled on a change, and optionToggled()
        // would write the options back and call refresh() again from inside this loop.
        const QSignalBlocker block(m_options[std::size_t(i)]);
        m_options[std::size_t(i)]->setChecked(cleanupOptionField(options, i));
    }
    // Keeping music depends on noise removal. The box is disabled and dimmed but keeps its
    // checkmark, so the choice is still there when noise removal is turned on again.
    m_options[kCleanupKeepMusic]->setEnabled(options.removeBackgroundNoise);
    static_cast<QGraphicsOpacityEffect*>(m_keepMusicRow->graphicsEffect())
        ->setOpacity(options.removeBackgroundNoise ? 1.0 : 0.48);

    const bool canUse = cleanup.canUseFramboltAIBackend();
    m_button->setText(cleanupButtonTitle(tasks, m_clipID));
    m_button->setEnabled(isCleanupButtonEnabled(tasks, m_clipID, canClean, canUse));
    const auto reason = cleanup.backendUnavailableReason();
    // With no reason the text is cleared and the note hidden, so it takes up no room in the
    // layout.
    m_backendNote->setText(reason.value_or(QString()));
    m_backendNote->setVisible(reason.has_value());

    const auto line = cleanupStatusLine(tasks, m_clipID);
    m_statusLine->setVisible(line.has_value());
    if (line) {
        // The colour is set along with the text, since the same label shows errors in red and
        // other lines in dim white.
        m_statusLine->setText(line->text);
        audio_pane::setLabelColor(*m_statusLine, line->kind == CleanupStatusLineKind::error
                                                     ? QColor::fromRgbF(1, 0.23f, 0.19f, 0.86f)
                                                     : editor_palette::white(0.62));
    }
}

} // namespace frambolt
