#pragma once

// What the files of mainForm share (see the top of mainForm.h): the tab
// strip's order, the focus tag of the busy convention, the coloured status
// line and the builders of a page's controls. Only those files include it.

#include <QColor>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include <initializer_list>

namespace mainFormInternal {

inline constexpr int kFocusAfterCommandTag = 1;
inline constexpr int kSetPowerSourceTab = 1;
inline constexpr int kMiscellaneousTab = 4;
inline constexpr int kTripUnitDbTab = 8;
inline constexpr int kSetSwitchesTab = 9;
inline constexpr int kPulseCurrentTab = 10;

inline const QColor kStatusGreen(0, 255, 0);
inline const QColor kStatusRed(255, 0, 0);

inline void showStatus(QLabel *label, const QString &text, const QColor &colour)
{
    label->setText(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->show();
}

inline QPushButton *button(QWidget *page, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, page);
    b->setObjectName(name);
    return b;
}

inline QLabel *label(QWidget *page, const QString &name, const QString &text = QString(), bool hidden = false)
{
    auto *l = new QLabel(text, page);
    l->setObjectName(name);
    l->setVisible(!hidden);
    return l;
}

// A page whose controls would not fit one above the other: columns side by
// side, each from the top, then lines across the whole page below them.
inline void columns(QWidget *page, std::initializer_list<std::initializer_list<QWidget *>> columnWidgets,
                    std::initializer_list<QWidget *> across = {})
{
    auto *grid = new QGridLayout(page);
    int column = 0;
    for (const auto &widgets : columnWidgets) {
        auto *stack = new QVBoxLayout;
        for (QWidget *w : widgets)
            stack->addWidget(w);
        stack->addStretch();
        grid->addLayout(stack, 0, column++);
    }
    int row = 1;
    for (QWidget *w : across)
        grid->addWidget(w, row++, 0, 1, column);
    grid->setRowStretch(row, 1);
}

} // namespace mainFormInternal
