#pragma once

// The general pane's background preview card: the segment's background drawn small with a
// caption naming it; in gradient mode the two handles of the gradient's style (a press moves
// the nearest handle to the pointer and keeps moving it until release, one undo step per
// drag), a colour well for the selected handle's colour and the style control; "Apply to all
// backgrounds" while another segment's background differs; and a drop of a picture or movie
// onto the card, which becomes the background.
//
// Thread contract: main thread only.

#include "render/backgrounds/background_presets.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;

namespace frambolt {

class BackgroundCardRenderer;
class BackgroundPictures;
class BackgroundLookController;
class CaptionsController;
class EditorReadPort;
class ImportController;
class InspectorBindingsController;
class InspectorColourWell;
class InspectorSegmentedStrip;

class BackgroundPreviewCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 112;

    BackgroundPreviewCard(const EditorReadPort& reads, BackgroundLookController& backgroundLook,
                          InspectorBindingsController& bindings, CaptionsController& captions,
                          ImportController& imports, std::shared_ptr<BackgroundPictures> pictures,
                          QWidget* parent = nullptr);

    // The caption of the card ("Wallpaper", "Color", the file's name…); empty in gradient mode.
    QString caption() const;
    BackgroundCardRenderer& renderer() const { return *m_renderer; }
    InspectorSegmentedStrip& styleControl() const { return *m_style; }
    // Present only while the selected gradient handle has a colour to edit.
    InspectorColourWell* colourWell() const { return m_well; }
    QPushButton& applyToAllButton() const { return *m_applyToAll; }
    bool isDropTargeted() const { return m_dropTargeted; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool isGradientMode() const;
    void placeOverlays();
    void moveDraggedHandle(QPointF location);
    void requestPicture();

    const EditorReadPort& m_reads;
    BackgroundLookController& m_backgroundLook;
    InspectorBindingsController& m_bindings;
    CaptionsController& m_captions;
    ImportController& m_imports;
    BackgroundCardRenderer* m_renderer = nullptr;
    InspectorSegmentedStrip* m_style = nullptr;
    QPointer<InspectorColourWell> m_well;
    std::optional<GradientControlHandle> m_wellHandle;
    QPushButton* m_applyToAll = nullptr;
    bool m_dragging = false;
    bool m_dropTargeted = false;
};

} // namespace frambolt
