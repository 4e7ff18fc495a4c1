#pragma once

#include <QString>

namespace frambolt::test {

// Installs the project file type, the menu entry and the icon as a user does, with the
// checkout's own scripts/install-desktop-entry, into the XDG_DATA_HOME and XDG_CONFIG_HOME of
// this process's environment (a test's private home), and the real update-mime-database. Once
// it ran, Qt's MIME database knows a project as application/x-frambolt-project, a kind of
// application/json. Empty on success, else what the script printed.
QString installProjectFileType();

} // namespace frambolt::test
