#pragma once

// What other controllers call on Code Mode: the publish panel's form written into the
// project, and an assistant proposal loaded into the draft. CodeModeController implements
// both.
//
// Thread contract: main thread only.

#include <QString>

namespace frambolt {

class PublishStatePersistence {
public:
    // Stores the publish form in the project and saves it.
    virtual void persistProjectPublishState() = 0;

protected:
    ~PublishStatePersistence() = default;
};

class ProposalLoading {
public:
    // The draft shows `projectJSON`, with the status of a proposal that is `applicable` or not.
    virtual void loadProposal(const QString& projectJSON, bool applicable) = 0;

protected:
    ~ProposalLoading() = default;
};

} // namespace frambolt
