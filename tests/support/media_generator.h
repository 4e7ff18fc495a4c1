#pragma once

#include <QString>
#include <QStringList>

namespace frambolt::test {

// Test media made with the ffmpeg command-line tool from its lavfi sources.
struct GeneratedVideo {
    int width = 320;
    int height = 240;
    double fps = 30;
    double seconds = 2;
    bool withAudio = true;
    QString videoCodec = QStringLiteral("libx264"); // any encoder ffmpeg knows
    QString audioCodec = QStringLiteral("aac");
    QStringList extraArguments; // inserted before the output path
};

// Writes a testsrc2 video (with a sine tone when withAudio) to `path`; the container
// follows the extension. Returns false and prints ffmpeg's output when it fails.
bool generateVideo(const QString& path, const GeneratedVideo& video = {});

// Writes `seconds` of a sine tone at `frequency` Hz to `path` (container by extension).
bool generateTone(const QString& path, double seconds = 1.0, int frequency = 440,
                  int sampleRate = 48000, int channels = 2);

// Writes `text` spoken by espeak-ng to `path` (AAC in the container of the extension): real
// speech for the clients that send audio to a transcription service. False when espeak-ng
// is missing (scripts/setup installs it) or a step fails.
bool generateSpeech(const QString& path, const QString& text);

// Writes a testsrc2 video of `seconds` whose sound is `text` spoken by espeak-ng from
// `speechStart` seconds on, silence elsewhere. False as generateSpeech is.
bool generateVideoWithSpeech(const QString& path, const QString& text, double speechStart,
                             double seconds);

// Whether espeak-ng can be run.
bool hasSpeechSynthesizer();

// Runs ffmpeg with the given arguments (after -y -hide_banner -loglevel error).
bool runFfmpeg(const QStringList& arguments);

} // namespace frambolt::test
