#pragma once

// Reading a recording of a picture that flashes white as a beep sounds: where in the file the
// picture turns bright and where its microphone track turns loud, by the ffmpeg tools.

#include <QString>

#include <vector>

namespace frambolt::test {

// Where the picture turns bright: the time (seconds into the file) of the first bright frame
// and of the frame before it. The screen turned bright between the two: a frame dropped there
// widens the span, and the flash's start is known no better than that.
struct FlashInFile {
    double before = 0;
    double at = 0;
};

// Every flash of the file's picture; a flash the file begins in began before the recording, so
// its start is not in the file and it is left out.
std::vector<FlashInFile> flashTimesInFile(const QString& path);

// The times (seconds into the file) at which the first sound track turns loud after a tenth of
// a second of quiet (so a beep heard before the track's first such quiet is left out); the track
// is padded to the file's start. `folder` takes the decoded sound for the while.
std::vector<double> beepTimesInFile(const QString& path, const QString& folder);

} // namespace frambolt::test
