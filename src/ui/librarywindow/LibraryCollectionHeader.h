#pragma once

#include "core/library/LibrarySelection.h"
#include "core/library/PromptDisplayMode.h"
#include "core/settings/AppLanguage.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace kestrum {

class SymbolView;

// The collection column's header: what is selected, how many prompts it
// shows, the delete button for picked screenshots, and the density switch.
class LibraryCollectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit LibraryCollectionHeader(QWidget* parent = nullptr);

    void update(const LibrarySelection& selection, qsizetype count, qsizetype picks, PromptDisplayMode mode,
                AppLanguage language);

    static QString selectionSymbol(const LibrarySelection& selection);
    static QString selectionTitle(const LibrarySelection& selection, AppLanguage language);

    QLabel* titleLabel() const { return m_title; }
    QLabel* countLabel() const { return m_count; }
    SymbolView* countIcon() const { return m_countIcon; }
    // The count's pill: its symbol and its label.
    QWidget* countPill() const { return m_countPill; }
    QPushButton* deleteSelectedButton() const { return m_deleteSelected; }
    QToolButton* modeButton(PromptDisplayMode mode) const;
    QWidget* modeSwitch() const { return m_modeSwitch; }

signals:
    void deleteSelectedClicked();
    void displayModeChosen(PromptDisplayMode mode);

private:
    SymbolView* m_symbol = nullptr;
    QLabel* m_hash = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    SymbolView* m_countIcon = nullptr;
    QWidget* m_countPill = nullptr;
    QPushButton* m_deleteSelected = nullptr;
    QWidget* m_modeSwitch = nullptr;
    QToolButton* m_compact = nullptr;
    QToolButton* m_comfortable = nullptr;
};

} // namespace kestrum
