/*
 * Cleans one clip's audio in a chain of asynchronous steps started by cleanAudio: authorize the
 * caller, read and encode the file on a worker, call the backend function, then decode and write
 * the reply on a worker. The functions in AudioCleanup are the stateless pieces of that chain,
 * from timeout and request body to decoded audio and output path. One timeout value serves both
 * the call and the text shown when it expires. A failed step hands a failure to the callback and
 * ends the chain, so a file is written after a reply with decodable audio and not before.
 */
#include "cloud/ai/audio_cleanup_client.h"

#include "cloud/cloud_log.h"
#include "core/atomic_file.h"
#include "core/main_thread_check.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double cleanupWholeCallSeconds = 1200;

} // namespace

const AIErrorTable& cleanvoiceServiceErrors()
{
    using Error = AIServiceError;
    // Built on first use and then shared. The language makes this initialisation thread-safe,
    // which decodeReply needs because it runs on a worker thread.
    static const AIErrorTable table{
        QStringLiteral("CleanvoiceServiceError"),
        {{Error::editFailed, QStringLiteral("Frambolt AI could not process this audio clip.")},
         {Error::authenticationRequired,
          QStringLiteral("Sign in to Frambolt to clean audio with Frambolt AI.")},
         {Error::invalidResponse,
          QStringLiteral("Frambolt AI returned an invalid audio cleanup response.")},
         {Error::missingAudioData,
          QStringLiteral("Frambolt AI completed without any cleaned audio data.")},
         {Error::cloudProjectRequired, QString::fromLatin1(framboltAINeedsCloudProjectMessage)}}};
    return table;
}

