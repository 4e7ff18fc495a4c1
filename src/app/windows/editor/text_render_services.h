#pragma once

// What the text renderer and the HTML snapshot renderer of render/ need from the
// application: fonts through the font catalog, and the shipped renderer script and browser
// driver found in the resource folders.
//
// Thread contract: any thread.

#include "render/text/chromium_html_renderer_service.h"
#include "render/text/html_snapshot_cache.h"
#include "render/text/text_layout.h"

namespace frambolt {

// Families through FramboltFontCatalog (shipped and installed fonts).
TextFontResolver catalogTextFontResolver();

// Where this program finds the HTML renderer's script and browser driver: in its resource
// folders, which an installation and a build tree (staging the checkout's resources, where
// scripts/setup links the pinned driver) lay out alike.
ChromiumHTMLRendererLocations applicationHTMLRendererLocations();

// The process's one HTML snapshot renderer, created on first use.
ChromiumHTMLRendererService& sharedChromiumHTMLRenderer();

// The process's one cache of HTML annotation snapshots for the editor windows, rendered by
// the shared renderer; created on first use on the GUI thread.
std::shared_ptr<HTMLSnapshotCache> sharedHTMLSnapshotCache();

} // namespace frambolt
