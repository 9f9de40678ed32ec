#pragma once

#include <QJsonObject>
#include <QJsonValue>

// Reading the settings of the scenario's "options" object: every key is
// optional, so each read names its fallback.
namespace SimKitOptions {

// A number, or a text such as "0xE000".
qint64 integer(const QJsonValue &value, qint64 fallback);
float number(const QJsonValue &value, float fallback);
// parent[key] when it is an object, else the object of fallbackJson.
QJsonObject objectOrDefault(const QJsonObject &parent, const QString &key, const char *fallbackJson);

} // namespace SimKitOptions
