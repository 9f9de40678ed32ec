#pragma once

#include <QString>

#include <optional>

// The console's numeric boxes: a box is checked only when its command button
// is pressed. A rejected box shows one OK box without icon naming the field
// and its bounds, then gets back the text of its last accepted value, all of
// it selected; nothing is sent.
//
//   const FieldValidation::Field dcLevel{MsgId::kDCCurrentSourceAmplitude, -2.38f, 2.38f};
//   const std::optional<float> level = FieldValidation::accepted(box->text(), dcLevel);
//   if (!level) {
//       showCommandText(FieldValidation::errorText(dcLevel));
//       box->setText(FieldValidation::keptText(lastDcLevel));
//       box->selectAll();
//       return;
//   }
namespace FieldValidation {

struct Field
{
    int messageId;
    float lower;
    float upper;
    // Only "above lower": the bound itself is refused and there is no upper.
    bool aboveLowerOnly = false;
};

// Inclusive single-precision bounds (or strictly above lower).
bool withinBounds(float value, const Field &field);
// The number when the text converts to a Single (TypedNumber) and the
// number lies within the bounds.
std::optional<float> accepted(const QString &text, const Field &field);
// "<field message>you must enter a value between <lower> and <upper>", or
// "<field message><lower>" for a field that must only lie above its bound.
QString errorText(const Field &field);
// The shortest decimal text of a kept value, as a box shows it.
QString keptText(float value);

} // namespace FieldValidation
