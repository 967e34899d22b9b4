#pragma once
// "Font Config < 1 >": the module font slots of the font library, after
// the system fonts on models that have them. A module slot is given a font
// file (Select), a font built for it (Build/Edit) or cleared (Remove); the
// 48x48 partner of a 24x24 double-byte slot follows its slot, a
// double-byte slot asks for its half-width (ASCII) companion, a new name
// is carried into every page that used the old one, and a font that a
// page uses is not removed. Every change takes effect at once.
#include "dialogs/CFontPage.h"
#include "fonts/maker/CFontLibrary.h"

#include <cstdint>

class CDlgFont : public CFontPage {
public:
    // The item data of system rows and of module rows.
    static constexpr int kSystemRow = 90;
    static constexpr int kModuleRow = 195;

    explicit CDlgFont(QWidget* parent = nullptr);

    // Columns, then the rows.
    void OnInitDialog();

    std::vector<MenuItem> ContextMenu() const override;
    void RunCommand(int command) override;
    void OnSelect();
    void OnBuild();
    void OnRemove();
    // After a double-byte slot got a font: when its half-width companion
    // slot has none, asks for one and offers the font choice for it.
    void CheckCompanionFont(uint16_t id);

    // The half-width companion slot of a double-byte slot, or 0xFFFF.
    static uint16_t CompanionSlot(uint16_t id);
    // The row of a module slot, -1 when none.
    int RowOfSlot(uint16_t id) const;

private:
    struct SlotRow {
        uint16_t id = 0;
        int width = 0;
        int height = 0;
        QString name;
    };
    // The selected module row, false when there is none or its id is no
    // number.
    bool readSelectedRow(SlotRow* row) const;
    void appendRow(const __Font_Library_Info& font, int data);
    // Assigns the font to the slot; on success the row and the partner's
    // row show it.
    bool assign(uint16_t id, const QString& name);
    // The partner row shows its slot's name again; `clearing` empties the
    // partner slot first.
    void refreshPartnerRow(uint16_t id, bool clearing);
    // Select and Build/Edit once a name was had.
    void takeFont(const SlotRow& row, const QString& name);
    QString chooseFont(uint16_t kind, int width, int height);
};
