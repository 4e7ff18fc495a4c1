#pragma once

// The model with the flows over it, for the tests of the flows and of whole journeys; the
// window tests use the stand-ins of window_flow_doubles.h instead.

#include "app/flows/app_flows.h"
#include "app/model/app_model.h"

#include <memory>

namespace frambolt::test {

// The model, made first and gone last.
struct OwnedAppModel {
    std::unique_ptr<AppModel> ownedModel;
};

// The model with the flows over it, made as the application makes them: the flows from the
// model's parts. It is the flows; `model()`, `->` and `*` reach the model, `flows()` the flows.
class ModelAndFlows : private OwnedAppModel, public AppFlows {
public:
    explicit ModelAndFlows(AppModelOptions options = {})
        : OwnedAppModel{std::make_unique<AppModel>(std::move(options))},
          AppFlows(ownedModel->parts())
    {
    }
    AppModel& model() const { return *ownedModel; }
    AppModel* operator->() const { return ownedModel.get(); }
    AppModel& operator*() const { return *ownedModel; }
    AppFlows& flows() { return *this; }
};

} // namespace frambolt::test
