/*
 * Turns a stored list of cover attachments into the forms that are shown, counted and numbered,
 * and works out the list that follows an edit. Almost everything rests on
 * normalizedCoverAttachments: the available list filters its result, the selected visible list
 * drops the style from that, and the limit and the reference numbers are read from the last one.
 * The editing functions change a copy of the list they are given and normalise it at the end, so
 * the order and the limit are restored in one place. Nothing is kept between calls, and whether a
 * file exists is asked of the predicate passed in.
 */
#include "editor/model/publish/cover/cover_attachment_rules.h"

#include "project/file_system.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace frambolt {

namespace {

using Kind = CoverAttachmentKind;
// The order here is the order of the tiles from mainCoverIngredientSlots. A further main kind
// would also have to be added to isMainCoverIngredient, automaticCoverIngredientPrefix and the
// kind loop in normalizedCoverAttachments, as each of them names the kinds itself.
constexpr Kind kMainCoverKinds[] = {Kind::videoFrame, Kind::backgroundFrame, Kind::cameraFrame};

CoverAttachment standardizedAttachment(CoverAttachment attachment)
{
    attachment.url = FileSystem::standardizedFileURL(attachment.url);
    return attachment;
}

// Fully decoded, so that a path written with %20 and one written with a plain space compare equal.
QString coverIdentityPath(const QUrl& url)
{
    return FileSystem::standardizedFileURL(url).path(QUrl::FullyDecoded);
}

// The pointer leads into `list`, so it holds only while that list lives and is not changed; null
// when the kind is absent.
const CoverAttachment* firstOfKind(const CoverAttachments& list, Kind kind)
{
    const auto it = std::ranges::find(list, kind, &CoverAttachment::kind);
    return it == list.end() ? nullptr : &*it;
}

} // namespace

bool coverFileExists(const QUrl& url)
{
    // A URL of another scheme is turned down before the disk is asked, and isFile() turns down a
    // directory.
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
}

bool isMainCoverIngredient(Kind kind)
{
    return kind == Kind::videoFrame || kind == Kind::backgroundFrame || kind == Kind::cameraFrame;
}

QString coverAttachmentKindTitle(Kind kind)
{
    switch (kind) {
    case Kind::videoFrame: return QStringLiteral("Window Frame");
    case Kind::backgroundFrame: return QStringLiteral("Background");
    case Kind::cameraFrame: return QStringLiteral("Camera Frame");
    case Kind::coverStyle: return QStringLiteral("Cover Style");
    case Kind::referenceImage: return QStringLiteral("Reference");
    }
    return {};
}

QString automaticCoverIngredientPrefix(Kind kind)
{
    switch (kind) {
    case Kind::videoFrame: return QStringLiteral("frambolt-publish-cover-video");
    case Kind::backgroundFrame: return QStringLiteral("frambolt-publish-cover-background");
    case Kind::cameraFrame: return QStringLiteral("frambolt-publish-cover-camera");
    default: return {};
    }
}

QString placeholderCoverIngredientPrefix(Kind kind)
{
    // For a main kind this extends the automatic prefix, as in
    // "frambolt-publish-cover-video-placeholder". isAutomaticCoverIngredient relies on that to
    // count placeholders as automatic, so the suffix must stay behind the prefix.
    return isMainCoverIngredient(kind)
               ? automaticCoverIngredientPrefix(kind) + QStringLiteral("-placeholder")
               : QStringLiteral("frambolt-publish-placeholder");
}

bool isAutomaticCoverIngredient(const CoverAttachment& attachment)
{
    // The other kinds have an empty prefix, which any file name starts with; without this check a
    // user's reference image would pass as automatic.
    if (!isMainCoverIngredient(attachment.kind))
        return false;
    return QFileInfo(attachment.url.path())
        .fileName()
        .startsWith(automaticCoverIngredientPrefix(attachment.kind));
}

