#pragma once

// The product's circular badge: a soft glow, a ring disc and the logo (or a drawn hexagon
// mark when the logo file is missing). Drawn in an 88 by 88 frame; the disc is 74 across.
//
// Thread contract: main thread only.

#include <QWidget>

namespace frambolt {

class FramboltLogoBadge : public QWidget {
    Q_OBJECT
public:
    explicit FramboltLogoBadge(QWidget* parent = nullptr);

    // Whether the logo file was found and drawn (false: the fallback mark).
    static bool hasLogoImage();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The sign-in window's badge is the same badge.
using SignInFramboltLogoBadge = FramboltLogoBadge;

} // namespace frambolt
