/*
 * Reads single settings from JSON, giving the caller's fallback when a value is absent or has the
 * wrong type.
 */
#include "simkit/SimKitOptions.h"

#include <QJsonDocument>

namespace SimKitOptions {

qint64 integer(const QJsonValue &value, qint64 fallback)
{
    // A JSON number loses its fraction here: 2.9 becomes 2.
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().toLongLong(&ok, 0);
        return ok ? n : fallback;
    }
    return fallback;
}

float number(const QJsonValue &value, float fallback)
{
    return value.isDouble() ? float(value.toDouble()) : fallback;
}

QJsonObject objectOrDefault(const QJsonObject &parent, const QString &key, const char *fallbackJson)
{
    if (parent.value(key).isObject())
        return parent.value(key).toObject();
    // Fallback text that is not a JSON object yields an empty object.
    return QJsonDocument::fromJson(fallbackJson).object();
}

} // namespace SimKitOptions
