#pragma once

// The read port's side, for what shows the editor's state (its widgets, the window): a receiver
// follows the editor's change notices that name any of the kinds it shows. A pane that shows
// the running time follows EditorChange::time, one that shows only a group follows that
// group's kind, and one that shows everything else follows every kind but the time.

#include "editor/editor_change.h"
#include "editor/editor_read_port.h"

#include <QObject>

#include <type_traits>
#include <utility>

namespace frambolt {

// `follow` is a member function of `receiver` taking nothing, or a callable taking nothing.
// The connection ends with the receiver.
template <typename Receiver, typename Follow>
QMetaObject::Connection followEditorChanges(const EditorReadPort& reads, EditorChange kinds,
                                            Receiver* receiver, Follow follow)
{
    return QObject::connect(&reads, &EditorReadPort::changed, receiver,
                            [kinds, receiver, follow = std::move(follow)](EditorChange change) {
                                if (!change.has(kinds))
                                    return;
                                if constexpr (std::is_member_function_pointer_v<Follow>)
                                    (receiver->*follow)();
                                else
                                    follow();
                            });
}

} // namespace frambolt
