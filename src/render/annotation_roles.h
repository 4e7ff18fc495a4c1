#pragma once

// What an annotation stands for by its stored role: a caption exactly when its role is
// "caption", anything else a free annotation. Text defaults, transitions and stage geometry
// all ask here.
//
// Thread contract: pure functions, callable from any thread.

#include "project/zel_annotation.h"

namespace frambolt {

bool isCaption(const ZelAnnotation& annotation);

} // namespace frambolt
