#include "app/windows/alerts/file_manager_feedback.h"

#include "app/windows/alerts/toast_service.h"
#include "platform/file_manager_reveal.h"

#include <QDir>
#include <QFileInfo>

namespace frambolt {

namespace {

// Long enough to read a path.
constexpr double kWhereToastSeconds = 4.0;

void sayWhere(ToastService& toasts, const QString& folder)
{
    toasts.show(QStringLiteral("No file manager to show it: it is in %1")
                    .arg(QDir::toNativeSeparators(folder)),
                kWhereToastSeconds);
}

} // namespace

void revealFileOrSayWhere(const QUrl& file, ToastService& toasts)
{
    const QString folder = QFileInfo(file.toLocalFile()).absolutePath();
    // The answer comes back only while the toasts are there (its context).
    revealInFileManagerAsync(file, &toasts, [&toasts, folder](bool shown) {
        if (!shown)
            sayWhere(toasts, folder);
    });
}

void openFolderOrSayWhere(const QUrl& folder, ToastService& toasts)
{
    const QString path = folder.toLocalFile();
    openFolderInFileManagerAsync(path, &toasts, [&toasts, path](bool opened) {
        if (!opened)
            sayWhere(toasts, path);
    });
}

} // namespace frambolt
