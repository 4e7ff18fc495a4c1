// The app model's small dialogs: device picker, update confirmation, captures folder.
#include "app/app_model.h"
#include "app/app_model_utilities.h"

#include "project/file_system.h"

#include <algorithm>

namespace frambolt {

// Turns the dialog's row number back into an option. An empty list returns without showing a
// dialog.
std::optional<MediaSourceOption>
AppModel::presentSourcePicker(const QString& title, const QString& message,
                              const std::vector<MediaSourceOption>& options,
                              const std::optional<QString>& selectedID)
{
    if (options.empty())
        return std::nullopt;
    // Row 0 is the fallback when no ID is given or the remembered device is no longer listed. With
    // IDs a, b, c and a selected ID of c, the row is 2.
    int selectedRow = 0;
    if (selectedID) {
        const auto match = std::find_if(options.begin(), options.end(),
                                        [&](const MediaSourceOption& o) { return o.id == *selectedID; });
        if (match != options.end())
            selectedRow = int(match - options.begin());
    }
    const auto chosen = m_dialogs->runSourcePicker(title, message, options, selectedRow);
    // Covers a cancelled dialog and also a row outside the list, which would otherwise index past
    // the vector.
    if (!chosen || *chosen < 0 || *chosen >= int(options.size()))
        return std::nullopt;
    return options[*chosen];
}

bool AppModel::confirmInstallUpdate(const FramboltAppRelease& release)
{
    return m_dialogs->runConfirmation(app_model_utilities::installUpdateConfirmationTitle(release),
                                      app_model_utilities::installUpdateConfirmationMessage,
                                      QStringLiteral("Install Update"));
}

// Prefers the media folder and falls back to the output folder; if neither can be resolved,
// nothing opens.
void AppModel::openCapturesFolder()
{
    if (const auto media = FileSystem::framboltMediaDirectory())
        m_dialogs->openFolder(*media);
    else if (const auto captures = FileSystem::framboltOutputDirectory())
        m_dialogs->openFolder(*captures);
}

} // namespace frambolt
