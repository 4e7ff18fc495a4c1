/*
 * Makes test media by running ffmpeg and espeak-ng as child processes and waiting for each to end.
 * Video and tones go through a cache: their arguments are hashed into a file name, the file is
 * made on the first request, and the caller gets a copy. Speech, and video carrying speech, skip
 * the cache and are built in steps, with intermediate files beside the output that are removed
 * again. Failures come back as false.
 */
#include "support/media_generator.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace frambolt::test {

namespace {

// CTest runs every test case in a process of its own, so media that a whole suite shares would
// be made again for each case. What ffmpeg makes from its lavfi sources depends only on its
// arguments, the container and ffmpeg itself: with FRAMBOLT_TEST_MEDIA_CACHE set (the test
// build sets it to a folder of its own), each file is made once there and copied from there.
bool generateThroughCache(const QStringList& arguments, const QString& path)
{
    const QString cacheRoot = qEnvironmentVariable("FRAMBOLT_TEST_MEDIA_CACHE");
    if (cacheRoot.isEmpty())
        return runFfmpeg(arguments + QStringList{path});

    // ffmpeg picks the container from the output's extension, and the output path is not among the
    // hashed arguments. Hashing the suffix keeps clip.mp4 and clip.mkv apart when their arguments
    // are equal.
    const QString suffix = QFileInfo(path).suffix();
    const QFileInfo ffmpeg(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
    QCryptographicHash key(QCryptographicHash::Sha256);
    // The newline keeps argument boundaries in the hash: "a", "b" and "ab" give different keys.
    key.addData(arguments.join(QLatin1Char('\n')).toUtf8());
    key.addData(suffix.toUtf8());
    // The resolved path and modification time stand for the ffmpeg build. After an upgrade the
    // keys change and media is made again; entries under the old keys are no longer looked up.
    key.addData(ffmpeg.canonicalFilePath().toUtf8());
    key.addData(QByteArray::number(ffmpeg.lastModified().toMSecsSinceEpoch()));
    // Both the partial and the cached name carry the extension, since ffmpeg needs it on the file
    // it writes.
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const QString cached =
        QDir(cacheRoot).filePath(QString::fromLatin1(key.result().toHex()) + extension);

    if (!QFileInfo::exists(cached)) {
        QDir().mkpath(cacheRoot);
        // Made under a name of its own and renamed into place, so a test running at the same
        // time never copies half a file.
        const QString partial = QDir(cacheRoot).filePath(
            QStringLiteral(".partial-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
            extension);
        // ffmpeg may leave a piece behind when it fails, so the partial file is removed either
        // way.
        if (!runFfmpeg(arguments + QStringList{partial})) {
            QFile::remove(partial);
            return false;
        }
        std::error_code error;
        // Both names are in the cache folder, so this is a rename within one folder. Two processes
        // that miss at once each make their own partial file, and the later rename replaces an
        // equal file.
        std::filesystem::rename(partial.toStdString(), cached.toStdString(), error);
        // A cache that cannot keep the file does not fail the test: the media is made once more,
        // straight at the requested path.
        if (error) {
            QFile::remove(partial);
            std::fprintf(stderr, "could not keep generated media: %s\n", error.message().c_str());
            return runFfmpeg(arguments + QStringList{path});
        }
    }
    // QFile::copy refuses to overwrite, so an earlier file at the path has to go first. The result
    // is ignored because usually there is none.
    QFile::remove(path);
    if (!QFile::copy(cached, path)) {
        std::fprintf(stderr, "could not copy generated media to %s\n", qPrintable(path));
        return false;
    }
    // Tests may change the file they were given; the copy is theirs.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

} // namespace

bool runFfmpeg(const QStringList& arguments)
{
    QProcess process;
    // Merged so that readAll below also returns what ffmpeg writes to its error stream.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-y"), QStringLiteral("-hide_banner"),
                              QStringLiteral("-loglevel"), QStringLiteral("error")} +
                      arguments);
    // The wait, two minutes at most, also returns false when ffmpeg could not be started. After a
    // timeout the QProcess destructor kills the process.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", process.readAll().constData());
        return false;
    }
    return true;
}

bool generateVideo(const QString& path, const GeneratedVideo& video)
{
    // With the default GeneratedVideo the source reads testsrc2=size=320x240:rate=30:duration=2.
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4")
                         .arg(video.width)
                         .arg(video.height)
                         .arg(video.fps)
                         .arg(video.seconds)};
    // The tone is a second input and has to come before the encoder options, which apply to the
    // output that follows them. Without -map, ffmpeg takes the picture from the first input and
    // the sound from this one.
    if (video.withAudio) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1")
                    .arg(video.seconds);
    }
    args << QStringLiteral("-c:v") << video.videoCodec << QStringLiteral("-pix_fmt")
         << QStringLiteral("yuv420p");
    if (video.withAudio)
        args << QStringLiteral("-c:a") << video.audioCodec;
    // Placed last, so an option repeated here overrides the one set above.
    args << video.extraArguments;
    return generateThroughCache(args, path);
}

bool generateTone(const QString& path, double seconds, int frequency, int sampleRate, int channels)
{
    // The sine source is mono; -ac spreads it over the requested channels.
    return generateThroughCache({QStringLiteral("-f"), QStringLiteral("lavfi"),
                                 QStringLiteral("-i"),
                                 QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3")
                                     .arg(frequency)
                                     .arg(sampleRate)
                                     .arg(seconds),
                                 QStringLiteral("-ac"), QString::number(channels)},
                                path);
}

bool hasSpeechSynthesizer()
{
    return !QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty();
}

bool generateSpeech(const QString& path, const QString& text)
{
    if (!hasSpeechSynthesizer())
        return false;
    // Named after the output, so calls with different paths do not share it: a.m4a goes through
    // a.m4a.speech.wav.
    const QString wave = path + QStringLiteral(".speech.wav");
    QProcess speak;
    speak.setProcessChannelMode(QProcess::MergedChannels);
    speak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), wave, text});
    if (!speak.waitForFinished(60000) || speak.exitStatus() != QProcess::NormalExit ||
        speak.exitCode() != 0) {
        std::fprintf(stderr, "espeak-ng failed: %s\n", speak.readAll().constData());
        QFile::remove(wave);
        return false;
    }
    // Goes to runFfmpeg directly, as the input is a temporary file whose name says nothing about
    // the words spoken in it.
    const bool encoded =
        runFfmpeg({QStringLiteral("-i"), wave, QStringLiteral("-c:a"), QStringLiteral("aac"),
                   QStringLiteral("-b:a"), QStringLiteral("64k"), path});
    QFile::remove(wave);
    return encoded;
}

bool generateVideoWithSpeech(const QString& path, const QString& text, double speechStart,
                             double seconds)
{
    const QString speech = path + QStringLiteral(".speech.m4a");
    if (!generateSpeech(speech, text))
        return false;
    // adelay counts in milliseconds: a start of 1.5 seconds becomes 1500.
    const QString delayMs = QString::number(qRound(speechStart * 1000));
    // Input 0 is the picture, input 1 the speech. The speech is delayed on all channels, then apad
    // adds silence without end, so -t is what ends the sound, and with it the file, at the wanted
    // length.
    const bool muxed = runFfmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=320x240:rate=30:duration=%1").arg(seconds),
         QStringLiteral("-i"), speech, QStringLiteral("-filter_complex"),
         QStringLiteral("[1:a]aresample=48000,adelay=%1:all=1,apad[a]").arg(delayMs),
         QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("[a]"),
         QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), path});
    QFile::remove(speech);
    return muxed;
}

} // namespace frambolt::test