CoverAttachments normalizedCoverAttachments(const CoverAttachments& list,
                                            const CoverFileExists& exists)
{
    QSet<QString> seen;
    CoverAttachments unique;
    for (const CoverAttachment& given : list) {
        // Standardised before its id is taken, so that two spellings of one path are seen as a
        // repeat. The first occurrence stays, which keeps the reference images in the order they
        // were given.
        CoverAttachment attachment = standardizedAttachment(given);
        if (seen.contains(attachment.id()))
            continue;
        seen.insert(attachment.id());
        unique.push_back(std::move(attachment));
    }
    CoverAttachments result;
    int existingMain = 0;
    for (Kind kind :
         {Kind::videoFrame, Kind::backgroundFrame, Kind::cameraFrame, Kind::coverStyle}) {
        // A main entry whose file is missing keeps its position in the list but uses up none of
        // the limit. The style is never counted.
        if (const CoverAttachment* first = firstOfKind(unique, kind)) {
            result.push_back(*first);
            if (isMainCoverIngredient(kind) && exists(first->url))
                ++existingMain;
        }
    }
    // With the window frame and the background on disk, room is 5 - 2 = 3, so a fourth reference
    // image is dropped. At most three main files can count, which leaves at least 2 under the
    // present limit; the lower bound of 0 matters only if the limit falls below three.
    int room = std::max(0, kCoverAttachmentLimit - existingMain);
    for (const CoverAttachment& attachment : unique) {
        if (attachment.kind != Kind::referenceImage || room == 0)
            continue;
        result.push_back(attachment);
        --room;
    }
    return result;
}

CoverAttachments availableCoverAttachments(const CoverAttachments& list,
                                           const CoverFileExists& exists)
{
    CoverAttachments result;
    // Files are checked after normalising, so a first window frame that is missing is left out
    // here and a later entry of the same kind does not step in for it.
    for (const CoverAttachment& attachment : normalizedCoverAttachments(list, exists)) {
        if (exists(attachment.url))
            result.push_back(attachment);
    }
    return result;
}

CoverAttachments selectedVisibleCoverAttachments(const CoverAttachments& list,
                                                 const CoverFileExists& exists)
{
    CoverAttachments result = availableCoverAttachments(list, exists);
    std::erase_if(result, [](const CoverAttachment& a) { return a.kind == Kind::coverStyle; });
    return result;
}

CoverAttachments
mainCoverIngredientSlots(const CoverAttachments& list, const CoverFileExists& exists,
                         const std::function<CoverAttachment(CoverAttachmentKind)>& placeholder)
{
    const CoverAttachments normalized = normalizedCoverAttachments(list, exists);
    CoverAttachments slotList;
    for (Kind kind : kMainCoverKinds) {
        const CoverAttachment* first = firstOfKind(normalized, kind);
        // The placeholder is asked for only when the list has no entry of the kind; an entry whose
        // file is missing still fills its own slot.
        slotList.push_back(first ? *first : placeholder(kind));
    }
    return slotList;
}

CoverAttachments
visibleCoverAttachmentSlots(const CoverAttachments& list, const CoverFileExists& exists,
                            const std::function<CoverAttachment(CoverAttachmentKind)>& placeholder)
{
    CoverAttachments slotList = mainCoverIngredientSlots(list, exists, placeholder);
    for (const CoverAttachment& attachment : normalizedCoverAttachments(list, exists)) {
        if (attachment.kind == Kind::referenceImage)
            slotList.push_back(attachment);
    }
    return slotList;
}

std::optional<int> coverReferenceIndex(const CoverAttachment& attachment,
                                       const CoverAttachments& list, const CoverFileExists& exists)
{
    if (attachment.kind != Kind::referenceImage)
        return std::nullopt;
    const QString id = attachment.id();
    int number = 0;
    // Counts over existing files only: if the first of three reference images is missing, the
    // second one becomes number 1. coverPromptReferenceRoleLines counts in the same way, so both
    // agree when it is given the available list.
    for (const CoverAttachment& visible : selectedVisibleCoverAttachments(list, exists)) {
        if (visible.kind != Kind::referenceImage)
            continue;
        ++number;
        if (visible.id() == id)
            return number;
    }
    return std::nullopt;
}

QString coverAttachmentTitle(const CoverAttachment& attachment, const CoverAttachments& list,
                             const CoverFileExists& exists)
{
    const QString title = coverAttachmentKindTitle(attachment.kind);
    // A reference image without a number, for instance because its file is missing, is titled
    // plain "Reference".
    if (auto index = coverReferenceIndex(attachment, list, exists))
        return title + QLatin1Char(' ') + QString::number(*index);
    return title;
}

