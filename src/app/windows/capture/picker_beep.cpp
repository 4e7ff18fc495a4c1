/*
 * Sends the pickers' beep to an installed observer, or to the system bell when the observer is
 * empty.
 */
#include "app/windows/capture/picker_beep.h"

#include <QApplication>

namespace frambolt::picker_beep {
namespace {

std::function<void()>& observer()
{
    static std::function<void()> instance;
    return instance;
}

} // namespace

void beep()
{
    if (observer())
        observer()();
    else
        QApplication::beep();
}

void setBeepForTesting(std::function<void()> replacement)
{
    observer() = std::move(replacement);
}

} // namespace frambolt::picker_beep
