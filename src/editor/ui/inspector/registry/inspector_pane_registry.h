#pragma once

// The panes the inspector chooses from and the blocks other panes lend the general pane. A
// pane registers a factory for its place (standardInspectorPanes, one line per pane); the
// inspector builds the place's pane when the selection asks for it, and shows a note where
// nothing is registered, so a new pane needs no change to the inspector.
//
// Thread contract: main thread only.

#include "editor/ui/inspector/registry/inspector_pane_choice.h"

#include <functional>
#include <map>
#include <memory>

class QWidget;

namespace frambolt {

class BackgroundPictures;
class EditorControllers;
class EditorReadPort;
class HTMLSnapshotCache;

enum class InspectorPlace {
    annotationPane,
    cameraClipPane,
    audioClipPane,
    screenClipPane,
    generalPane,
    // The general pane's "Default zoom" block, lent by the screen layer's zoom section.
    generalZoomOptions,
    // Blocks one pane builds and others host; a host leaves the place out when nothing is
    // registered there.
    screenZoomTab,           // the screen layer's Zoom tab body: anchor pad, zoom chips, speed
    screenTimingRows,        // a screen clip's speed, trim, replace, transition range and timing
    cameraTimingRows,        // a camera clip's transition range, replace and layout actions
    annotationAnimationRows, // an annotation's start and timing rows, shown in its Animation tab
    cameraSpeedRow,          // the selected camera clip's speed row
    screenAudioTab,          // the screen layer's Audio tab body: volume, mute, captions, clean-up
    cameraAudioTab           // the camera clip's Audio tab body
};

class InspectorPaneRegistry;

// What a pane is built from: the editor's read port and its controllers, from which the pane's
// factory hands the pane the ones it calls; the pictures backgrounds draw from, the selection
// it is for and the registry. A pane that hosts blocks others lend keeps the context to build
// them (lend) and reaches no controller through it.
struct InspectorPaneContext {
    const EditorReadPort& reads;
    EditorControllers& controllers;
    std::shared_ptr<BackgroundPictures> backgroundPictures;
    InspectorPaneChoice choice;
    const InspectorPaneRegistry& registry;
    // The HTML boxes' snapshots (what keeps them from drawing is said where one is edited);
    // none: they draw as text.
    std::shared_ptr<HTMLSnapshotCache> htmlSnapshots = nullptr;

    // The block registered for `place`, built for the same selection; nullptr when none is.
    QWidget* lend(InspectorPlace place);
};

using InspectorPaneFactory = std::function<QWidget*(InspectorPaneContext&)>;

class InspectorPaneRegistry {
public:
    // A later registration for the same place replaces the earlier one.
    void add(InspectorPlace place, InspectorPaneFactory factory)
    {
        m_factories[place] = std::move(factory);
    }
    // The place's pane, or nullptr when nothing is registered there.
    QWidget* build(InspectorPlace place, InspectorPaneContext& context) const
    {
        const auto found = m_factories.find(place);
        return found == m_factories.end() || !found->second ? nullptr : found->second(context);
    }

private:
    std::map<InspectorPlace, InspectorPaneFactory> m_factories;
};

inline QWidget* InspectorPaneContext::lend(InspectorPlace place)
{
    return registry.build(place, *this);
}

// The place that shows a branch's pane.
InspectorPlace inspectorPlace(InspectorBranch branch);

// Every pane the inspector ships.
InspectorPaneRegistry standardInspectorPanes();

} // namespace frambolt
