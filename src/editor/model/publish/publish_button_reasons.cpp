/*
 * Works out why a publish button is held, as a sentence or nullopt. Each of the three checks tests
 * the busy flag first, so a running post hides what the form still lacks and no file is looked up
 * meanwhile.
 */
#include "editor/model/publish/publish_button_reasons.h"

#include <QFileInfo>

namespace frambolt::publish_button_reasons {

namespace {

const QString kBusy = QStringLiteral("Wait until the post that is running has finished.");

// Asks the disk on each call, so an export deleted after it was attached counts as no video, as do
// a remote URL and a folder.
bool hasVideo(const ProjectPublishForm& form)
{
    const auto& url = form.attachedVideoURL;
    return url && url->isLocalFile() && QFileInfo(url->toLocalFile()).isFile();
}

} // namespace

std::optional<QString> share(const ProjectPublishForm& form, bool busy)
{
    if (busy)
        return kBusy;
    if (!hasVideo(form))
        return QStringLiteral("Export a video first, or choose one manually.");
    return std::nullopt;
}

std::optional<QString> youTube(const ProjectPublishForm& form, bool busy)
{
    if (busy)
        return kBusy;
    QStringList missing;
    if (!hasVideo(form))
        missing << QStringLiteral("an exported video");
    if (form.title.trimmed().isEmpty())
        missing << QStringLiteral("a title");
    if (form.description.trimmed().isEmpty())
        missing << QStringLiteral("a description");
    if (missing.isEmpty())
        return std::nullopt;
    // The last item is split off for the "and": with all three missing the list reads "an exported
    // video, a title and a description", while a lone item stands by itself.
    const QString last = missing.takeLast();
    const QString listed =
        missing.isEmpty() ? last
                          : missing.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("Posting to YouTube needs %1.").arg(listed);
}

std::optional<QString> x(const ProjectPublishForm& form, bool busy)
{
    if (busy)
        return kBusy;
    if (form.xPostText.trimmed().isEmpty())
        return QStringLiteral("Write the post's text first.");
    return std::nullopt;
}

} // namespace frambolt::publish_button_reasons
