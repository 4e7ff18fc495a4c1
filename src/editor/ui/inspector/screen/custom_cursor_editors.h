#pragma once

// The Custom style's editors below the preview grid: the selected kind's variant (upload or
// replace, clear, and what it is drawn with now), the shared picture every kind without a
// variant uses (upload or replace, clear), and the notes on formats and the hotspot. A chosen
// file goes through the screen layer's cursor commands, which check and copy it; the outcome is
// the editor's alert.
//
// Thread contract: main thread only. The file dialog is modal.

#include "core/cursor_kind.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace frambolt {

class EditorReadPort;
class ScreenLayerController;

// Asks for one picture: the dialog's title and starting folder in, the chosen file out (none
// when cancelled).
using CustomCursorFileChooser =
    std::function<std::optional<QUrl>(const QString& title, const QUrl& startFolder)>;
// The standard chooser: a modal QFileDialog for PNG, SVG, JPG, JPEG and GIF files.
CustomCursorFileChooser customCursorFileDialog(QWidget* parent);

class CustomCursorEditors : public QWidget {
    Q_OBJECT
public:
    CustomCursorEditors(const EditorReadPort& reads, ScreenLayerController& screenLayer,
                        QWidget* parent = nullptr);

    void setFileChooser(CustomCursorFileChooser chooser) { m_chooser = std::move(chooser); }

    QLabel& variantTitle() const { return *m_variantTitle; }
    QPushButton& uploadVariantButton() const { return *m_uploadVariant; }
    QPushButton& clearVariantButton() const { return *m_clearVariant; }
    QLabel& variantText() const { return *m_variantText; }
    QPushButton& uploadSharedButton() const { return *m_uploadShared; }
    QPushButton& clearSharedButton() const { return *m_clearShared; }
    QLabel& sharedText() const { return *m_sharedText; }

    void refresh();

private:
    // Runs the chooser for the kind (none: the shared picture) and hands the file on.
    void choose(std::optional<MouseTraceCursorKind> kind);

    const EditorReadPort& m_reads;
    ScreenLayerController& m_screenLayer;
    CustomCursorFileChooser m_chooser;
    QLabel* m_variantTitle = nullptr;
    QPushButton* m_uploadVariant = nullptr;
    QPushButton* m_clearVariant = nullptr;
    QLabel* m_variantText = nullptr;
    QPushButton* m_uploadShared = nullptr;
    QPushButton* m_clearShared = nullptr;
    QLabel* m_sharedText = nullptr;
};

} // namespace frambolt
