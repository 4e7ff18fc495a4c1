#pragma once

// The timing blocks of a selected clip, lent to the screen-layer and camera panes.
//
// Screen clip: "Trim" (the clip's place in its source, one undo step per drag), "Mute",
// "Replace file", "Transition" and "Animation Timing".
// Camera clip: "Transition", "Replace file" and the layout actions "Apply to all layers",
// "Reset all" and "Delete". The start values of an intro (and a camera clip's timing) are
// the host pane's own rows.
//
// Thread contract: main thread only.

#include <QUrl>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace frambolt {

class EditorReadPort;
class InspectorBindingsController;
class LayerTimingController;
class RangeTrack;
class TimingPickerRow;
class TimingRowHeader;
class TransitionRangeRow;
class TransitionStartValuesSection;

// Asks for one picture or movie; an empty URL when the user cancels. The default is a modal
// file dialog limited to the media a clip can show.
using ClipMediaFileChooser = std::function<QUrl(QWidget* parent)>;
QUrl chooseClipMediaFile(QWidget* parent);

// The switch look of a check box (the mute rows): a pill that turns indigo when on.
void styleMuteSwitch(QCheckBox& box);

// "Replace file": the clip's file name over a bordered button.
class ClipReplaceFileRow : public QWidget {
    Q_OBJECT
public:
    explicit ClipReplaceFileRow(QWidget* parent = nullptr);
    // "--" and a disabled button without a file name.
    void showFile(const QString& fileName, bool enabled);
    QPushButton& button() const { return *m_button; }
    QLabel& fileName() const { return *m_fileName; }

signals:
    void replaceRequested();

private:
    QLabel* m_fileName = nullptr;
    QPushButton* m_button = nullptr;
};

class ScreenTimingRows : public QWidget {
    Q_OBJECT
public:
    ScreenTimingRows(const EditorReadPort& reads, LayerTimingController& layerTiming,
                     InspectorBindingsController& bindings, QWidget* parent = nullptr);
    void refresh();
    void setFileChooser(ClipMediaFileChooser chooser) { m_chooser = std::move(chooser); }

    TimingRowHeader& trimHeader() const { return *m_trimHeader; }
    QLabel& trimPlaceholder() const { return *m_trimPlaceholder; }
    RangeTrack& trimTrack() const { return *m_trimTrack; }
    QCheckBox& muteSwitch() const { return *m_mute; }
    ClipReplaceFileRow& replaceRow() const { return *m_replace; }
    TransitionRangeRow& transitionRow() const { return *m_transition; }
    TimingPickerRow& timingRow() const { return *m_timing; }

private:
    const EditorReadPort& m_reads;
    LayerTimingController& m_layerTiming;
    ClipMediaFileChooser m_chooser = chooseClipMediaFile;
    TimingRowHeader* m_trimHeader = nullptr;
    QLabel* m_trimPlaceholder = nullptr;
    RangeTrack* m_trimTrack = nullptr;
    QCheckBox* m_mute = nullptr;
    ClipReplaceFileRow* m_replace = nullptr;
    TransitionRangeRow* m_transition = nullptr;
    TimingPickerRow* m_timing = nullptr;
};

class CameraTimingRows : public QWidget {
    Q_OBJECT
public:
    CameraTimingRows(const EditorReadPort& reads, LayerTimingController& layerTiming,
                     InspectorBindingsController& bindings, QWidget* parent = nullptr);
    void refresh();
    void setFileChooser(ClipMediaFileChooser chooser) { m_chooser = std::move(chooser); }

    TransitionRangeRow& transitionRow() const { return *m_transition; }
    ClipReplaceFileRow& replaceRow() const { return *m_replace; }
    QPushButton& applyToAllButton() const { return *m_applyToAll; }
    QPushButton& resetButton() const { return *m_reset; }
    QPushButton& deleteButton() const { return *m_delete; }

private:
    const EditorReadPort& m_reads;
    InspectorBindingsController& m_bindings;
    ClipMediaFileChooser m_chooser = chooseClipMediaFile;
    TransitionRangeRow* m_transition = nullptr;
    ClipReplaceFileRow* m_replace = nullptr;
    QPushButton* m_applyToAll = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace frambolt
