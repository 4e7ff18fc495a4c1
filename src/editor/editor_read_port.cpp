/*
 * Passes the parent to QObject and defines the destructor out of line.
 */
#include "editor/editor_read_port.h"

namespace frambolt {

EditorReadPort::EditorReadPort(QObject* parent) : QObject(parent) {}

EditorReadPort::~EditorReadPort() = default;

} // namespace frambolt