namespace AudioCleanup {

// The default options give 1.15 + 0.10 + 0.45 + 0.35 = 2.05, so a 300 s clip gets 2.05 × 300 + 90
// = 705 s. A 30 s clip comes to 151.5 s and is raised to 180 s; a 600 s clip comes to 1320 s and
// is cut to 900 s.
double timeoutInterval(double durationSeconds, const CleanvoiceEditOptions& o)
{
    double multiplier = 1.15;
    if (o.normalizeAudioLevels)
        multiplier += 0.10;
    if (o.applyStudioSound)
        multiplier += 0.45;
    if (o.removeBackgroundNoise)
        multiplier += 0.35;
    if (o.keepMusic && o.removeBackgroundNoise)
        multiplier += 0.15;
    if (o.removeLongSilences)
        multiplier += 0.20;
    if (o.removeStutters)
        multiplier += 0.20;
    if (o.removeFillerSounds)
        multiplier += 0.15;
    // NaN would pass through std::max and std::clamp and become the timeout. Non-finite durations
    // therefore count as 0, as negative ones do, and get the 180 s minimum.
    const double duration = std::isfinite(durationSeconds) ? std::max(durationSeconds, 0.0) : 0.0;
    return std::clamp(multiplier * duration + 90, 180.0, 900.0);
}

nlohmann::json requestBody(const QByteArray& audioDataURL, const QString& filename,
                           const QString& userID, const CleanvoiceEditOptions& o)
{
    // The field audioBase64 carries the complete data URL, header included. The seven flags go out
    // even when false, and keep_music is sent as chosen even if remove_noise is off.
    return {{"audioBase64", audioDataURL.toStdString()},
            {"filename", filename.toStdString()},
            {"auth", userID.trimmed().toStdString()},
            {"options",
             {{"normalize", o.normalizeAudioLevels},
              {"sound_studio", o.applyStudioSound},
              {"remove_noise", o.removeBackgroundNoise},
              {"keep_music", o.keepMusic},
              {"long_silences", o.removeLongSilences},
              {"stutters", o.removeStutters},
              {"fillers", o.removeFillerSounds}}}};
}

std::optional<DecodedAudioPayload> decodedAudioPayload(const QString& dataURL)
{
    // "data:audio/wav;base64,AAAA" gives the type audio/wav and three zero bytes. Bare base64 has
    // no comma and is refused; a header without "data:" is accepted but leaves the type absent.
    const qsizetype comma = dataURL.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QString header = dataURL.left(comma);
    DecodedAudioPayload payload;
    if (header.startsWith(QLatin1String("data:"))) {
        const QStringList pieces = header.mid(5).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            payload.mimeType = pieces.first();
    }
    // Characters outside Latin-1 turn into '?', which is outside the alphabet as well.
    auto bytes = strictBase64(dataURL.mid(comma + 1).toLatin1());
    if (!bytes)
        return std::nullopt;
    payload.audioData = std::move(*bytes);
    return payload;
}

QString resolvedFileExtension(const std::optional<QString>& mimeType, const QByteArray& audio)
{
    // Recognised bytes outrank the declared type. The WAVE check reads offsets 8 to 11, so shorter
    // data goes straight to the type.
    if (audio.size() >= 12) {
        // Plain char may be signed, and the byte 0xFF would then compare as -1.
        const auto at = [&audio](int i) { return static_cast<unsigned char>(audio.at(i)); };
        if (audio.startsWith("RIFF") && audio.mid(8, 4) == "WAVE")
            return QStringLiteral("wav");
        if (audio.mid(4, 4) == "ftyp")
            return QStringLiteral("m4a");
        // An MPEG audio frame starts with eleven set bits: 0xFF and the top three bits of the next
        // byte, which makes that byte at least 0xE0.
        if (at(0) == 0xFF && at(1) >= 0xE0)
            return QStringLiteral("mp3");
        if (audio.startsWith("OggS"))
            return QStringLiteral("ogg");
        if (audio.startsWith("ID3"))
            return QStringLiteral("mp3");
    }
    const QString type = mimeType.value_or(QString()).toLower();
    if (type == QLatin1String("audio/wav") || type == QLatin1String("audio/x-wav") ||
        type == QLatin1String("audio/wave"))
        return QStringLiteral("wav");
    if (type == QLatin1String("audio/ogg"))
        return QStringLiteral("ogg");
    if (type == QLatin1String("audio/aac") || type == QLatin1String("audio/x-aac"))
        return QStringLiteral("aac");
    if (type == QLatin1String("audio/mpeg"))
        return QStringLiteral("mp3");
    return QStringLiteral("m4a");
}

AIResult<DecodedAudioPayload> decodeReply(const HttpResult& result, double timeoutSeconds)
{
    if (!result) {
        // The failure is built as editFailed, then its kind is changed so that a caller can tell
        // an expired wait from a refusal by the server.
        if (result.error().kind == HttpError::Kind::timedOut) {
            AIServiceFailure timedOut = cleanvoiceServiceErrors().failure(
                AIServiceError::editFailed,
                QStringLiteral("Frambolt AI took too long to clean this clip after waiting about "
                               "%1. Try a shorter selection or fewer cleanup options.")
                    .arg(formattedTimeoutInterval(timeoutSeconds)));
            timedOut.kind = AIServiceFailure::Kind::timedOut;
            return std::unexpected(timedOut);
        }
        return std::unexpected(AIServiceFailure::transport(result.error()));
    }
    const std::optional<nlohmann::json> body = result->json();
    // An error status with a usable message becomes editFailed carrying that message; without one
    // it becomes invalidResponse.
    if (!result->isSuccess()) {
        if (auto message =
                envelopeMessage(body, {"detail", "message", "error"},
                                QStringLiteral("Frambolt AI could not clean this audio clip.")))
            return std::unexpected(
                cleanvoiceServiceErrors().failure(AIServiceError::editFailed, *message));
        return std::unexpected(cleanvoiceServiceErrors().failure(AIServiceError::invalidResponse));
    }
    // The status was a success from here on, so a body that is not an object, a missing or
    // non-string field, bad base64 and empty audio are reported alike as missingAudioData.
    if (!body || !body->is_object())
        return std::unexpected(cleanvoiceServiceErrors().failure(AIServiceError::missingAudioData));
    auto audio = body->find("audioBase64");
    if (audio == body->end() || !audio->is_string())
        return std::unexpected(cleanvoiceServiceErrors().failure(AIServiceError::missingAudioData));
    auto payload = decodedAudioPayload(QString::fromStdString(audio->get<std::string>()));
    // An empty payload cleaned nothing; writing it would replace the clip's sound by silence.
    if (!payload || payload->audioData.isEmpty())
        return std::unexpected(cleanvoiceServiceErrors().failure(AIServiceError::missingAudioData));
    return std::move(*payload);
}

QString outputPath(const QString& destination, const QString& extension)
{
    const QFileInfo info(destination);
    const QString suffix = info.suffix();
    QString base = destination;
    // The extra character is the dot: with "wav", "sounds/clip.m4a" loses four characters and
    // becomes "sounds/clip.wav". Without a suffix nothing is cut and the extension is simply
    // appended.
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + QLatin1Char('.') + extension;
}

} // namespace AudioCleanup