std::optional<QString> coverAttachmentLimitMessage(const CoverAttachments& list,
                                                   const CoverFileExists& exists)
{
    if (int(selectedVisibleCoverAttachments(list, exists).size()) < kCoverAttachmentLimit)
        return std::nullopt;
    return QStringLiteral("You can attach up to %1 cover reference images.")
        .arg(kCoverAttachmentLimit);
}

CoverAttachmentChange addingCoverReferenceImages(const CoverAttachments& list,
                                                 const std::vector<QUrl>& chosen,
                                                 const CoverFileExists& exists)
{
    CoverAttachmentChange change;
    // Set before any early return, so the caller gets a normalised list even when nothing is
    // added.
    change.list = normalizedCoverAttachments(list, exists);
    if (auto full = coverAttachmentLimitMessage(list, exists)) {
        change.status = full;
        change.statusIsError = true;
        return change;
    }
    // At least 1 here, because the limit message above has already dealt with a full list.
    const int room =
        kCoverAttachmentLimit - int(selectedVisibleCoverAttachments(list, exists).size());
    QSet<QString> attached;
    // Taken from the available list, not the selected visible one, so a picture already used as
    // the cover style is also left out.
    for (const CoverAttachment& attachment : availableCoverAttachments(list, exists))
        attached.insert(coverIdentityPath(attachment.url));
    CoverAttachments added;
    for (const QUrl& url : chosen) {
        if (int(added.size()) == room)
            break;
        const QUrl file = FileSystem::standardizedFileURL(url);
        if (attached.contains(coverIdentityPath(file)))
            continue;
        added.push_back({Kind::referenceImage, file});
    }
    // Reached when the chosen files were all attached already: no status is set and this does not
    // count as an error.
    if (added.empty())
        return change;
    CoverAttachments next = list;
    next.insert(next.end(), added.begin(), added.end());
    change.list = normalizedCoverAttachments(next, exists);
    change.added = int(added.size());
    change.status = QStringLiteral("Added %1 cover reference image%2.")
                        .arg(change.added)
                        .arg(change.added == 1 ? QString() : QStringLiteral("s"));
    return change;
}

CoverAttachments removingCoverAttachment(const CoverAttachments& list,
                                         const CoverAttachment& attachment,
                                         const CoverAttachment& placeholder,
                                         const CoverFileExists& exists)
{
    CoverAttachments next = list;
    if (attachment.kind == Kind::coverStyle)
        return normalizedCoverAttachments(next, exists);
    if (attachment.kind == Kind::referenceImage) {
        const QString id = attachment.id();
        std::erase_if(next, [&](const CoverAttachment& a) { return a.id() == id; });
    } else {
        // The placeholder takes the position of the first entry of the kind, because normalising
        // keeps the first; appended at the end, it would lose to the entry it is meant to replace.
        auto it = std::ranges::find(next, attachment.kind, &CoverAttachment::kind);
        if (it != next.end())
            *it = placeholder;
        else
            next.push_back(placeholder);
    }
    return normalizedCoverAttachments(next, exists);
}

std::optional<CoverAttachmentChange> replacingCoverAttachment(const CoverAttachments& list,
                                                              const CoverAttachment& attachment,
                                                              const QUrl& url,
                                                              const CoverFileExists& exists)
{
    if (attachment.kind == Kind::coverStyle)
        return std::nullopt;
    const QUrl file = FileSystem::standardizedFileURL(url);
    // The title names the slot as it was before the change.
    const QString title = coverAttachmentTitle(attachment, list, exists);
    CoverAttachments next = list;
    if (attachment.kind == Kind::referenceImage) {
        const QString id = attachment.id();
        auto it =
            std::ranges::find_if(next, [&](const CoverAttachment& a) { return a.id() == id; });
        // Replaced in place so that the image keeps its position among the references; one that is
        // no longer in the list is appended instead.
        if (it != next.end())
            *it = {Kind::referenceImage, file};
        else
            next.push_back({Kind::referenceImage, file});
    } else {
        // Every entry of the kind goes first, otherwise an older one further up would win over the
        // new file when the list is normalised.
        std::erase_if(next, [&](const CoverAttachment& a) { return a.kind == attachment.kind; });
        next.push_back({attachment.kind, file});
    }
    CoverAttachmentChange change;
    change.list = normalizedCoverAttachments(next, exists);
    change.status = QStringLiteral("Selected %1 from Media.").arg(title);
    return change;
}

} // namespace frambolt
