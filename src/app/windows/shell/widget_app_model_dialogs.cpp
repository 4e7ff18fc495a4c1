/*
 * Implements the application model's dialogs with Qt widgets. The open panel, source picker and
 * confirmation are each built on the stack and run modally, so the caller waits for the answer;
 * dismissing one yields nullopt or false. The folder, reveal and default-application calls hand
 * their URL on instead of asking anything, the first two with the toast service for feedback.
 * Callers get the class only through the factory at the end, as a shared AppModelDialogs.
 */
#include "app/windows/shell/widget_app_model_dialogs.h"
#include "app/windows/capture/source_segmented_list_view.h"
#include "app/windows/alerts/file_manager_feedback.h"
#include "core/main_thread_check.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace frambolt {
namespace {

constexpr int kSourceListWidth = 320;
// The tallest list shown whole: one of 220 pixels goes straight into the dialog, one of 221 into a
// scroll area of this height.
constexpr int kSourceListMaximumHeight = 220;

class WidgetAppModelDialogs final : public AppModelDialogs {
public:
    explicit WidgetAppModelDialogs(ToastService& toasts) : m_toasts(toasts) {}

    std::optional<QUrl> runOpenPanel(const OpenPanelRequest& request) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        QFileDialog dialog(nullptr, request.title);
        // The message label added below needs Qt's own dialog, whose layout can be extended; a
        // native panel offers no such grid.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setNameFilters(request.nameFilters);
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
        if (request.startFolder)
            dialog.setDirectory(*request.startFolder);
        // When the layout is not a grid the cast gives null and the panel runs without its
        // message, otherwise unchanged.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* message = new QLabel(request.message, &dialog);
            message->setObjectName(QStringLiteral("openPanelMessage"));
            message->setWordWrap(true);
            // rowCount() is one past the last row: with rows 0 to 3 in use the label lands in row
            // 4, across all columns.
            grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
        }
        // Cancelling and accepting with nothing selected give the caller the same empty answer.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
            return std::nullopt;
        return dialog.selectedUrls().constFirst();
    }

    std::optional<int> runSourcePicker(const QString& title, const QString& message,
                                       const std::vector<MediaSourceOption>& options,
                                       int selectedIndex) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("sourcePicker"));
        dialog.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&dialog);
        auto* heading = new QLabel(title, &dialog);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        layout->addWidget(heading);
        auto* informative = new QLabel(message, &dialog);
        informative->setWordWrap(true);
        layout->addWidget(informative);

        // Made without a parent because its height decides where it goes; each branch below then
        // gives it an owner, so the dialog's destruction frees it.
        auto* list = new SourceSegmentedListView(options, selectedIndex, kSourceListWidth);
        if (list->height() > kSourceListMaximumHeight) {
            auto* scroll = new QScrollArea(&dialog);
            scroll->setObjectName(QStringLiteral("sourceSegmentedScroll"));
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->viewport()->setAutoFillBackground(false);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            scroll->setFixedSize(kSourceListWidth, kSourceListMaximumHeight);
            list->move(0, 0);
            // The scroll area takes ownership of the list here, and is itself a child of the
            // dialog.
            scroll->setWidget(list);
            layout->addWidget(scroll);
        } else {
            list->setParent(&dialog);
            layout->addWidget(list);
        }

        auto* buttons = new QDialogButtonBox(&dialog);
        QPushButton* enable =
            buttons->addButton(QStringLiteral("Enable"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        // Enter accepts the current selection without a click.
        enable->setDefault(true);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);

        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // Read while `dialog` is still alive: the list belongs to it and is destroyed when this
        // function returns.
        return list->selectedIndex();
    }

    bool runConfirmation(const QString& title, const QString& message,
                         const QString& confirmLabel) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        QMessageBox box;
        box.setIcon(QMessageBox::Question);
        // The title becomes the box's main text, not its title bar, with the message in smaller
        // type beneath.
        box.setText(title);
        box.setInformativeText(message);
        QPushButton* confirm = box.addButton(confirmLabel, QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(confirm);
        box.exec();
        // The clicked button is compared because exec() gives no standard result for custom
        // buttons. Escape or closing the window counts as Cancel, the only reject button, and so
        // gives false.
        return box.clickedButton() == confirm;
    }

    void openFolder(const QUrl& folder) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        openFolderOrSayWhere(folder, m_toasts);
    }
    void revealFile(const QUrl& file) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        revealFileOrSayWhere(file, m_toasts);
    }
    void openWithDefaultApplication(const QUrl& file) override
    {
        FRAMBOLT_ASSERT_MAIN_THREAD();
        QDesktopServices::openUrl(file);
    }

private:
    ToastService& m_toasts; // where a folder or file no file manager shows is named
};

} // namespace

// The returned object keeps a reference to `toasts`, which must outlive every shared copy of the
// pointer.
std::shared_ptr<AppModelDialogs> widgetAppModelDialogs(ToastService& toasts)
{
    return std::make_shared<WidgetAppModelDialogs>(toasts);
}

} // namespace frambolt
