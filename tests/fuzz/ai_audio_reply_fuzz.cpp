// Replies of the transcription and clean-up functions. The first byte picks the decoder (bit
// 3), the HTTP status (bits 0-2) and the word limit (bits 4-6); the rest is the body, and
// for transcriptions the caption dictionary is fixed so that corrections run as well. The
// checks are what the callers rely on.

#include "fuzz_check.h"

#include "cloud/ai/audio_cleanup_client.h"
#include "cloud/ai/transcription_client.h"

namespace {

constexpr int statuses[] = {200, 200, 201, 400, 404, 422, 500, 502};
const QString extensions[] = {"wav", "m4a", "mp3", "ogg", "aac"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    if (size == 0)
        return 0;
    HttpResponse response;
    response.status = statuses[data[0] & 7];
    response.body = fuzz::bytesOf(data + 1, size - 1);
    const HttpResult result = response;
    if (data[0] & 8) {
        const auto audio = AudioCleanup::decodeReply(result, 410);
        fuzz::check(!audio || (response.isSuccess() && !audio->audioData.isEmpty()),
                    "cleaned audio comes only from a success with bytes");
        fuzz::check(audio || !audio.error().message.isEmpty(), "a failure says why");
        if (audio) {
            const QString extension =
                AudioCleanup::resolvedFileExtension(audio->mimeType, audio->audioData);
            fuzz::check(std::find(std::begin(extensions), std::end(extensions), extension) !=
                            std::end(extensions),
                        "the extension is one of the known five");
        }
        return 0;
    }
    const int limit = ((data[0] >> 4) & 7) - 1; // -1 to 6
    const auto transcript = CaptionTranscription::decodeReply(
        result, QStringLiteral("PostgreSQL, Kubernetes; Open AI\nGPT-4"), limit, 180);
    fuzz::check(transcript || !transcript.error().message.isEmpty(), "a failure says why");
    if (!transcript)
        return 0;
    fuzz::check(response.isSuccess() && !transcript->segments.empty(),
                "a transcript comes only from a success, with segments");
    for (const GeminiCaptionSegment& segment : transcript->segments) {
        fuzz::check(segment.words && !segment.words->empty(), "every segment has its words");
        fuzz::check(segment.words->size() <= std::size_t(std::max(limit, 1)),
                    "no segment holds more words than the limit");
        for (const CaptionWordTiming& word : *segment.words)
            fuzz::check(word.endSeconds.has_value(), "every word has an end");
    }
    return 0;
}
