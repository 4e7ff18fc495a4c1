#!/usr/bin/env bash
# Soak figure for a lost recording device: a 20 s display recording whose microphone (and, in
# a second run, whose system audio) goes away 5 s in, under a private PulseAudio server and
# Xvfb. Prints the sound track's and the picture's lengths, how soon the loss was reported and
# how loud the gap is. Goals: sound as long as the picture (± one AAC frame, 21.3 ms), the
# report within a second, a silent gap (no other source recorded).
#
# Usage: scripts/soak/device_loss.sh [build folder, default build/test]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/test}
cmake --build "$build" -j4 --target capture_tests >/dev/null
FRAMBOLT_DEVICE_LOSS_SOAK=5,15 "$build/tests/capture_tests" \
    --gtest_filter='Sources/RecordingDeviceLossTest.*' 2>&1 |
    grep -E 'device loss figures|OK \]|FAILED'
