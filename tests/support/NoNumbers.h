#pragma once

#include <QStringList>

// Texts a user may type into a number box that are no finite number of a
// Single: not a number, the infinities in their spellings, a number beyond
// the type, empty and blank.
inline const QStringList kNoNumbers{QStringLiteral("nan"),  QStringLiteral("inf"), QStringLiteral("-inf"),
                                    QStringLiteral("infinity"), QStringLiteral("1e40"), QString(),
                                    QStringLiteral("   ")};
