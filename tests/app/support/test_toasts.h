#pragma once

#include "app/windows/alerts/toast_service.h"

namespace frambolt::test {

// The toasts' bubble of a test that has no application shell to hand one in: one for the test
// process, made on first use.
inline ToastService& testToasts()
{
    static ToastService* toasts = new ToastService();
    return *toasts;
}

} // namespace frambolt::test
