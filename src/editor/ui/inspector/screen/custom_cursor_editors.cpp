/*
 * Lets the user upload, replace or clear the custom cursor pictures, one block for the selected
 * kind and one for the shared picture. Presses go to the screen layer's cursor commands, and
 * nothing chosen is stored in the widget. What it shows is rebuilt by refresh from the editor
 * state and the selected clip's trace. The class does not subscribe to changes: refresh runs once
 * at construction, and afterwards whoever holds the widget has to call it.
 */
#include "editor/ui/inspector/screen/custom_cursor_editors.h"

#include "editor/editing_context/timeline_editing_context.h"
#include "editor/editor_read_port.h"
#include "editor/model/screen/screen_cursor_rules.h"
#include "editor/ui/inspector/screen/screen_pane_parts.h"
#include "editor/screen/screen_layer_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace frambolt {

namespace {

const QString kFormatsNote = QStringLiteral(
    "PNG, SVG, JPG, JPEG, or GIF up to 10 MB. Square 128 px or 256 px is recommended.");

QPushButton* smallCursorButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    QFont font = button->font();
    font.setPointSizeF(11);
    button->setFont(font);
    // The Maximum policy stops the button from growing beyond its size hint, so the row's spare
    // width goes to the stretch after the buttons.
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

QString cursorFileName(const QUrl& url)
{
    // QUrl::path returns the decoded path, so a file stored as "my%20arrow.png" in the URL reads
    // "my arrow.png".
    return QFileInfo(url.path()).fileName();
}

// Text and opacity are set together because refresh reuses one label for a file name and for
// fainter hints. The palette is a copy, so it has to be set back on the label to take effect.
void setText(QLabel& label, const QString& text, double opacity)
{
    label.setText(text);
    QPalette p = label.palette();
    p.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, float(opacity)));
    label.setPalette(p);
}

} // namespace

CustomCursorFileChooser customCursorFileDialog(QWidget* parent)
{
    // The parent is captured as a bare pointer and must still exist when the chooser runs. The
    // editors pass themselves and own the resulting function, so that holds for their default
    // chooser.
    return [parent](const QString& title, const QUrl& start) -> std::optional<QUrl> {
        // A start that is not a file URL becomes an empty path here, which leaves the starting
        // folder to the dialog.
        QFileDialog dialog(parent, title, start.toLocalFile());
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("Cursor images (*.png *.svg *.jpg *.jpeg *.gif)"));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Use Cursor"));
        dialog.setToolTip(kFormatsNote);
        // exec blocks in its own event loop until the dialog closes, so other events of the
        // program can be handled meanwhile.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
            return std::nullopt;
        return dialog.selectedUrls().front();
    };
}

