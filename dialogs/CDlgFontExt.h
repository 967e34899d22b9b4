#pragma once
// "Font Config < 2 >": the 64 user font slots (ids 160 to 223). Build/Edit
// runs the extended font builder for the selected slot and enters its
// font; Remove deletes a user font that no page uses, with its glyph,
// settings and metrics files.
#include "dialogs/CFontPage.h"

#include <cstdint>

struct __Font_Library_Info;

class CDlgFontExt : public CFontPage {
public:
    explicit CDlgFontExt(QWidget* parent = nullptr);

    void OnInitDialog();

    // Always offered; its commands do nothing without a selected slot.
    std::vector<MenuItem> ContextMenu() const override;
    void RunCommand(int command) override;
    void OnBuild();
    void OnRemove();

    // The texts of columns 1 to 4 for a slot.
    static QStringList SlotTexts(const __Font_Library_Info& slot);
    // What a face text shows: the part after its first comma, or all of it.
    static QString FaceText(const QString& file);
};
