#pragma once

#include <QMap>
#include <QString>

namespace kestrum {

class UserDefaults;

using StringMap = QMap<QString, QString>;

// A map of strings to strings kept under one user default as compact UTF-8
// JSON text of one object (the colour and icon maps use this format).
class StringMapDefaults {
public:
    StringMapDefaults() = delete;

    // Missing data, text that is not a JSON object, or any member that is not
    // a string: an empty map.
    static StringMap read(const UserDefaults& defaults, const QString& key);
    // Replaces the stored value.
    static void write(UserDefaults& defaults, const QString& key, const StringMap& map);

    static StringMap decode(const QByteArray& json);
    static QByteArray encode(const StringMap& map);
};

} // namespace kestrum
