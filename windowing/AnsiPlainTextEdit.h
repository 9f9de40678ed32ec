#pragma once

#include <QPlainTextEdit>

// A plain-text box whose text is kept in the single-byte code page: a
// character the code page cannot hold is not taken, whether typed, pasted,
// dropped or committed by an input method, and the rest of what came is.
// What the box shows is then all that a file of it can hold.
class AnsiPlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit AnsiPlainTextEdit(QWidget *parent = nullptr);

    // The text as the box shows it, each line break as CR LF. Unlike
    // toPlainText() it keeps no-break spaces.
    QString textWithCrLf() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;
};
