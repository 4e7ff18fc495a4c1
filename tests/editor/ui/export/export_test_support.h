#pragma once

// An editor over a ten-second screen clip, its settings in a temporary home, for the export
// panel and progress screen tests.

#include "editor/support/one_segment_editor_fixture.h"

#include <QDir>
#include <QWidget>

namespace frambolt::test {

class ExportEditorTest : public OneSegmentEditorTest {
protected:
    ExportEditorTest() : OneSegmentEditorTest(10) {}

    // Saves a picture of the widget when FRAMBOLT_SCREENSHOT_DIR names a folder.
    static void screenshot(QWidget& widget, const QString& name)
    {
        if (const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !dir.isEmpty())
            widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

} // namespace frambolt::test
