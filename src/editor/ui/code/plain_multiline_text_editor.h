#pragma once

// A plain multi-line text editor in a font and colour its owner chooses, bound two-way to a
// text and to keyboard focus (the publish panel's prompt texts).
//
// Thread contract: main thread only.

#include "editor/ui/code/focus_reporting_text_edit.h"

namespace frambolt {

class PlainMultilineTextEditor : public FocusReportingTextEdit {
    Q_OBJECT
public:
    explicit PlainMultilineTextEditor(QWidget* parent = nullptr);

    // The owner's update: font and colour for the whole text (and what is typed later), the
    // bound text when it differs, with the selection kept inside it, then focus.
    void applyOwnerState(const QString& text, bool focused, const QFont& font,
                         const QColor& textColor);
    // The binding's write: every user edit with the whole text.
    std::function<void(const QString&)> textEdited;

private:
    void applyText(const QString& text);
    void applyConfiguration();

    QFont m_font;
    QColor m_textColor = Qt::white;
    bool m_isApplyingProgrammaticUpdate = false;
};

} // namespace frambolt
