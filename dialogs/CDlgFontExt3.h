#pragma once
// "Font Config < 3 >", for models that render TrueType fonts: the 8
// extension slots (ids 224 to 231). Select takes a TrueType file into the
// project's font folder for the selected slot; Remove deletes one that no
// page uses.
#include "dialogs/CFontPage.h"

#include <cstdint>

class CDlgFontExt3 : public CFontPage {
public:
    explicit CDlgFontExt3(QWidget* parent = nullptr);

    void OnInitDialog();

    // Offered only while a slot row is selected.
    std::vector<MenuItem> ContextMenu() const override;
    void RunCommand(int command) override;
    void OnSelect();
    void OnRemove();
};
