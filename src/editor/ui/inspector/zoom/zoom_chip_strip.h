#pragma once

// The first row of the zoom tab: "Zooms" with "Import Trace", "Add Zoom" and, while a keyframe
// is selected, the trash button; below it one numbered chip per keyframe in time order (the
// empty-state text when there is none) in a scroll area without bars that fades out at its
// right edge. Pressing a chip selects its keyframe; the selected chip is scrolled into view on
// the next turn of the event loop.
//
// Thread contract: main thread only.

#include "editor/import/import_controller.h"

#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace frambolt {

class EditorReadPort;
class InspectorBindingsController;
class InspectorButtonFlow;

class ZoomChipStrip : public QWidget {
    Q_OBJECT
public:
    ZoomChipStrip(const EditorReadPort& reads, InspectorBindingsController& bindings,
                  ImportController& imports, QWidget* parent = nullptr);

    // What "Import Trace" asks for the file; unset: a file dialog for JSON files opened in the
    // folder the import starts in.
    void setMouseTraceChooser(ImportController::MouseTraceChooser chooser)
    {
        m_chooser = std::move(chooser);
    }

    QPushButton& importButton() const { return *m_import; }
    QPushButton& addButton() const { return *m_add; }
    QPushButton& deleteButton() const { return *m_delete; }
    QLabel& emptyText() const { return *m_empty; }
    QScrollArea& chipArea() const { return *m_area; }
    const std::vector<QPushButton*>& chips() const { return m_chips; }

    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildChips();
    void scrollSelectedIntoView(bool animated);
    std::optional<QUrl> chooseTraceWithDialog(const QUrl& startFolder);

    const EditorReadPort& m_reads;
    InspectorBindingsController& m_bindings;
    ImportController& m_imports;
    ImportController::MouseTraceChooser m_chooser;
    QPushButton* m_import = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    InspectorButtonFlow* m_buttons = nullptr; // import, add and delete
    QLabel* m_empty = nullptr;
    QScrollArea* m_area = nullptr;
    QWidget* m_row = nullptr;
    QWidget* m_fade = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    std::vector<QPushButton*> m_chips;
    std::vector<QUuid> m_chipIDs;
    std::optional<QUuid> m_shownSelection;
    bool m_scrolledOnce = false;
};

} // namespace frambolt
