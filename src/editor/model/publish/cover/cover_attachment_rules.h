#pragma once

// The cover ingredients' list rules: the three main ingredient slots (window frame,
// background, camera frame), the one cover style entry and the user's reference images, kept
// in that order, without repeats (kind and standardized path) and within the limit of five
// pictures; the titles the tiles, the sheet and the prompt show; adding, removing and
// replacing entries. Which files exist is asked of a predicate, so every rule is pure.
//
// Thread contract: pure functions; any thread.

#include "project/project_publish_state.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

using CoverAttachment = ZelProjectPublishCoverAttachment;
using CoverAttachmentKind = ZelProjectPublishCoverAttachment::Kind;
using CoverAttachments = std::vector<ZelProjectPublishCoverAttachment>;
// Whether a file exists at the URL's path.
using CoverFileExists = std::function<bool(const QUrl& url)>;

// The limit of pictures shown and sent: existing main ingredients plus reference images.
inline constexpr int kCoverAttachmentLimit = 5;

// A file exists at the URL's local path (the default predicate).
bool coverFileExists(const QUrl& url);

bool isMainCoverIngredient(CoverAttachmentKind kind);
// "Window Frame", "Background", "Camera Frame", "Cover Style" or "Reference".
QString coverAttachmentKindTitle(CoverAttachmentKind kind);
// The automatic file prefix of a main kind ("frambolt-publish-cover-video", …-background,
// …-camera); empty for the others.
QString automaticCoverIngredientPrefix(CoverAttachmentKind kind);
// The prefix of the file a placeholder names and that is never written.
QString placeholderCoverIngredientPrefix(CoverAttachmentKind kind);

// A main ingredient whose file name starts with its kind's automatic prefix (placeholders
// included): made by the system, so a refresh may render it again.
bool isAutomaticCoverIngredient(const CoverAttachment& attachment);

// URLs standardized, repeats (same id) dropped, the first of each main kind and of the style
// kept in the order window, background, camera, style, then the reference images, at most
// 5 minus the number of kept main ingredients whose files exist.
CoverAttachments normalizedCoverAttachments(const CoverAttachments& list,
                                            const CoverFileExists& exists);

// Derived lists of a stored list (normalised first).
CoverAttachments availableCoverAttachments(const CoverAttachments& list,
                                           const CoverFileExists& exists);
// The available list without the style: what is counted against the limit.
CoverAttachments selectedVisibleCoverAttachments(const CoverAttachments& list,
                                                 const CoverFileExists& exists);
// Always three: the first of each main kind, else `placeholder(kind)`.
CoverAttachments
mainCoverIngredientSlots(const CoverAttachments& list, const CoverFileExists& exists,
                         const std::function<CoverAttachment(CoverAttachmentKind)>& placeholder);
// The three slots followed by every reference image of the normalised list.
CoverAttachments
visibleCoverAttachmentSlots(const CoverAttachments& list, const CoverFileExists& exists,
                            const std::function<CoverAttachment(CoverAttachmentKind)>& placeholder);

// The 1-based number of a reference image among the reference images of the selected
// visible list; none for other kinds or when it is not there.
std::optional<int> coverReferenceIndex(const CoverAttachment& attachment,
                                       const CoverAttachments& list, const CoverFileExists& exists);
// The kind's title; "Reference N" for a numbered reference image.
QString coverAttachmentTitle(const CoverAttachment& attachment, const CoverAttachments& list,
                             const CoverFileExists& exists);

struct CoverAttachmentChange {
    CoverAttachments list; // normalised
    int added = 0;
    std::optional<QString> status; // the status line to show, when any
    bool statusIsError = false;
};

// "You can attach up to 5 cover reference images." when no more fit, else empty.
std::optional<QString> coverAttachmentLimitMessage(const CoverAttachments& list,
                                                   const CoverFileExists& exists);
// The chosen files as reference images: those already attached under any kind left out, at
// most as many as still fit; "Added N cover reference image(s)." when any were added.
CoverAttachmentChange addingCoverReferenceImages(const CoverAttachments& list,
                                                 const std::vector<QUrl>& chosen,
                                                 const CoverFileExists& exists);
// A reference image leaves; a main ingredient becomes `placeholder`; the style stays.
CoverAttachments removingCoverAttachment(const CoverAttachments& list,
                                         const CoverAttachment& attachment,
                                         const CoverAttachment& placeholder,
                                         const CoverFileExists& exists);
// The attachment takes the new file ("Selected <title> from Media."); none for the style.
std::optional<CoverAttachmentChange> replacingCoverAttachment(const CoverAttachments& list,
                                                              const CoverAttachment& attachment,
                                                              const QUrl& url,
                                                              const CoverFileExists& exists);

} // namespace frambolt
