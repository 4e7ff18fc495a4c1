#include "app/windows/alerts/file_manager_feedback.h"

#include "app/windows/alerts/toast_service.h"
#include "platform/file_manager_reveal.h"

#include <QDir>
#include <QFileInfo>

namespace frambolt {

namespace {

// Long enough to read a path.
constexpr double kWhereToastSeconds = 4.0;

void sayWhere(const QString& folder)
{
    ToastService::shared().show(QStringLiteral("No file manager to show it: it is in %1")
                                    .arg(QDir::toNativeSeparators(folder)),
                                kWhereToastSeconds);
}

} // namespace

void revealFileOrSayWhere(const QUrl& file)
{
    const QString folder = QFileInfo(file.toLocalFile()).absolutePath();
    revealInFileManagerAsync(file, &ToastService::shared(), [folder](bool shown) {
        if (!shown)
            sayWhere(folder);
    });
}

void openFolderOrSayWhere(const QUrl& folder)
{
    const QString path = folder.toLocalFile();
    openFolderInFileManagerAsync(path, &ToastService::shared(), [path](bool opened) {
        if (!opened)
            sayWhere(path);
    });
}

} // namespace frambolt
