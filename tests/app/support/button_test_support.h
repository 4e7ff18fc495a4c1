#pragma once

// Pressing buttons by their titles in the shell's tests.

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace frambolt::test {

// Clicks the first button below `root` titled `text`; a test failure when there is none.
inline void clickButton(QWidget& root, const QString& text)
{
    for (auto* button : root.findChildren<QAbstractButton*>()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

} // namespace frambolt::test
