// Replays a corpus through one harness without a fuzzer: `fuzz_replay <harness> <folder>...`
// reads every file below the folders, in name order. A crash or failed check ends the run; an
// unknown harness or a corpus without files is an error too, so a moved folder cannot pass
// unnoticed.

#include "replay_harnesses.h"

#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    using frambolt::fuzz::ReplayHarness;
    using frambolt::fuzz::replayHarnesses;
    const auto harness = argc < 2
                             ? replayHarnesses.end()
                             : std::ranges::find_if(replayHarnesses, [&](const ReplayHarness& h) {
                                   return std::strcmp(h.name, argv[1]) == 0;
                               });
    if (harness == replayHarnesses.end()) {
        std::fprintf(stderr, "usage: fuzz_replay <harness> <corpus folder>...; harnesses:");
        for (const ReplayHarness& h : replayHarnesses)
            std::fprintf(stderr, " %s", h.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    QStringList files;
    for (int i = 2; i < argc; ++i) {
        QDirIterator it(QString::fromLocal8Bit(argv[i]), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        std::fprintf(stderr, "replaying %s\n", qPrintable(path));
        harness->testOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                              size_t(bytes.size()));
    }
    std::printf("%lld inputs replayed\n", static_cast<long long>(files.size()));
    return files.isEmpty() ? 1 : 0;
}
