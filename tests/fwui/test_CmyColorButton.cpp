#include "fw/ui/CmyColorButton.h"
#include "fw/ui/DialogHook.h"

#include <QColorDialog>
#include <gtest/gtest.h>

namespace cmy_color_button_test {

// The colour dialog opens with the button's colour; OK takes the choice,
// Cancel leaves the colour as it was.
TEST(CmyColorButton, TakesTheChosenColourOnlyOnOk)
{
    CmyColorButton button;
    button.SetColor(QColor(10, 20, 30));
    QColor preselected;
    int answer = IDCANCEL;
    fw::SetDialogHook([&](const fw::DialogRequest& r) {
        fw::DialogAnswer a;
        if (auto* dialog = dynamic_cast<QColorDialog*>(r.dialog)) {
            preselected = dialog->currentColor();
            dialog->setCurrentColor(QColor(200, 100, 50));
        }
        a.result = answer;
        return a;
    });
    button.click();
    EXPECT_EQ(preselected, QColor(10, 20, 30));
    EXPECT_EQ(button.GetColor(), QColor(10, 20, 30));
    answer = IDOK;
    button.click();
    EXPECT_EQ(button.GetColor(), QColor(200, 100, 50));
    fw::SetDialogHook({});
}

} // namespace cmy_color_button_test
