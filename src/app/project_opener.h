#pragma once

#include "project/editor_session.h"

#include <QString>

#include <expected>

namespace frambolt {

// Reads a ".zel" (or ".frambolt") project file into the session that opens its editor
// window. The error is the sentence to show ("Invalid .zel file.", or why it cannot be read).
std::expected<EditorSession, QString> sessionForProjectFile(const QString& path);

// True for the extensions opened as project documents.
bool isProjectDocument(const QString& path);

} // namespace frambolt
