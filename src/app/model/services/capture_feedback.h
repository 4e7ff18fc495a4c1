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

// Short notices ("Saved to Desktop").
class ToastPresenter : public AppService {
public:
    QString name() const override { return QStringLiteral("ToastService"); }
    bool isInert() const override { return true; }
    virtual void show(const QString& message, double duration)
    {
        Q_UNUSED(duration);
        shown.push_back(message);
    }
    std::vector<QString> shown;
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
