#include "windowing/AnsiPlainTextEdit.h"

#include "platform/AnsiCodec.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace {

// What the box takes of text: the characters the code page holds, and the
// box's own line breaks (saved as CR LF).
QString takenPart(const QString &text)
{
    QString taken;
    taken.reserve(text.size());
    for (QChar c : text) {
        if (AnsiCodec::canEncode(c) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            taken += c;
    }
    return taken;
}

} // namespace

AnsiPlainTextEdit::AnsiPlainTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

QString AnsiPlainTextEdit::textWithCrLf() const
{
    // The raw text separates blocks with paragraph separators and holds
    // Shift+Return as a line separator.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

void AnsiPlainTextEdit::keyPressEvent(QKeyEvent *e)
{
    const QString taken = takenPart(e->text());
    if (taken == e->text()) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    if (taken.isEmpty()) {
        e->accept();
        return;
    }
    QKeyEvent keptPart(e->type(), e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                       e->nativeModifiers(), taken, e->isAutoRepeat(), e->count());
    QPlainTextEdit::keyPressEvent(&keptPart);
    e->setAccepted(keptPart.isAccepted());
}

void AnsiPlainTextEdit::inputMethodEvent(QInputMethodEvent *e)
{
    const QString taken = takenPart(e->commitString());
    if (taken == e->commitString()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    QInputMethodEvent keptPart(e->preeditString(), e->attributes());
    keptPart.setCommitString(taken, e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&keptPart);
    e->setAccepted(keptPart.isAccepted());
}

// Pasting and dropping both come here.
void AnsiPlainTextEdit::insertFromMimeData(const QMimeData *source)
{
    const QString taken = takenPart(source->text());
    if (taken == source->text()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Nothing taken: a selection stays, as it does for a key not taken.
    if (taken.isEmpty())
        return;
    QMimeData keptPart;
    keptPart.setText(taken);
    QPlainTextEdit::insertFromMimeData(&keptPart);
}
