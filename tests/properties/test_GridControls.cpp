// The grid's own controls as widgets (offscreen): the type-ahead edit, the
// browse button that keeps the cell in edit mode while its dialog is open,
// a non-editable list opening on a click, the colour dialog's clamp and
// clipboard copy, and its pop-up.
#include "app/core/CCorvaneApp.h"
#include "fw/sys/ColourPortal.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/PropertyGridView.h"
#include "properties/CMyColorDialog.h"
#include "properties/CMyComboGridProperty.h"

#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QImage>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace grid_controls_test {

namespace {

void typeInto(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(w, &press);
}

struct HookReset {
    ~HookReset() { fw::SetDialogHook({}); }
};

} // namespace

TEST(GridControls, EditWithListTypeAhead)
{
    CMyEditWithList edit(0, 0, 200, 20);
    edit.SetItems({QStringLiteral("Keyboard Number"), QStringLiteral("PIP Keyboard"), QStringLiteral("None")});
    edit.show();
    typeInto(&edit, QStringLiteral("ke"));
    EXPECT_EQ(edit.ShownItems(), (QStringList{QStringLiteral("Keyboard Number"), QStringLiteral("PIP Keyboard")}));
    EXPECT_EQ(edit.SelectedIndex(), 0);
    // Down moves in the list; Enter takes the selection.
    QString chosen;
    QObject::connect(&edit, &CMyEditWithList::itemChosen, [&](const QString& t) { chosen = t; });
    key(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.SelectedIndex(), 1);
    key(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), "PIP Keyboard");
    EXPECT_EQ(chosen, "PIP Keyboard");
    edit.clear();
    typeInto(&edit, QStringLiteral("zz"));
    EXPECT_EQ(edit.ShownItems().size(), 3);
    EXPECT_EQ(edit.SelectedIndex(), -1);
    // Backspace to an empty text lists all.
    key(&edit, Qt::Key_Backspace);
    key(&edit, Qt::Key_Backspace);
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(edit.ShownItems().size(), 3);
}

// The browse button's label is drawn: each of its characters gets a glyph
// of its own (never the missing glyph) from the faces the button really
// draws it with, its font's or the one Qt falls back to for that character,
// whatever other fonts the machine has (a Dingbats or a CJK fallback face
// need not hold a ".").
TEST(GridControls, TheBrowseLabelIsDrawnByTheFacesItIsDrawnWith)
{
    fw::CMFCPropertyGridCtrl grid(3);
    auto* image = new CMyComboGridProperty(QStringLiteral("Background Image"), QStringLiteral("None"));
    image->SetPropertyResourceFolder(QStringLiteral("Resource/Background Images/"));
    grid.AddProperty(image);
    fw::CPropertyGridView view;
    view.SetGrid(&grid);
    QWidget* editor = view.BeginEdit(image);
    ASSERT_NE(editor, nullptr);
    auto* browse = editor->findChild<QToolButton*>(QStringLiteral("browse"));
    ASSERT_NE(browse, nullptr);
    const QString label = browse->text();
    ASSERT_FALSE(label.isEmpty());

    QStringList without;
    int runs = 0;
    for (const uint ch : label.toUcs4()) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch), 1);
        QTextLayout layout(one, browse->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> glyphs = layout.glyphRuns();
        if (glyphs.isEmpty())
            without << QString::asprintf("U+%04X is laid out in no face", ch);
        for (const QGlyphRun& run : glyphs) {
            ++runs;
            const QRawFont face = run.rawFont();
            const QString name = face.familyName() + ' ' + face.styleName();
            if (!face.supportsCharacter(char32_t(ch)))
                without << QString::asprintf("U+%04X: the face ", ch) + name + " it is drawn with lacks it";
            for (const quint32 glyph : run.glyphIndexes())
                if (glyph == 0)
                    without << QString::asprintf("U+%04X is drawn as the missing glyph of ", ch) + name;
        }
    }
    ASSERT_GT(runs, 0) << "nothing was laid out";
    EXPECT_TRUE(without.isEmpty()) << label.toStdString() << "\n" << without.join('\n').toStdString();
}

