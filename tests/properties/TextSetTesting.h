#pragma once
// What the tests of the text kinds' property sets share (Static String,
// String Variable, Number Variable, Timer, Real Time Clock): a font
// library of four fonts, one of each sort the sets tell apart, a model
// with or without automatic character width, and the message boxes the
// sets show, answered and kept.
#include "PropertySetTesting.h"

#include "fonts/maker/CFontLibrary.h"
#include "fw/ui/DialogHook.h"

#include <QDateTime>

#include <tuple>

namespace settest {

// The fonts: a system font (identifier 4, cell 6 x 12), two fixed-cell
// fonts (40: 8 x 16; 170: 16 x 32) and a scalable one (224).
inline const QString kSystemFont = QStringLiteral("Sys12");
inline const QString kFont16 = QStringLiteral("Mod16");
inline const QString kFont32 = QStringLiteral("Wide32");
inline const QString kScalableFont = QStringLiteral("Face TTF");
inline const QString kUnknownFont = QStringLiteral("a font the library does not hold");
// Models of an 800 x 480 screen without and with automatic width.
inline const QString kPlainModel = QStringLiteral("LM800x480-01");
inline const QString kAutoWidthModel = QStringLiteral("LM800x480-07");

class TextSetTest : public SetTest {
protected:
    void SetUp() override
    {
        SetTest::SetUp();
        CFontLibrary& fonts = theApp.m_fontLibrary;
        saved = std::make_tuple(fonts.GetSystemFontList(), fonts.GetModuleFontList(), fonts.GetUserFontList(),
                                fonts.GetExtFontList());
        for (CFontLibrary::FontList* list : {&fonts.GetSystemFontList(), &fonts.GetModuleFontList(),
                                             &fonts.GetUserFontList(), &fonts.GetExtFontList()})
            list->clear();
        addFont(fonts.GetSystemFontList(), 4, kSystemFont, 6, 12);
        addFont(fonts.GetModuleFontList(), 40, kFont16, 8, 16);
        addFont(fonts.GetModuleFontList(), 170, kFont32, 16, 32);
        addFont(fonts.GetExtFontList(), 224, kScalableFont, 0, 0);
        setModel(kPlainModel);
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            boxes << r.text;
            fw::DialogAnswer a;
            a.result = IDOK;
            return a;
        });
    }
    void TearDown() override
    {
        fw::SetDialogHook({});
        CFontLibrary& fonts = theApp.m_fontLibrary;
        std::tie(fonts.GetSystemFontList(), fonts.GetModuleFontList(), fonts.GetUserFontList(),
                 fonts.GetExtFontList()) = saved;
        theApp.m_projectManager.m_config.m_strDeviceModel.clear();
        CPageElement::SetPreviewNow(QDateTime());
        SetTest::TearDown();
    }
    static void addFont(CFontLibrary::FontList& list, int id, const QString& name, int width, int height)
    {
        __Font_Library_Info f;
        f.id = static_cast<uint16_t>(id);
        f.name = name;
        f.width = static_cast<uint16_t>(width);
        f.height = static_cast<uint16_t>(height);
        list.append(f);
    }
    // The model; grids already built are relabelled, as a configuration
    // change leaves them.
    void setModel(const QString& model)
    {
        theApp.m_projectManager.m_config.m_strDeviceModel = model;
        if (pane)
            pane->RelabelAllPropertyGrids();
    }
    // A user's choice: a text in the language given, or a number.
    void choose(int kind, std::initializer_list<int> path, const Texts& text, const QVariant& number, int language)
    {
        CMFCPropertyGridProperty* p = at(kind, path);
        ASSERT_NE(p, nullptr);
        // A value the cell does not hold, so that the choice is a change.
        p->SetValue(text.IsSet() ? QVariant(QStringLiteral("\x01")) : QVariant(-12345));
        thePane().GridOfKind(kind)->CommitValue(p, text.IsSet() ? QVariant(text.In(language)) : number);
    }

    QStringList boxes;
    std::tuple<CFontLibrary::FontList, CFontLibrary::FontList, CFontLibrary::FontList, CFontLibrary::FontList> saved;
};

} // namespace settest
