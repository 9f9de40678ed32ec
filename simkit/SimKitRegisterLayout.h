#pragma once

#include "simkit/SimKitScenario.h"

#include <QVector>

// The kit's own register layouts of its stored data, written out here on the
// kit's side (not borrowed from the program's records), so a layout error in
// the program shows in tests instead of being mirrored.
namespace SimKitRegisterLayout {

constexpr int kBreakerRegisters = 43;
constexpr int kTestFileRegisters = 96;
constexpr int kTestFileNameRegisters = 10;

// The 43-register breaker block.
QVector<quint16> breaker(const SimKitScenario::Breaker &b);
// The breaker a 43-register block holds (registers past its end read 0).
SimKitScenario::Breaker breakerFrom(const QVector<quint16> &r);
// The 96-register stored test file (name, breaker, type, masks, four
// configurations, four results).
QVector<quint16> testFile(const SimKitScenario::TestFile &f);

// Length in characters, then the text two characters per register (first in
// the high byte) in (length + 1) / 2 registers: the reply of 293 and 266.
QVector<quint16> countedText(const QString &text);
// The text in exactly `registers` registers, cut to fit, zero bytes after it.
QVector<quint16> fixedText(const QString &text, int registers);
// A float as two registers, high-order word first.
void appendFloat(QVector<quint16> &registers, float value);

} // namespace SimKitRegisterLayout
