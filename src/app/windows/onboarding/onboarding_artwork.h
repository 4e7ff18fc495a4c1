#pragma once

// The pictures the onboarding windows show, each read once per process on first use and kept
// for the life of the process (thread-safe first use): the product logo and the two artwork
// folders. A missing or unreadable file leaves the drawn fallback; nothing is reported.

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

namespace OnboardingArtwork {

// The logo "frambolt-logo.svg" rendered for a 40-point frame (at 4× for sharp scaling); none
// without a readable file.
const std::optional<QImage>& logoImage();

// The images of the welcome screen's folder, in file-name order (possibly none).
const std::vector<QImage>& permissionWelcomeArtworks();
// The images of the sign-in pane's folder.
const std::vector<QImage>& signInArtworks();

// The images of one resource folder (e.g. "onboarding/Auth"), uncached: what the cached
// lists are built from.
std::vector<QImage> loadFolder(const QString& resourceFolder);
// The logo read from `path`: none when the file does not render.
std::optional<QImage> loadLogo(const QString& path);

} // namespace OnboardingArtwork

} // namespace frambolt
