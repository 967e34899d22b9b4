#pragma once
// The application object's plain state that code without windows reads or
// sets: the identity written into project files, the version of the
// project file last opened, and the selection flags of the active page.
// The application object installs its own members at start-up; without
// it, values of this service's own, which start as the application's do.
#include <QString>

// The identity's values as the application object starts with them.
inline constexpr int kFileVersionStamp = 2018941;
inline constexpr char kProductName[] = "Quorel Velquin";

struct AppStateLink {
    const QString* productName = nullptr;
    const int* fileVersionStamp = nullptr;
    int* originalProjectVersion = nullptr;
    int* singleSelection = nullptr; // exactly one element selected
    int* multiSelection = nullptr;  // two or more selected
};

// Installs members that outlive their use; a link of null members goes
// back to the service's own values.
void SetAppState(const AppStateLink& link);

QString ProductName();
int FileVersionStamp();
// The version of the project file last opened, as its file stated it.
void SetOriginalProjectVersion(int version);
void SetSingleSelection(int selected);
void SetMultiSelection(int selected);
