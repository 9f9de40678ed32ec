/*
 * Both public calls go through show(), which lets a stored function answer first and otherwise
 * turns the empty string of a cancelled dialog into std::nullopt.
 */
#include "windowing/CommonFileDialog.h"

#include <QFileDialog>

namespace {
CommonFileDialog::Answer &answerForTests()
{
    // Shared by every CommonFileDialog in the process; it starts empty, so real dialogs appear
    // until a function is set.
    static CommonFileDialog::Answer answer;
    return answer;
}
} // namespace

void CommonFileDialog::setAnswerForTests(Answer answer)
{
    answerForTests() = std::move(answer);
}

std::optional<QString> CommonFileDialog::showOpen(QWidget *owner) const
{
    return show(Open, owner);
}

std::optional<QString> CommonFileDialog::showSave(QWidget *owner) const
{
    return show(Save, owner);
}

std::optional<QString> CommonFileDialog::show(Kind kind, QWidget *owner) const
{
    if (answerForTests())
        return answerForTests()(kind);
    // getOpenFileName accepts only existing files; getSaveFileName asks
    // before it replaces one.
    const QString chosen = kind == Open ? QFileDialog::getOpenFileName(owner) : QFileDialog::getSaveFileName(owner);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}
