#pragma once

// What other controllers call on Code Mode: the publish panel's form written into the
// project. CodeModeController implements it.
//
// Thread contract: main thread only.

namespace frambolt {

class PublishStatePersistence {
public:
    // Stores the publish form in the project and saves it.
    virtual void persistProjectPublishState() = 0;

protected:
    ~PublishStatePersistence() = default;
};

} // namespace frambolt
