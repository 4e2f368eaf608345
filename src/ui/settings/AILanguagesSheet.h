#pragma once

#include "core/settings/AppLanguage.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kestrum {

class AILanguageSupportService;
class AILanguagesModel;

// Which of the thirteen languages have sentence embeddings here ("Full AI")
// and which are searched by keywords only, with what to install for the
// latter and a re-probe. Shown window-modal over the settings; a new sheet
// (and model) for every showing.
class AILanguagesSheet : public QDialog {
    Q_OBJECT
public:
    AILanguagesSheet(AILanguageSupportService& service, AppLanguage language, QWidget* parent = nullptr);
    ~AILanguagesSheet() override;

    AILanguagesModel& model() { return *m_model; }
    // The row widget of a language, null before the list is shown.
    QWidget* row(const QString& code) const;
    // The open info or packages popup, if any.
    QWidget* popup() const { return m_popup; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildList();
    void updateFooter();
    void showInfo(const QString& code, QWidget* anchor);
    void showPackages(const QString& code, QWidget* anchor);
    void openPopup(QWidget* popup, QWidget* anchor);

    AppLanguage m_language;
    AILanguagesModel* m_model;
    bool m_loadStarted = false;
    QStackedWidget* m_body = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QPushButton* m_recheck = nullptr;
    QWidget* m_checking = nullptr;
    QLabel* m_count = nullptr;
    // Explains the enable buttons: shown only while the list has one.
    QLabel* m_hint = nullptr;
    QPointer<QWidget> m_popup;
};

} // namespace kestrum
