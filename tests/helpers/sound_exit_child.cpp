// A process that plays a moment of silence through Qt Multimedia's sound output, destroys the
// output and ends through endProcess, as the application's main() does. It prints one line
// without a newline, which only a flushed standard output delivers.
//
//     sound_exit_child <milliseconds to play>

#include "core/process_exit.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimer>

#include <cstdio>

namespace {

int playAndQuit(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int playMs = argc > 1 ? QByteArray(argv[1]).toInt() : 20;
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);
    QByteArray silence(48000 * 2 * int(sizeof(float)) / 5, '\0');
    QBuffer source(&silence);
    source.open(QIODevice::ReadOnly);
    auto* output = new QAudioSink(QMediaDevices::defaultAudioOutput(), format);
    output->start(&source);
    QTimer::singleShot(playMs, &app, [&] {
        output->stop();
        delete output;
        QCoreApplication::quit();
    });
    const int status = QCoreApplication::exec();
    std::printf("played");
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    frambolt::endProcess(playAndQuit(argc, argv));
}
