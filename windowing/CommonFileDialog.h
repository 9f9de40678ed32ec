#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The common file dialog of a window: asks for one file to open or to save
// to, with no filter, default extension or title of its own. A cancelled
// dialog gives std::nullopt.
class CommonFileDialog
{
public:
    enum Kind { Open, Save };

    // Open: only an existing file can be chosen. Save: asks before an
    // existing file is replaced.
    std::optional<QString> showOpen(QWidget *owner) const;
    std::optional<QString> showSave(QWidget *owner) const;

    // Tests only: every dialog is answered by this function instead of being
    // shown; an empty function shows real dialogs again.
    using Answer = std::function<std::optional<QString>(Kind kind)>;
    static void setAnswerForTests(Answer answer);

private:
    std::optional<QString> show(Kind kind, QWidget *owner) const;
};