TEST(GridControls, BrowseKeepsEditModeWhileItsDialogIsOpen)
{
    HookReset reset;
    fw::CMFCPropertyGridCtrl grid(3);
    auto* group = new fw::CMFCPropertyGridProperty(QStringLiteral("Style"));
    auto* image = new CMyComboGridProperty(QStringLiteral("Background Image"), QStringLiteral("None"));
    image->AllowEdit(true);
    image->AddOption(QStringLiteral("None"));
    image->SetPropertyResourceFolder(QStringLiteral("Resource/Background Images/"));
    group->AddSubItem(image);
    grid.AddProperty(group);
    int changes = 0;
    grid.SetChangeHandler([&](fw::CMFCPropertyGridCtrl*, fw::CMFCPropertyGridProperty*) { ++changes; });
    fw::CPropertyGridView view;
    view.SetGrid(&grid);
    view.show();
    QWidget* editor = view.BeginEdit(image);
    ASSERT_NE(editor, nullptr);
    auto* browse = editor->findChild<QToolButton*>(QStringLiteral("browse"));
    ASSERT_NE(browse, nullptr);
    EXPECT_FALSE(browse->text().isEmpty());
    bool openWhileAsked = false;
    fw::DialogRequest asked;
    fw::SetDialogHook([&](const fw::DialogRequest& r) {
        asked = r;
        // The dialog is open: the cell must not leave edit mode.
        view.EndEdit();
        openWhileAsked = view.GetInPlaceEditor() != nullptr && image->KeepsEditOpen();
        return fw::DialogAnswer{};
    });
    browse->click();
    EXPECT_TRUE(openWhileAsked);
    EXPECT_EQ(asked.kind, fw::DialogKind::OpenFile);
    EXPECT_TRUE(asked.filter.startsWith(QStringLiteral("(*.bmp)|*.bmp")));
    EXPECT_TRUE(asked.initialPath.endsWith(QStringLiteral("Resource/Background Images/")));
    // Cancelled: the value stays.
    EXPECT_EQ(image->GetValue().toString(), "None");
    EXPECT_EQ(changes, 0);
    // A chosen file names the project's picture whose file it is; a file
    // that is no picture of the project is refused.
    testsupport::TempFolder folder;
    CProjectManager& project = theApp.m_projectManager;
    project.m_strLocation = folder.path();
    project.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
    project.m_nScreenWidth = 800;
    project.m_nScreenHeight = 480;
    ASSERT_TRUE(QDir().mkpath(project.GetBkgImagesDir()));
    QImage back(800, 480, QImage::Format_RGB32);
    back.fill(Qt::gray);
    ASSERT_TRUE(back.save(folder.file(QStringLiteral("back.png"))));
    const int id = project.AddBkgImage(folder.file(QStringLiteral("back.png")));
    ASSERT_GE(id, 0);
    const QString name = project.m_bkgImageTable.GetEntryNameById(id);
    QString answer = QStringLiteral("/somewhere/Resource/Background Images/DP0003.bmp");
    fw::SetDialogHook([&](const fw::DialogRequest&) {
        fw::DialogAnswer a;
        a.result = IDOK;
        a.path = answer;
        return a;
    });
    browse->click();
    EXPECT_EQ(image->GetValue().toString(), "None");
    EXPECT_EQ(changes, 0);
    answer = project.GetBkgImagesDir() + project.m_bkgImageTable.GetEntryFileNameById(id) + QStringLiteral(".bmp");
    browse->click();
    EXPECT_EQ(image->GetValue().toString(), name);
    EXPECT_EQ(changes, 1);
    project.m_bkgImageTable.RemoveAll();
}

TEST(GridControls, ListOnlyOpensOnAClickAndCommitsAChoice)
{
    fw::CMFCPropertyGridCtrl grid(4);
    auto* group = new fw::CMFCPropertyGridProperty(QStringLiteral("Call"));
    auto* call = new CMyComboGridProperty(QStringLiteral("Call Keyboard"), QStringLiteral("None"));
    for (const char* o : {"None", "PIP Menu", "PIP Keyboard"})
        call->AddOption(QString::fromLatin1(o));
    group->AddSubItem(call);
    grid.AddProperty(group);
    std::vector<QString> seen;
    grid.SetChangeHandler([&](fw::CMFCPropertyGridCtrl* g, fw::CMFCPropertyGridProperty* p) {
        seen.push_back(p->GetValue().toString());
        g->RemoveAll(); // a handler may rebuild the grid
    });
    fw::CPropertyGridView view;
    view.SetGrid(&grid);
    view.show();
    auto* combo = qobject_cast<QComboBox*>(view.BeginEdit(call));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "None");
    // A click anywhere on the value opens the list as the button does.
    for (int i = 0; i < 5 && !combo->view()->isVisible(); ++i)
        QApplication::processEvents();
    EXPECT_TRUE(combo->view()->isVisible());
    combo->hidePopup();
    emit combo->activated(2); // the user's pick
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "PIP Keyboard");
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(view.topLevelItemCount(), 0);
    EXPECT_EQ(view.GetInPlaceEditor(), nullptr);
}

