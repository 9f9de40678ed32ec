/*
 * Runs each box from the stack with exec(), so a call returns only after the user has answered;
 * the two questions share one helper and differ only in the icon.
 */
#include "app/AppMessageBox.h"

#include "platform/VersionInfo.h"

#include <QMessageBox>

namespace AppMessageBox {

void inform(QWidget *owner, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, VersionInfo::applicationTitle(), text, QMessageBox::Ok, owner);
    box.exec();
}

namespace {

bool okOrCancel(QWidget *owner, const QString &text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, VersionInfo::applicationTitle(), text, QMessageBox::Ok | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Ok);
    // Escape and the title bar's close button count as Cancel, so both give false.
    return box.exec() == QMessageBox::Ok;
}

} // namespace

bool confirm(QWidget *owner, const QString &text)
{
    return okOrCancel(owner, text, QMessageBox::Warning);
}

bool confirmWithoutIcon(QWidget *owner, const QString &text)
{
    return okOrCancel(owner, text, QMessageBox::NoIcon);
}

} // namespace AppMessageBox
