#pragma once

// What a widget is given of the editor's commit core: the working state and what lies beside
// it, to read, and the one change notice. Nothing here writes; a widget changes the state only
// through the commands of the controllers it is given. The core (FramboltEditorView) is one.
//
// Change notice: `changed` goes out once after every command that changed the state, naming
// the kinds it changed, and once a tick of the playback clock (the time alone where nothing
// else moved). A widget follows it with followEditorChanges (shell/editor_change_follow.h).
//
// Thread contract: main thread only.

#include "editor/editor_change.h"
#include "editor/editor_settings.h"
#include "editor/model/document/project_snapshot.h"
#include "editor/model/editor_undo_history.h"
#include "editor/model/editor_view_state.h"
#include "editor/model/text_fonts/editor_text_fonts.h"

#include <QObject>

namespace frambolt {

class TimelineEditingContext;

class EditorReadPort : public QObject {
    Q_OBJECT
public:
    explicit EditorReadPort(QObject* parent = nullptr);
    ~EditorReadPort() override;

    virtual const EditorViewState& state() const = 0;
    // The stored settings the panes show.
    virtual const EditorSettings& settings() const = 0;
    // The publish panel's form.
    virtual const ProjectPublishForm& publishForm() const = 0;
    // The timeline's queries over the state: its length, the selected screen clip, the look's
    // owner segment.
    virtual const TimelineEditingContext& timelineContext() const = 0;
    virtual const EditorUndoHistory& undoHistory() const = 0;
    // The fonts text layers draw with and the families the font picker offers.
    virtual const EditorTextFonts& textFonts() const = 0;
    // Whether the start-up sequence of the shown editor has run.
    virtual bool hasStarted() const = 0;

signals:
    void changed(frambolt::EditorChange change);
};

} // namespace frambolt
