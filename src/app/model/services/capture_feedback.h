#pragma once

// What a capture shows and plays around itself: the desktop icons hidden for it, short notices
// and sound cues. Each inert default records what it was asked.
//
// Thread contract: main thread.

#include "app/model/services/app_service.h"
#include "platform/sound_cue_service.h"

#include <QString>

#include <vector>

namespace frambolt {

// Hides the desktop icons for a capture and shows them again.
class DesktopIcons : public AppService {
public:
    QString name() const override { return QStringLiteral("DesktopIconService"); }
    bool isInert() const override { return true; }
    virtual void runDesktopCommand(bool show) { commands.push_back(show); }
    // Set and cleared by the capture flow: the icons are owed back to the user.
    bool iconsWereHiddenByApp = false;
    std::vector<bool> commands;
};

// Short notices: confirmations ("Saved to Desktop") and warnings ("Microphone disconnected").
class ToastPresenter : public AppService {
public:
    QString name() const override { return QStringLiteral("ToastService"); }
    bool isInert() const override { return true; }
    virtual void show(const QString& message, double duration)
    {
        Q_UNUSED(duration);
        shown.push_back(message);
    }
    // A notice of something gone wrong, shown with a warning mark instead of a check mark.
    virtual void showWarning(const QString& message, double duration)
    {
        Q_UNUSED(duration);
        shown.push_back(message);
        warnings.push_back(message);
    }
    std::vector<QString> shown;
    std::vector<QString> warnings; // the shown ones that were warnings
};

// The start and screenshot sounds.
class SoundCues : public AppService {
public:
    QString name() const override { return QStringLiteral("SoundCueService"); }
    bool isInert() const override { return true; }
    virtual void play(SoundCue cue) { played.push_back(cue); }
    std::vector<SoundCue> played;
};

} // namespace frambolt
