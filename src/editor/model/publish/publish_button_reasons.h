#pragma once

// Why a publish button of the footer is off, in the words its tooltip shows; none while the
// button can be used. The conditions are the ones the buttons are enabled by: a running post
// holds every button, the share needs an attached video that exists, YouTube also a title and
// a description, X the post's text.
//
// Thread contract: pure functions; any thread (the share and YouTube look for the video file).

#include "editor/model/document/project_snapshot.h"

#include <QString>

#include <optional>

namespace frambolt::publish_button_reasons {

std::optional<QString> share(const ProjectPublishForm& form, bool busy);
std::optional<QString> youTube(const ProjectPublishForm& form, bool busy);
std::optional<QString> x(const ProjectPublishForm& form, bool busy);

} // namespace frambolt::publish_button_reasons
