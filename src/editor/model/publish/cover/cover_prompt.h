#pragma once

// The cover prompt: the text sent for a cover image, composed from the title, the cover hook,
// one role line per reference picture and the user's own directions; how a composed prompt is
// recognised and its directions read back; and how the stored hook and prompt follow the title
// and the pictures without overwriting what the user wrote.
//
// Thread contract: pure functions; any thread.

#include "editor/model/publish/cover/cover_attachment_rules.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace frambolt {

// What a composed prompt is made of.
struct CoverPromptContext {
    QString title;              // the YouTube title as typed
    QString coverText;          // the cover hook as stored
    QString titleStem;          // the project's normalised title stem
    CoverAttachments available; // normalised, files present
};

// The cover text suggested for a title: the title (else "<stem>.zel"), white space
// collapsed, at most five words, quotation marks trimmed from the ends.
QString suggestedCoverText(const QString& title, const QString& titleStem);
// The stored hook trimmed, else the suggestion for the title.
QString resolvedCoverText(const CoverPromptContext& context);

// One line per available attachment, explaining its role.
QStringList coverPromptReferenceRoleLines(const CoverAttachments& available);

// The prompt composed by the panel, with `extraDirections` (trimmed) as the user's
// directions, or the default directions when they are absent or blank.
QString suggestedActualCoverPrompt(const CoverPromptContext& context,
                                   const std::optional<QString>& extraDirections);

// Has the opening line, "Video title:" and "Thumbnail hook text:".
bool looksLikeActualCoverPrompt(const QString& prompt);
// Still carries a summary block of an older prompt format ("Timeline duration:", …).
bool containsLegacyCoverSummary(const QString& prompt);
// The text between the directions label and the finish paragraph, trimmed; none when either
// is missing, out of order, or nothing is between them.
std::optional<QString> extraDirectionsOfActualCoverPrompt(const QString& prompt);

// The hook and prompt as the panel keeps them; the two "last suggested" values are not saved.
struct CoverPromptFields {
    QString coverText;
    QString lastSuggestedCoverHook;
    QString coverPrompt;
    QString lastSuggestedCoverPrompt;

    bool operator==(const CoverPromptFields&) const = default;
};

// The hook follows the title while it is blank or still the last suggestion.
void syncCoverHookWithTitle(CoverPromptFields& fields, const QString& title,
                            const QString& titleStem);

enum class CoverPromptSyncReason {
    titleOrHook, // the title or hook changed, the pane opened, a generation starts
    attachments, // the cover pictures or the style changed
};
// Rebuilds the stored prompt where the user has not made it their own: an edited composed
// prompt keeps its directions (and survives a title change unless it carries a legacy
// summary); free text becomes the directions on a title or hook change and is left as typed
// on a change of the pictures. `context.coverText` is read from `fields`.
void syncActualCoverPrompt(CoverPromptFields& fields, CoverPromptContext context,
                           CoverPromptSyncReason reason);

// The prompt a generation sends: the stored one when it is a composed prompt, else one
// composed around it (its text as the directions), or the default one when it is blank.
QString composedCoverPrompt(const QString& storedPrompt, const CoverPromptContext& context);

} // namespace frambolt
