#pragma once

// The publish panel's buttons: one shared hover highlight (the editor's publish hover group,
// so at most one button is highlighted) and the small indigo button.
//
// Thread contract: main thread only.

#include <QAbstractButton>
#include <QString>

namespace frambolt {

class EditorReadPort;
class WorkspaceController;

enum class ProjectPublishHoverButtonTarget {
    chooseCover,
    coverGenerateHeader,
    metadataGenerateHeader,
    metadataGenerateAction,
    addCoverImages,
    selectCoverMedia,
    coverGenerateAction,
    publishFramboltShare,
    copyFramboltShare,
    publishYouTube,
    publishX,
};

// The ID a target holds in the publish hover group.
QString publishHoverID(ProjectPublishHoverButtonTarget target);

// Gives `button` the shared highlight: entering it takes the publish hover group, leaving it
// clears the group only while the group still holds it; while highlighted it is drawn
// 0.025 brighter at full opacity, otherwise at opacity 0.97.
void attachPublishHoverHighlight(QWidget* button, const EditorReadPort& reads,
                                 WorkspaceController& workspace,
                                 ProjectPublishHoverButtonTarget target);

// The small indigo button: a 9 pt semibold label on one line, 11 pt side padding, 22 pt
// high, in a 5 pt rounded rectangle.
class ProjectPublishCompactButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ProjectPublishCompactButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    struct Look {
        double labelOpacity;
        double fillOpacity;
        double borderOpacity;
        double buttonOpacity;
    };
    static Look look(bool enabled, bool pressed);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace frambolt
