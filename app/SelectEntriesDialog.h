#pragma once

#include <QDialog>
#include <QVector>

class QListWidget;
class QPushButton;

// Lets the user pick test files from the kit's directory.
class SelectEntriesDialog : public QDialog
{
    Q_OBJECT

public:
    static SelectEntriesDialog *instance();

    // Loads the dialog, shows it modally over owner and returns when it closed.
    void showModal(QWidget *owner);

    // Entries selected when the dialog was confirmed; 0 after Cancel.
    int numSelections() const { return m_numSelections; }
    // Directory indexes of the selected entries in list order (a copy).
    QVector<int> selectedIndexes() const { return m_selectedIndexes; }

    QListWidget *lstTestkitFiles = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SelectEntriesDialog();

    void Form_Load();
    void confirmSelection();

    int m_numSelections = 0;
    QVector<int> m_selectedIndexes;
};
