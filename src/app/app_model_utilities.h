#pragma once

#include "project/mouse_trace_file.h"

#include <QString>

#include <vector>

// Small stateless utilities of the app model shared by the recording flow and project
// opening.
namespace frambolt::app_model_utilities {

// The settled length of a finished screen recording in seconds: the tracked length, or the
// file's when it is at most 0.25 s longer; the file's when nothing was tracked; never below
// 0.1 s.
double resolvedScreenRecordingDuration(double latestDuration, double measuredDuration);

// The trace with one copy of its last sample at `endTime` when the recording runs more than
// 0.1 ms past it; otherwise unchanged.
std::vector<MouseTraceSample> extendedMouseTraceSamples(std::vector<MouseTraceSample> samples,
                                                        double endTime);

// "/", ":", "\", "?", "%", "*", "|", """, "<", ">" become "_", then blanks at both ends go.
QString sanitizeProjectStem(const QString& stem);
// Trimmed; "edit-Untitled" when empty; unchanged when it already starts with "edit-" in any
// case; else "edit-" + it.
QString projectFileStem(const QString& title);

} // namespace frambolt::app_model_utilities
