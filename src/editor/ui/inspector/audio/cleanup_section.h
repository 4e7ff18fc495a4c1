#pragma once

// The AI clean-up block that ends every audio pane: the header, the clean-up estimate card,
// the status card (whether the clip plays cleaned audio), the seven clean-up switches of the
// app model, the clean button and the status line. It reads the editor and the app model on
// every refresh and keeps nothing of its own; the button hands the clip to the clean-up queue.
// Without sign-in or a cloud project the button is disabled and the line under it says why.
//
// Thread contract: main thread only.

#include <QColor>
#include <QUuid>
#include <QWidget>

#include "project/timeline_model.h"

#include <array>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace frambolt {

class CleanupEstimateCard;
class AudioCleanupController;
class EditorReadPort;

class CleanupStatusCard : public QWidget {
public:
    explicit CleanupStatusCard(QWidget* parent = nullptr);
    void showStatus(const QString& title, const QString& detail, const QColor& tint);
    QString title() const;
    QString detail() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_badge = nullptr;
    QLabel* m_detail = nullptr;
};

class CleanupSection : public QWidget {
public:
    CleanupSection(const EditorReadPort& reads, AudioCleanupController& cleanup,
                   const QUuid& clipID, QWidget* parent = nullptr);
    void refresh();

    QPushButton& cleanButton() const { return *m_button; }
    const CleanupStatusCard& statusCard() const { return *m_status; }
    // In the order the switches are listed: normalise, studio sound, background noise, keep
    // music, long silences, stutters, filler sounds.
    QCheckBox& option(int index) const { return *m_options[std::size_t(index)]; }
    // The status line's text; empty when no line shows.
    QString statusLineText() const;
    // Why the button is disabled when the backend cannot be used; empty otherwise.
    QString backendNoteText() const;

private:
    void optionToggled(int index, bool on);
    std::optional<TimelineClip> clip() const;

    const EditorReadPort& m_reads;
    AudioCleanupController& m_cleanup;
    QUuid m_clipID;
    CleanupEstimateCard* m_estimate = nullptr;
    CleanupStatusCard* m_status = nullptr;
    std::array<QCheckBox*, 7> m_options{};
    QWidget* m_keepMusicRow = nullptr;
    QPushButton* m_button = nullptr;
    QLabel* m_backendNote = nullptr;
    QLabel* m_statusLine = nullptr;
};

} // namespace frambolt
