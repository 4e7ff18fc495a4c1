#pragma once

// Stands in for the workspace where a test builds a controller over the commit-port fixture
// without one: the versions panel opens and the export options sheet shows or closes in the
// fixture's state, as the workspace's panels do.

#include "editor/support/commit_port_fixture.h"
#include "editor/versions/versions_links.h"
#include "editor/workspace/workspace_links.h"

namespace frambolt::test {

class PanelsStandIn : public VersionsPanelPresenter, public ExportOptionsSheet {
public:
    explicit PanelsStandIn(CommitPortFixture& port) : m_port(port) {}

    void showVersionsPanel() override
    {
        m_port.arrangedState().panels.isProjectVersionsEnabled = true;
    }
    void setShowExportOptions(bool shown) override
    {
        m_port.arrangedState().panels.showExportOptions = shown;
    }

private:
    CommitPortFixture& m_port;
};

} // namespace frambolt::test
