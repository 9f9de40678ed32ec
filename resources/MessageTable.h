#pragma once

#include <QString>

// The program's numbered message texts (ids 101 to 364), loaded by
// language index x 1000 + base id; the language index is 0 for the run.
namespace MessageTable {

constexpr int kLanguageIndex = 0;

QString text(int baseId);
bool contains(int baseId);

} // namespace MessageTable