// The backend is kept by reference and is also captured by pending callbacks, so it must outlive
// both this object and its running calls.
CleanvoiceService::CleanvoiceService(AIBackendClient& backend, AudioDurationProbe durationProbe,
                                     QObject* parent)
    : QObject(parent), m_backend(backend), m_durationProbe(std::move(durationProbe))
{
}

namespace {

// The cleaned audio of a reply written next to `destination`: the path written.
AIResult<QString> writtenCleanedAudio(const HttpResult& result, const QString& destination,
                                      double timeout)
{
    auto payload = AudioCleanup::decodeReply(result, timeout);
    if (!payload)
        return std::unexpected(payload.error());
    // The extension may differ from the one in the destination, so callers must go on with the
    // returned path, not the one they asked for.
    const QString output = AudioCleanup::outputPath(
        destination, AudioCleanup::resolvedFileExtension(payload->mimeType, payload->audioData));
    // Creates missing folders; the file appears whole or not at all.
    if (auto written = writeFileAtomically(output, payload->audioData); !written)
        return std::unexpected(AIServiceFailure::file(written.error()));
    return output;
}

} // namespace

void CleanvoiceService::cleanAudio(const AudioCleanupRequest& request, AICallback<QString> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The callbacks capture copies and the backend reference instead of this, so a running call
    // does not depend on the service staying alive.
    AIBackendClient& backend = m_backend;
    const AudioDurationProbe probe = m_durationProbe;
    backend.authorize(request.caller, [&backend, probe, request,
                                       done = std::move(done)](FramboltAIBackendCaller caller) {
        // Both checks come before the file is read. A caller lacking project and sign-in alike is
        // told about the project first.
        if (!caller.functionsBaseURL) {
            qCInfo(lcCloud) << "Frambolt AI clean-up needs a cloud project; nothing sent";
            backend.failSoon(
                cleanvoiceServiceErrors().failure(AIServiceError::cloudProjectRequired), done);
            return;
        }
        if (!caller.isSignedIn()) {
            backend.failSoon(
                cleanvoiceServiceErrors().failure(AIServiceError::authenticationRequired), done);
            return;
        }
        const QString path = request.sourcePath;
        backend.prepare<AIResult<PreparedAudioUpload>>(
            [path, probe] { return prepareAudioUpload(path, probe); },
            [&backend, caller, request, done](AIResult<PreparedAudioUpload> upload) {
                if (!upload) {
                    done(std::unexpected(upload.error()));
                    return;
                }
                const double timeout = AudioCleanup::timeoutInterval(
                    upload->durationSeconds.value_or(0), request.options);
                AIFunctionCall call{QStringLiteral("cleanAudio"),
                                    AudioCleanup::requestBody(upload->audioDataURL,
                                                              upload->filename, caller.userID,
                                                              request.options),
                                    timeout, cleanupWholeCallSeconds};
                // The call holds its own copy of the text by now. For a 100 MiB file that text is
                // about 133 MiB, so the first copy is released before sending; clearing it any
                // earlier would send an empty clip.
                upload->audioDataURL.clear();
                const QString destination = request.destinationPath;
                backend.callFunction<QString>(
                    caller, call, QStringLiteral("Frambolt AI clean-up"), AIReplyThread::worker,
                    [destination, timeout](const HttpResult& result) {
                        return writtenCleanedAudio(result, destination, timeout);
                    },
                    done);
            });
    });
}

} // namespace frambolt
