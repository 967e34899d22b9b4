#pragma once
// The launcher of the two settings dialogs, run modally without a parent;
// their results are not used.
class CSetting {
public:
    // "Project Setting", on the open project.
    void ShowProjectSetting();
    // "Editor Setting".
    void ShowEditorSetting();
};