CustomCursorEditors::CustomCursorEditors(const EditorReadPort& reads,
                                         ScreenLayerController& screenLayer, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_screenLayer(screenLayer),
      m_chooser(customCursorFileDialog(this))
{
    setObjectName(QStringLiteral("customCursorEditors"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // Builds one title, button row and text line, and hands the widgets back through the reference
    // parameters. Both blocks come from here and so look alike; texts left empty are filled in
    // below or by refresh.
    auto block = [&](QLabel*& title, QPushButton*& upload, QPushButton*& clear, QLabel*& text) {
        auto* column = new QWidget(this);
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->setSpacing(10);
        title = screen_pane::label({}, 11.5, 0.82, column, true);
        columnLayout->addWidget(title);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        upload = smallCursorButton({}, column);
        clear = smallCursorButton({}, column);
        buttons->addWidget(upload);
        buttons->addWidget(clear);
        buttons->addStretch(1);
        columnLayout->addLayout(buttons);
        text = screen_pane::label({}, 11, 0.58, column);
        columnLayout->addWidget(text);
        layout->addWidget(column);
    };
    block(m_variantTitle, m_uploadVariant, m_clearVariant, m_variantText);
    // This title never changes after construction, so no member keeps it; its column widget owns
    // it.
    QLabel* sharedTitle = nullptr;
    block(sharedTitle, m_uploadShared, m_clearShared, m_sharedText);
    sharedTitle->setText(QStringLiteral("Shared fallback"));
    m_clearShared->setText(QStringLiteral("Clear Shared"));
    m_clearVariant->setText(QStringLiteral("Clear Variant"));
    layout->addWidget(screen_pane::label(kFormatsNote, 11, 0.62, this));
    layout->addWidget(screen_pane::label(
        QStringLiteral("Frambolt uses the top-left pixel as the click hotspot. Keep the pointer "
                       "tip there with minimal padding."),
        11, 0.56, this));

    // The click handlers capture the object behind this reference, so the cursor commands must
    // outlive this widget.
    ScreenCursorCommands& commands = screenLayer.cursor();
    // The kind selected at the moment of the press.
    connect(m_uploadVariant, &QPushButton::clicked, this,
            [this] { choose(m_reads.state().cursorPreview.selectedCursorPreviewKind); });
    connect(m_clearVariant, &QPushButton::clicked, this, [this, &commands] {
        commands.clearVariant(m_reads.state().cursorPreview.selectedCursorPreviewKind);
    });
    // An empty kind stands for the shared picture throughout choose and the commands it calls.
    connect(m_uploadShared, &QPushButton::clicked, this, [this] { choose(std::nullopt); });
    connect(m_clearShared, &QPushButton::clicked, this,
            [&commands] { commands.clearSharedImage(); });
    // Sets the remaining texts and hides the clear buttons that have nothing to clear before the
    // widget is first shown.
    refresh();
}

void CustomCursorEditors::choose(std::optional<MouseTraceCursorKind> kind)
{
    ScreenCursorCommands& commands = m_screenLayer.cursor();
    // Checked before the dialog opens, so the user is not asked for a file when no screen clip is
    // selected. An empty chooser is caught too, since calling an empty std::function throws.
    if (!m_reads.timelineContext().selectedScreenClip() || !m_chooser)
        return;
    const QString title = kind ? QStringLiteral("Choose ") + screen_cursor::kindTitle(*kind) +
                                     QStringLiteral(" Cursor")
                               : QStringLiteral("Choose Custom Cursor");
    // The kind was fixed at the press, so the file goes to the kind named in the dialog's title
    // even if the selection changes while the dialog is open. A cancelled dialog changes nothing.
    if (const std::optional<QUrl> chosen = m_chooser(title, commands.dialogStartFolder(kind)))
        commands.setCustomImage(kind, *chosen);
}

void CustomCursorEditors::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const SegmentLookState& look = m_reads.state().look;
    const auto trace = m_screenLayer.cursor().selectedClipTrace();
    // Refers to what trace holds, so trace has to stay alive until the shared picture is resolved;
    // null when there is no trace.
    const MouseTraceFile* file = trace ? &*trace : nullptr;
    const MouseTraceCursorKind kind = m_reads.state().cursorPreview.selectedCursorPreviewKind;
    const auto variants = screen_cursor::resolvedImagesByKind(look);
    // An iterator into the local map, which must therefore outlive the uses of variant below. The
    // map is keyed by the kind's raw string, not by the enum.
    const auto variant = variants.find(MouseTraceCursorKinds::rawValue(kind));
    const std::optional<QUrl> shared = screen_cursor::resolvedSharedImage(look, file);

    m_variantTitle->setText(QStringLiteral("Custom ") + screen_cursor::kindTitle(kind));
    const bool hasVariant = variant != variants.end();
    m_uploadVariant->setText(hasVariant ? QStringLiteral("Replace Variant")
                                        : QStringLiteral("Upload Variant"));
    m_clearVariant->setVisible(hasVariant);
    // The order mirrors which picture wins: the kind's own variant, then the shared one, then the
    // system cursor. With both a variant and a shared picture set, only the variant's file is
    // named here.
    if (hasVariant)
        setText(*m_variantText, cursorFileName(variant->second), 0.72);
    else if (shared)
        setText(*m_variantText, QStringLiteral("Using shared fallback: ") + cursorFileName(*shared),
                0.62);
    else
        setText(*m_variantText,
                QStringLiteral("No variant override yet. This cursor will use the system cursor "
                               "until you upload one or add a shared fallback."),
                0.58);

    // This block does not depend on the selected kind, so the shared picture can be replaced or
    // cleared even while that kind has its own variant.
    m_uploadShared->setText(shared ? QStringLiteral("Replace Shared Image")
                                   : QStringLiteral("Upload Shared Image"));
    m_clearShared->setVisible(shared.has_value());
    if (shared)
        setText(*m_sharedText, cursorFileName(*shared), 0.72);
    else
        setText(*m_sharedText,
                QStringLiteral("Applies to any cursor variant that does not have its own custom "
                               "image."),
                0.58);
}

} // namespace frambolt
