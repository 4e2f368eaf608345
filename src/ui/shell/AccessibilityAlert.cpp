/*
 * Shows a modal message box, waits for the user, and turns the pressed button into a choice for
 * the caller to act on. It changes nothing itself; the two messages differ by build kind, while
 * the buttons stay the same.
 */
#include "ui/shell/AccessibilityAlert.h"

#include "core/l10n/L10n.h"
#include "ui/library/PlainText.h"

#include <QMessageBox>
#include <QPushButton>

namespace kestrum {

AccessibilityAlert::Choice AccessibilityAlert::run(bool installedBuild)
{
    const AppLanguage language = currentAppLanguage();
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(QStringLiteral("Kestrum"));
    box.setText(L10n::text(QStringLiteral("accessibilityAlertTitle"), language));
    PlainText::setInformativeText(box, L10n::text(installedBuild ? QStringLiteral("accessibilityAlertMessage")
                                                                 : QStringLiteral("accessibilityDevelopmentMessage"),
                                                  language));
    QPushButton* open = box.addButton(L10n::text(QStringLiteral("openAccessibilitySettings"), language),
                                      QMessageBox::AcceptRole);
    QPushButton* again = box.addButton(L10n::text(QStringLiteral("checkAccessibilityAgain"), language),
                                       QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(L10n::text(QStringLiteral("cancel"), language), QMessageBox::RejectRole);
    // Enter picks the settings button, while Escape or closing the box counts as cancel.
    box.setDefaultButton(open);
    box.setEscapeButton(cancel);
    box.exec();
    // The buttons belong to the box, which is still alive here, so comparing pointers identifies
    // the pressed one.
    if (box.clickedButton() == open)
        return Choice::openSettings;
    if (box.clickedButton() == again)
        return Choice::checkAgain;
    return Choice::cancel;
}

} // namespace kestrum
