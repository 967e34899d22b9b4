#pragma once
// The program's profile: window layout, visual style and the other values
// the program keeps for the user between runs, in QSettings under the
// company "Quorel" and the application "Quorel Velquin".
#include <QByteArray>
#include <QString>

namespace fw {

inline constexpr char kProfileCompany[] = "Quorel";
inline constexpr char kProfileApplication[] = "Quorel Velquin";

// The writes go to the settings file at once, which is replaced whole or
// left as it was. Each write returns 0 when the file took it, else why
// not (an errno value, or a FileFailureReason).
int GetProfileInt(const QString& key, int defaultValue);
int WriteProfileInt(const QString& key, int value);
QByteArray GetProfileBinary(const QString& key);
int WriteProfileBinary(const QString& key, const QByteArray& value);
// Writes what is pending to the settings file now; 0 or why not.
int FlushProfile();
// The settings file's path.
QString ProfileFilePath();

} // namespace fw
