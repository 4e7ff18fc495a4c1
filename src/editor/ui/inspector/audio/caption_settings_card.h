#pragma once

// The cards beside the caption and clean-up buttons of the audio inspectors: what a run will
// roughly cost in AI tokens ("Approx spend", the compact token count and the audio length)
// and, for captions, the caption dictionary and the words per caption (1…20). The settings
// live on the app model; the card reads and writes them through its binding and keeps
// nothing of its own besides the dictionary editor's focus.
//
// Thread contract: main thread only.

#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QPlainTextEdit;

namespace frambolt {

class MediaGallerySymbolButton;

// The app model's caption settings as the card sees them.
struct CaptionSettingsBinding {
    std::function<QString()> dictionary;
    std::function<void(const QString&)> setDictionary;
    std::function<int()> wordsPerSegment;
    std::function<void(int)> setWordsPerSegment;
};

// "Approx spend" with "~1.5k tokens" over "42.5s".
class ApproximateTokenSpendRow : public QWidget {
public:
    explicit ApproximateTokenSpendRow(QWidget* parent = nullptr);
    void setSpend(std::int64_t tokenCount, double durationSeconds);
    QString tokenText() const;
    QString durationText() const;

private:
    QLabel* m_tokens = nullptr;
    QLabel* m_duration = nullptr;
};

// A rounded card: black 0.18 with a white 0.08 hairline, radius 10, margin 10.
class InspectorEstimateCard : public QWidget {
public:
    explicit InspectorEstimateCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The caption card: dictionary, spend row, words per caption.
class CaptionSettingsCard : public InspectorEstimateCard {
public:
    explicit CaptionSettingsCard(CaptionSettingsBinding binding, QWidget* parent = nullptr);

    // The clip's caption estimate and the seconds of audio it sends.
    void setSpend(std::int64_t tokenCount, double durationSeconds);
    // Reads the settings again (the app model changed them).
    void refresh();

    QPlainTextEdit& dictionaryEditor() const { return *m_dictionary; }
    bool isPlaceholderVisible() const;
    MediaGallerySymbolButton& minusButton() const { return *m_minus; }
    MediaGallerySymbolButton& plusButton() const { return *m_plus; }
    QString wordsPerCaptionText() const;
    const ApproximateTokenSpendRow& spendRow() const { return *m_spend; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildDictionary();
    QWidget* buildWordsPerCaption();
    void stepWords(int delta);

    CaptionSettingsBinding m_binding;
    QPlainTextEdit* m_dictionary = nullptr;
    QLabel* m_placeholder = nullptr;
    QWidget* m_dictionaryBox = nullptr;
    ApproximateTokenSpendRow* m_spend = nullptr;
    QLabel* m_words = nullptr;
    MediaGallerySymbolButton* m_minus = nullptr;
    MediaGallerySymbolButton* m_plus = nullptr;
    bool m_isDictionaryFocused = false;
};

// The clean-up card: the spend row only.
class CleanupEstimateCard : public InspectorEstimateCard {
public:
    explicit CleanupEstimateCard(QWidget* parent = nullptr);
    void setSpend(std::int64_t tokenCount, double durationSeconds);

private:
    ApproximateTokenSpendRow* m_spend = nullptr;
};

} // namespace frambolt
