#pragma once

// HTML annotations as pictures: the fragment wrapped into a complete transparent page,
// rendered by the headless-browser renderer service (scripts and network off, ended after
// 8 s), and, when that gives nothing, laid out as wrapped rich text with QTextDocument.
//
// Thread contract: pure functions except the snapshot, which blocks while the renderer runs
// (never on the GUI thread); the service guards its own state.

#include "render/text/chromium_html_renderer_service.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

namespace frambolt {

inline constexpr double kHTMLSnapshotTimeoutSeconds = 8;

// The fragment as a whole page with a transparent background; a fragment that already is a
// document is kept, one with head and body gets only the doctype and html element, and an
// empty one shows the default "HTML Element". `defaultFontSize` (at least 8 px) sets the
// body's font.
QString normalizedHTMLAnnotationDocument(const QString& fragment,
                                         std::optional<double> defaultFontSize = std::nullopt);

// "<width×100>x<height×100>@<max(scale, 1)×100>|<hash of the fragment>"; valid in one run.
QString htmlSnapshotCacheKey(const QString& html, const QSizeF& size, double scale);

// The page of the fragment at `size` points and `scale` (0.25 … 8), from the renderer
// service; nothing for a side of 1 point or less, or when the service gives nothing within
// its time-out.
std::optional<QImage> renderedHTMLSnapshotImage(ChromiumHTMLRendererService& service,
                                                const QString& html, const QSizeF& size,
                                                double scale);

// The fallback of an HTML element without a snapshot: the fragment as wrapped rich text at
// `fontSize` points, left aligned, inset by `insets` (horizontal, vertical) inside `size`,
// clipped to a rounded rectangle of `cornerRadius`, drawn at `scale` pixels per point.
// Nothing when the fragment gives no text.
std::optional<QImage> htmlFallbackTextImage(const QString& fragment, const QSizeF& size,
                                            double fontSize, const QSizeF& insets,
                                            double cornerRadius, double scale);

} // namespace frambolt
