#pragma once
// The program's profile: window layout, visual style and the other values
// the program keeps for the user between runs, in QSettings under the
// company "Quorel" and the application "Quorel Velquin".
#include <QByteArray>
#include <QString>

namespace fw {

inline constexpr char kProfileCompany[] = "Quorel";
inline constexpr char kProfileApplication[] = "Quorel Velquin";

// The writes go to the settings file at once.
int GetProfileInt(const QString& key, int defaultValue);
void WriteProfileInt(const QString& key, int value);
QByteArray GetProfileBinary(const QString& key);
void WriteProfileBinary(const QString& key, const QByteArray& value);
// Writes what is pending to the settings file now.
void FlushProfile();

} // namespace fw
