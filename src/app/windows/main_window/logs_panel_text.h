#pragma once

#include "project/timeline_model.h"

#include <QString>
#include <QStringList>

namespace frambolt {

// The texts of the logs panel's timeline box.
namespace logs_panel_text {
// "Screen: 2 clip(s)": the kind capitalised, the number of clips.
QString trackHeader(const TimelineTrack& track);
// The clip's duration with one decimal and "s" ("12.5s").
QString clipDuration(double seconds);
} // namespace logs_panel_text

} // namespace frambolt
