#include "cloud/ai/audio_cleanup_client.h"

#include "cloud/ai/worker_task.h"
#include "cloud/cloud_log.h"
#include "core/atomic_file.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double cleanupWholeCallSeconds = 1200;

} // namespace

QString description(CleanvoiceServiceError error, const QString& message)
{
    switch (error) {
    case CleanvoiceServiceError::editFailed:
        return message.isEmpty() ? QStringLiteral("Frambolt AI could not process this audio clip.")
                                 : message;
    case CleanvoiceServiceError::authenticationRequired:
        return QStringLiteral("Sign in to Frambolt to clean audio with Frambolt AI.");
    case CleanvoiceServiceError::invalidResponse:
        return QStringLiteral("Frambolt AI returned an invalid audio cleanup response.");
    case CleanvoiceServiceError::missingAudioData:
        return QStringLiteral("Frambolt AI completed without any cleaned audio data.");
    case CleanvoiceServiceError::cloudProjectRequired:
        return QString::fromLatin1(framboltAINeedsCloudProjectMessage);
    }
    return {};
}

AIServiceFailure failure(CleanvoiceServiceError error, const QString& message)
{
    return {AIServiceFailure::Kind::service, QStringLiteral("CleanvoiceServiceError"), int(error),
            description(error, message)};
}

namespace AudioCleanup {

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
    const double duration = std::isfinite(durationSeconds) ? std::max(durationSeconds, 0.0) : 0.0;
    return std::clamp(multiplier * duration + 90, 180.0, 900.0);
}

nlohmann::json requestBody(const QByteArray& audioDataURL, const QString& filename,
                           const QString& userID, const CleanvoiceEditOptions& o)
{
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
    if (audio.size() >= 12) {
        const auto at = [&audio](int i) { return static_cast<unsigned char>(audio.at(i)); };
        if (audio.startsWith("RIFF") && audio.mid(8, 4) == "WAVE")
            return QStringLiteral("wav");
        if (audio.mid(4, 4) == "ftyp")
            return QStringLiteral("m4a");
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
        if (result.error().kind == HttpError::Kind::timedOut) {
            AIServiceFailure timedOut = failure(
                CleanvoiceServiceError::editFailed,
                QStringLiteral("Frambolt AI took too long to clean this clip after waiting about "
                               "%1. Try a shorter selection or fewer cleanup options.")
                    .arg(formattedTimeoutInterval(timeoutSeconds)));
            timedOut.kind = AIServiceFailure::Kind::timedOut;
            return std::unexpected(timedOut);
        }
        return std::unexpected(AIServiceFailure::transport(result.error()));
    }
    const std::optional<nlohmann::json> body = result->json();
    if (!result->isSuccess()) {
        if (auto message =
                envelopeMessage(body, {"detail", "message", "error"},
                                QStringLiteral("Frambolt AI could not clean this audio clip.")))
            return std::unexpected(failure(CleanvoiceServiceError::editFailed, *message));
        return std::unexpected(failure(CleanvoiceServiceError::invalidResponse));
    }
    if (!body || !body->is_object())
        return std::unexpected(failure(CleanvoiceServiceError::missingAudioData));
    auto audio = body->find("audioBase64");
    if (audio == body->end() || !audio->is_string())
        return std::unexpected(failure(CleanvoiceServiceError::missingAudioData));
    auto payload = decodedAudioPayload(QString::fromStdString(audio->get<std::string>()));
    // An empty payload cleaned nothing; writing it would replace the clip's sound by silence.
    if (!payload || payload->audioData.isEmpty())
        return std::unexpected(failure(CleanvoiceServiceError::missingAudioData));
    return std::move(*payload);
}

QString outputPath(const QString& destination, const QString& extension)
{
    const QFileInfo info(destination);
    const QString suffix = info.suffix();
    QString base = destination;
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + QLatin1Char('.') + extension;
}

} // namespace AudioCleanup

CleanvoiceService::CleanvoiceService(HttpClient& http, AudioDurationProbe durationProbe,
                                     QObject* parent)
    : QObject(parent), m_http(http), m_durationProbe(std::move(durationProbe))
{
}

void CleanvoiceService::cleanAudio(const AudioCleanupRequest& request, AICallback<QString> done)
{
    const auto failSoon = [this, &done](AIServiceFailure f) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done), f = std::move(f)] { done(std::unexpected(f)); },
            Qt::QueuedConnection);
    };
    if (!request.caller.functionsBaseURL) {
        qCInfo(lcCloud) << "Frambolt AI clean-up needs a cloud project; nothing sent";
        failSoon(failure(CleanvoiceServiceError::cloudProjectRequired));
        return;
    }
    if (!request.caller.isSignedIn()) {
        failSoon(failure(CleanvoiceServiceError::authenticationRequired));
        return;
    }
    const QString path = request.sourcePath;
    AudioDurationProbe probe = m_durationProbe;
    runOnWorker<AIResult<PreparedAudioUpload>>(
        this, [path, probe] { return prepareAudioUpload(path, probe); },
        [this, request, done = std::move(done)](AIResult<PreparedAudioUpload> upload) mutable {
            if (!upload) {
                done(std::unexpected(upload.error()));
                return;
            }
            const double timeout =
                AudioCleanup::timeoutInterval(upload->durationSeconds.value_or(0), request.options);
            HttpRequest http =
                functionsRequest(*request.caller.functionsBaseURL, QStringLiteral("cleanAudio"),
                                 AudioCleanup::requestBody(upload->audioDataURL, upload->filename,
                                                           request.caller.userID, request.options),
                                 request.caller.idToken, timeout, cleanupWholeCallSeconds);
            upload->audioDataURL.clear();
            if (m_waitCapMs > 0) {
                http.idleTimeoutMs = std::min(http.idleTimeoutMs, m_waitCapMs);
                http.totalTimeoutMs = std::min(http.totalTimeoutMs, m_waitCapMs);
            }
            qCInfo(lcCloud) << "Frambolt AI clean-up request," << http.body.size()
                            << "bytes, time-out" << timeout << "s";
            QPointer<CleanvoiceService> self(this);
            const QString destination = request.destinationPath;
            m_http.send(http, [self, destination, timeout,
                               done = std::move(done)](HttpResult result) mutable {
                if (!self)
                    return;
                runOnWorker<AIResult<QString>>(
                    self.data(),
                    [result = std::move(result), destination, timeout]() -> AIResult<QString> {
                        auto payload = AudioCleanup::decodeReply(result, timeout);
                        if (!payload)
                            return std::unexpected(payload.error());
                        const QString output = AudioCleanup::outputPath(
                            destination, AudioCleanup::resolvedFileExtension(payload->mimeType,
                                                                             payload->audioData));
                        // Creates missing folders; the file appears whole or not at all.
                        if (auto written = writeFileAtomically(output, payload->audioData);
                            !written)
                            return std::unexpected(AIServiceFailure::file(written.error()));
                        return output;
                    },
                    [done = std::move(done)](AIResult<QString> output) {
                        if (!output)
                            qCWarning(lcCloud)
                                << "Frambolt AI clean-up failed:" << output.error().domain
                                << output.error().code;
                        done(std::move(output));
                    });
            });
        });
}

} // namespace frambolt
