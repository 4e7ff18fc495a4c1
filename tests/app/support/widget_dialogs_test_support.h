#pragma once

#include "app/windows/shell/widget_app_model_dialogs.h"
#include "app/support/app_model_test_support.h"
#include "app/support/test_toasts.h"

namespace frambolt::test {

// The options of modelOptions(), with the application's widget dialogs as the model's dialogs
// (their toasts are testToasts()).
inline AppModelOptions modelOptionsWithWidgetDialogs(std::shared_ptr<SecretStore> secrets)
{
    AppModelOptions options = modelOptions(std::move(secrets));
    options.dialogs = widgetAppModelDialogs(testToasts());
    return options;
}

} // namespace frambolt::test
