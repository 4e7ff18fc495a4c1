/*
 * Turns project state into the text and picture that describe it to a model. The two summaries are
 * plain text built from their arguments, with time stamps from the panel rules. The picture path
 * scales and encodes through jpegDataURL, then measures the result with dataURLPayloadBytes and
 * drops it when it is too large.
 */
#include "editor/model/publish/publish_generation_context.h"

#include "core/jpeg_data_url.h"
#include "editor/model/publish/publish_panel_rules.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace frambolt {

QString projectPublishContextSummary(const PublishContextInput& input)
{
    const QStringList lines{
        QStringLiteral("Project title: ") + input.titleStem + QStringLiteral(".zel"),
        QStringLiteral("Project file: ") + (input.projectFileURL
                                                ? input.projectFileURL->toLocalFile()
                                                : QStringLiteral("Unsaved autosave project")),
        QStringLiteral("Source media: ") + QFileInfo(input.sourceURL.path()).fileName() +
            (input.mediaType == EditorMediaType::video ? QStringLiteral(" (video)")
                                                       : QStringLiteral(" (image)")),
        QStringLiteral("Timeline duration: ") +
            projectPublishFormattedTimestamp(input.timelineDuration),
        QStringLiteral("Attached export: ") +
            (input.attachedVideoURL ? QFileInfo(input.attachedVideoURL->path()).fileName()
                                    : QStringLiteral("none")),
    };
    return lines.join(QStringLiteral("\n\n"));
}

QString projectPublishCaptionsSummary(const std::vector<EditorAnnotation>& annotations,
                                      int maxEntries)
{
    // Pointers avoid copying the annotations; they stay valid because the caller's vector is not
    // changed during the call.
    std::vector<const EditorAnnotation*> captions;
    for (const EditorAnnotation& annotation : annotations)
        if (annotation.isCaption())
            captions.push_back(&annotation);
    std::stable_sort(captions.begin(), captions.end(), [](const auto* a, const auto* b) {
        return a->startTime.value_or(0) < b->startTime.value_or(0);
    });
    // The cut comes before the text check below, so with a limit of 2 and a blank first caption
    // one line results, not two. A negative limit acts as 0 and leads to the fallback sentence.
    if (int(captions.size()) > std::max(maxEntries, 0))
        captions.resize(std::size_t(std::max(maxEntries, 0)));
    QStringList lines;
    for (const EditorAnnotation* caption : captions) {
        const auto* text = caption->geometry.asText();
        if (!text)
            continue;
        const QString value = text->value.trimmed();
        if (value.isEmpty())
            continue;
        lines << projectPublishFormattedTimestamp(caption->startTime.value_or(0)) +
                     QLatin1Char(' ') + value;
    }
    if (lines.isEmpty())
        return QString::fromLatin1(kNoCaptionTextSummary);
    return lines.join(QLatin1Char('\n'));
}

// Relies on base64 turning three bytes into four characters, the last group filled up with "=". A
// URL without a comma, or with nothing after it, counts as 0 bytes.
std::int64_t dataURLPayloadBytes(const QString& dataURL)
{
    const qsizetype comma = dataURL.indexOf(QLatin1Char(','));
    const qsizetype length = dataURL.size() - comma - 1;
    if (comma < 0 || length <= 0)
        return 0;
    qsizetype padding = 0;
    if (dataURL.endsWith(QLatin1String("==")))
        padding = 2;
    else if (dataURL.endsWith(QLatin1Char('=')))
        padding = 1;
    // A payload of "QUI=" has length 4 and padding 1, so 4 / 4 * 3 - 1 gives 2 bytes.
    return std::int64_t(length) / 4 * 3 - padding;
}

std::optional<QString> projectPublishPreviewImageDataURL(const QImage& frame)
{
    return publishJPEGDataURL(frame, kPublishPreviewLongEdge);
}

std::optional<QString> publishJPEGDataURL(const QImage& image, double maxLongEdge)
{
    std::optional<QString> url = jpegDataURL(image, maxLongEdge);
    // The limit applies to the decoded JPEG, not to the URL text, which is about a third longer.
    // Exactly 5,000,000 bytes still pass.
    if (!url || dataURLPayloadBytes(*url) > kMaxPublishPreviewJPEGBytes)
        return std::nullopt;
    return url;
}

} // namespace frambolt
