/*
 * Offers the present entries of the kit's file directory in a list and hands back the directory
 * indexes of those chosen. Each showModal reloads the texts and the list, then blocks until the
 * dialog closes. The OK button, a double click and Enter in the list all lead to confirmSelection,
 * which stores the result before it closes the dialog. After the return numSelections has to be
 * checked first, because the stored indexes still hold an earlier choice when nothing was
 * selected.
 */
#include "app/SelectEntriesDialog.h"

#include "link/TestFileDirEntry.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "windowing/EnterPressesButton.h"
#include "windowing/disableSysClose.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

SelectEntriesDialog *SelectEntriesDialog::instance()
{
    // Shown with the main window as owner, the dialog goes when that window
    // is unloaded; the next reference loads a new one.
    static QPointer<SelectEntriesDialog> dialog;
    if (!dialog)
        dialog = new SelectEntriesDialog;
    return dialog;
}

SelectEntriesDialog::SelectEntriesDialog()
{
    setObjectName(QStringLiteral("SelectEntriesDialog"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    lstTestkitFiles = new QListWidget(this);
    lstTestkitFiles->setObjectName(QStringLiteral("lstTestkitFiles"));
    lstTestkitFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstTestkitFiles->installEventFilter(this);
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Enter belongs to the list (it confirms there); no button takes it over,
    // but a button that has the focus takes it.
    OKButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(lstTestkitFiles, 1);
    layout->addLayout(buttons);
    resize(420, 300);

    connect(OKButton, &QPushButton::clicked, this, &SelectEntriesDialog::confirmSelection);
    connect(lstTestkitFiles, &QListWidget::itemDoubleClicked, this, &SelectEntriesDialog::confirmSelection);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    EnterPressesButton::install(this);

    disableSysClose::removeSystemMenuClose(this);
}

void SelectEntriesDialog::showModal(QWidget *owner)
{
    if (parentWidget() != owner)
        setParent(owner, windowFlags());
    Form_Load();
    exec();
}

void SelectEntriesDialog::Form_Load()
{
    setWindowTitle(MessageTable::text(MsgId::kSelectFilesVarnel));
    OKButton->setText(MessageTable::text(MsgId::kOk));
    CancelButton->setText(MessageTable::text(MsgId::kCancel));
    // Reset at loading, so that a Cancel, which stores nothing, reports 0.
    m_numSelections = 0;
    lstTestkitFiles->clear();
    const TestFileDirectory &directory = testFileDirectory();
    for (int index = 0; index < kTestFileDirectorySize; ++index) {
        if (!directory[index].present)
            continue;
        auto *item = new QListWidgetItem(directory[index].name, lstTestkitFiles);
        // Absent entries get no row, so row and directory index can differ: with only entries 0
        // and 3 present, rows 0 and 1 carry 0 and 3.
        item->setData(Qt::UserRole, index);
    }
    lstTestkitFiles->setFocus();
}

bool SelectEntriesDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstTestkitFiles && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirmSelection();
            // The key ends here; neither the list nor the dialog handles it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SelectEntriesDialog::confirmSelection()
{
    QVector<int> chosen;
    for (int row = 0; row < lstTestkitFiles->count(); ++row) {
        const QListWidgetItem *item = lstTestkitFiles->item(row);
        if (item->isSelected())
            chosen.append(item->data(Qt::UserRole).toInt());
    }
    m_numSelections = int(chosen.size());
    // Confirming with nothing selected still closes the dialog as accepted, with a count of 0 and
    // the previous indexes left in place.
    if (m_numSelections > 0)
        m_selectedIndexes = chosen;
    accept();
}