TEST(GridControls, ColourDialogClampsAndCopies)
{
    CMyColorDialog dialog(RGB(0, 0, 0), 479);
    EXPECT_EQ(dialog.windowTitle(), "Colors");
    QSpinBox* red = dialog.CustomPage()->Edit(0);
    red->setValue(300);
    EXPECT_EQ(red->value(), 255);
    EXPECT_EQ(red->text(), "255");
    EXPECT_EQ(dialog.GetColor(), RGB(255, 0, 0));
    // HSL follows: pure red has hue 0, saturation 255, luminance 127.
    EXPECT_EQ(dialog.CustomPage()->Edit(3)->value(), 0);
    EXPECT_EQ(dialog.CustomPage()->Edit(4)->value(), 255);
    EXPECT_EQ(dialog.CustomPage()->Edit(5)->value(), 127);
    dialog.SetNewColor(RGB(153, 102, 51));
    QApplication::clipboard()->clear();
    key(&dialog, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "RGB(153, 102, 51)");
    QApplication::clipboard()->clear();
    key(&dialog, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "RGB(153, 102, 51)");
    // HSL edits give the colour back.
    dialog.CustomPage()->Edit(5)->setValue(400);
    EXPECT_EQ(dialog.CustomPage()->Edit(5)->value(), 255);
    EXPECT_EQ(dialog.GetColor(), RGB(255, 255, 255));
    // A standard cell sets the new colour and the custom page.
    CHexColorCtrl* greys = dialog.StandardPage()->GreyControl();
    greys->ClickCell(greys->CellCount() - 1); // the black hexagon of the greys
    EXPECT_EQ(dialog.GetColor(), RGB(0, 0, 0));
    EXPECT_EQ(dialog.CustomPage()->Edit(0)->value(), 0);
    EXPECT_EQ(dialog.GetCurrentColor(), RGB(0, 0, 0));
}

TEST(GridControls, ColourDialogLanguageAndPicker)
{
    fw::DialogRequest asked;
    HookReset reset;
    fw::SetDialogHook([&](const fw::DialogRequest& r) {
        asked = r;
        return fw::DialogAnswer{IDOK, {}, {}};
    });
    CMyColorDialog chinese(RGB(1, 2, 3), 476);
    EXPECT_EQ(chinese.windowTitle(), QString::fromUtf8("颜色"));
    EXPECT_TRUE(chinese.IsChinese());
    // The test platform gives no screen pixels, and no desktop portal is
    // asked here: the picker says so and the colour stays.
    ASSERT_FALSE(CMyColorDialog::CanPickFromScreen());
    fw::SetDesktopPortalBus(QDBusConnection(QStringLiteral("velquin-no-such-bus")));
    chinese.OnSelect();
    EXPECT_EQ(asked.kind, fw::DialogKind::MessageBox);
    EXPECT_FALSE(chinese.IsPicking());
    EXPECT_EQ(chinese.GetColor(), RGB(1, 2, 3));
    fw::SetDesktopPortalBus(std::nullopt);
}

TEST(GridControls, ColourPopupOffersDefaultAndOthers)
{
    HookReset reset;
    int asked = 0;
    fw::SetDialogHook([&](const fw::DialogRequest& r) {
        ++asked;
        // The program's dialog in the UI language.
        EXPECT_EQ(r.dialog->windowTitle(), "Colors");
        static_cast<CMyColorDialog*>(r.dialog)->SetNewColor(RGB(9, 8, 7));
        return fw::DialogAnswer{IDOK, {}, {}};
    });
    theApp.m_editorState.m_nLanguage = 0;
    CMyColorPopupMenu menu(RGB(255, 0, 0), 0xF0F0F0, QStringLiteral("Default"), QStringLiteral("Others..."), false);
    auto* automatic = menu.GetMenuBar()->findChild<QToolButton*>(QStringLiteral("automatic"));
    auto* other = menu.GetMenuBar()->findChild<QToolButton*>(QStringLiteral("other"));
    ASSERT_NE(automatic, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(automatic->text(), "Default");
    other->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(menu.HasChoice());
    EXPECT_EQ(menu.GetChosenColor(), RGB(9, 8, 7));
    automatic->click();
    EXPECT_EQ(menu.GetChosenColor(), 0xF0F0F0u);
}

} // namespace grid_controls_test
