#include "app/AppMessageBox.h"

#include "platform/VersionInfo.h"

#include <QMessageBox>

namespace AppMessageBox {

void inform(QWidget *owner, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, VersionInfo::applicationTitle(), text, QMessageBox::Ok, owner);
    box.exec();
}

bool confirm(QWidget *owner, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, VersionInfo::applicationTitle(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

} // namespace AppMessageBox
