/*
 * Turns a raw publish package into a clean one or rejects it. Plain fields are trimmed first, then
 * keywords and chapters are filtered and ordered, and last the formatter builds the long texts
 * from those results. That order matters, because the description may fall back on the cleaned
 * keywords and chapters.
 */
#include "cloud/ai/publish_package.h"

#include "cloud/ai/publish_metadata_formatter.h"

#include <QCollator>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace frambolt {

std::optional<GeminiPublishPackage> normalizedPublishPackage(const GeminiPublishPackage& package)
{
    GeminiPublishPackage out;
    out.youtubeTitle = package.youtubeTitle.trimmed();
    const QString description = package.youtubeDescription.trimmed();
    const QString xPost = package.xPostText.trimmed();

    QSet<QString> seen;
    for (const QString& keyword : package.keywords) {
        const QString trimmed = keyword.trimmed();
        // The comparison is case-sensitive and the first occurrence keeps its place: "Qt", "qt", "
        // Qt" become "Qt", "qt".
        if (trimmed.isEmpty() || seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        out.keywords.push_back(trimmed);
    }

    for (const GeminiPublishChapter& chapter : package.chapters) {
        const QString title = chapter.title.trimmed();
        if (title.isEmpty())
            continue;
        // NaN has to go before the sort, since it compares false with everything and would break
        // the ordering std::stable_sort requires.
        const double start =
            std::isnan(chapter.startSeconds) || chapter.startSeconds < 0 ? 0 : chapter.startSeconds;
        out.chapters.push_back({start, title});
    }
    // Starts within 0.0001 s tie and fall to the titles; a strict order first keeps the sort
    // well defined, then neighbours that tie are put in title order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(out.chapters.begin(), out.chapters.end(),
                     [](const GeminiPublishChapter& a, const GeminiPublishChapter& b) {
                         return a.startSeconds < b.startSeconds;
                     });
    // Repeats until a pass swaps nothing, because one swap can create a new pair out of order.
    // Starts of 10 "Setup" and 10.00005 "Intro" end with "Intro" first. It terminates, as each
    // swap removes one title inversion.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (std::size_t i = 0; i + 1 < out.chapters.size(); ++i) {
            GeminiPublishChapter& a = out.chapters[i];
            GeminiPublishChapter& b = out.chapters[i + 1];
            if (std::abs(b.startSeconds - a.startSeconds) <= 0.0001 &&
                collator.compare(b.title, a.title) < 0) {
                std::swap(a, b);
                swapped = true;
            }
        }
    }

    out.coverText =
        PublishMetadataFormatter::normalizedCoverText(package.coverText, out.youtubeTitle);
    // Checked before formatting, since the formatter would give even a blank description its five
    // headed sections. An empty X post does not reject the package.
    if (out.youtubeTitle.isEmpty() || description.isEmpty())
        return std::nullopt;
    out.youtubeDescription = PublishMetadataFormatter::normalizedYouTubeDescription(
        description, out.chapters, out.keywords);
    out.xPostText = PublishMetadataFormatter::normalizedXPostText(xPost);
    return out;
}

} // namespace frambolt
