// The "Project Setting" dialog: stored values shown in their controls and
// stored again by OK, the sliders that pull each other, the saver modes'
// enabled controls, the controls that act at once, the model change with
// what follows it, and "Config.ini" as Python's configparser reads it; the
// network page's addresses and ports.
#include "dialogs/CDlgLanSetting.h"
#include "dialogs/CDlgProjectConfig.h"
#include "dialogs/CDlgProjectSetting.h"
#include "fw/files/AtomicFile.h"
#include "fw/ui/CIPAddressCtrl.h"
#include "project/CIniConfigFile.h"
#include "project/ProjectTexts.h"

#include "DialogTestSupport.h"
#include "FakeMainWindow.h"
#include "ForkKill.h"
#include "KeyClicks.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace project_setting_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

constexpr const char* kPlainModel = "LM800x480-01";    // no commands, no network, no Lua
constexpr const char* kCommandModel = "LM800x480-12";  // command settings, Lua, icon libraries
constexpr const char* kSlaveModel = "LM800x480-10";    // Modbus slave with a network interface
const QByteArray kCommandIni = "[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM800x480-12\r\n";


// An open project of 800 x 480 in a test folder, with `pages` pages, its
// main window a recording one; message boxes answered with `answer`.
struct SettingProject {
    testsupport::TempFolder dir;
    CProjectManager& p = theApp.m_projectManager;
    CProjectConfig& c = theApp.m_projectManager.m_config;
    FakeMainWindow window;
    QStringList boxes;
    int answer = IDOK;

    explicit SettingProject(int pages = 2, const QString& model = kPlainModel)
    {
        theApp.m_Multilingual.SetLanguage(0);
        theApp.m_editorState.m_nLanguage = 0;
        p.Reset();
        p.m_strLocation = dir.path();
        p.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
        p.m_strProjectName = QStringLiteral("Demo");
        p.m_nScreenWidth = 800;
        p.m_nScreenHeight = 480;
        p.m_nRotation = 0;
        p.m_bLoaded = 1;
        p.m_bModified = 0;
        c.SetDefaults();
        c.m_strDeviceModel = model;
        theApp.m_fontLibrary.SetCountry(17);
        theApp.m_fontLibrary.SetCodePage(256);
        p.m_nEnableWave = 1;
        // A loaded project starts with both off.
        p.m_nGuiKeyboard = 0;
        p.m_nGuiFont = 0;
        p.g_VpDisplayMode = kVpDisplayHex;
        for (int i = 0; i < pages; ++i)
            p.NewPage();
        // As the project's last save left it.
        writeIni("[PROJECT SETTING]\r\nPROJECT_DeviceModel=" + model.toUtf8() + "\r\n");
        theApp.SetMainWindowLink(&window);
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            fw::DialogAnswer a;
            if (r.kind == fw::DialogKind::MessageBox) {
                boxes << r.text;
                a.result = answer;
            }
            return a;
        });
    }
    ~SettingProject()
    {
        fw::SetDialogHook({});
        theApp.SetMainWindowLink(nullptr);
        p.Reset();
        p.g_VpDisplayMode = kVpDisplayHex;
    }
    QString ini() const { return dir.path() + "Demo_1.tmp/Resource/Config.ini"; }
    // "Config.ini" as a project that was saved with these lines has it.
    void writeIni(const QByteArray& lines)
    {
        p.GetResourceDir();
        ASSERT_TRUE(writeFile(ini(), lines));
    }
};

// The sections and keys of an INI file as Python's configparser reads
// them: {"section": {"key": "value"}}, keys in their own case.
QJsonObject readWithConfigParser(const QString& path)
{
    const auto r = testsupport::run(
        "python3", {"-c",
                    "import configparser, json, sys\n"
                    "c = configparser.ConfigParser(interpolation=None, strict=True)\n"
                    "c.optionxform = str\n"
                    "c.read(sys.argv[1], encoding='utf-8')\n"
                    "print(json.dumps({s: dict(c[s]) for s in c.sections()}))\n",
                    path});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out).object();
}

} // namespace

// Each stored value shows the entry the list offers for it, and OK stores
// that entry's value.
TEST(ProjectSetting, StoredValuesShowTheirEntriesAndOkStoresThem)
{
    struct Case {
        const char* name;
        std::function<void(SettingProject&)> store;
        std::function<QComboBox*(CDlgProjectConfig&)> list;
        QString shown; // the list's text; empty: no entry selected
        std::function<int(const CProjectConfig&)> stored;
        int expected;
    } cases[] = {
        {"baud 1200", [](SettingProject& t) { t.c.m_nBaudRate = 1200; }, &CDlgProjectConfig::BaudRateList,
         "HW-JP Define", [](const CProjectConfig& c) { return int(c.m_nBaudRate); }, 0},
        {"baud 57600", [](SettingProject& t) { t.c.m_nBaudRate = 57600; }, &CDlgProjectConfig::BaudRateList, "57600",
         [](const CProjectConfig& c) { return int(c.m_nBaudRate); }, 57600},
        {"time-out 4", [](SettingProject& t) { t.c.m_nCmdTimeout = 4; }, &CDlgProjectConfig::CommandTimeoutList,
         "0 s", [](const CProjectConfig& c) { return c.m_nCmdTimeout; }, 0},
        {"time-out 10", [](SettingProject& t) { t.c.m_nCmdTimeout = 10; }, &CDlgProjectConfig::CommandTimeoutList,
         "10 s", [](const CProjectConfig& c) { return c.m_nCmdTimeout; }, 10},
        {"command format 2", [](SettingProject& t) { t.c.m_nCmdFormat = 2; }, &CDlgProjectConfig::CommandFormatList,
         "AA LEN CMD -- CC 33 CRC", [](const CProjectConfig& c) { return c.m_nCmdFormat; }, 2},
        {"command format 9", [](SettingProject& t) { t.c.m_nCmdFormat = 9; }, &CDlgProjectConfig::CommandFormatList,
         "", [](const CProjectConfig& c) { return c.m_nCmdFormat; }, 0},
        {"slave address 0", [](SettingProject& t) { t.writeIni(kCommandIni + "SLAVE_ADR=0\r\n"); },
         &CDlgProjectConfig::SlaveAddressList, "", [](const CProjectConfig& c) { return c.m_nSlaveAddress; }, 0},
        {"slave address 300", [](SettingProject& t) { t.writeIni(kCommandIni + "SLAVE_ADR=300\r\n"); },
         &CDlgProjectConfig::SlaveAddressList, "1", [](const CProjectConfig& c) { return c.m_nSlaveAddress; }, 1},
        {"slave address 247", [](SettingProject& t) { t.writeIni(kCommandIni + "SLAVE_ADR=247\r\n"); },
         &CDlgProjectConfig::SlaveAddressList, "247", [](const CProjectConfig& c) { return c.m_nSlaveAddress; }, 247},
        {"saver mode 7", [](SettingProject& t) { t.c.m_nSaverMode = 7; }, &CDlgProjectConfig::SaverModeList, "",
         [](const CProjectConfig& c) { return c.m_nSaverMode; }, 7},
        {"saver page none", [](SettingProject& t) { t.c.m_nSaverPage = 0xFFFF; }, &CDlgProjectConfig::SaverPageList,
         "PG0000", [](const CProjectConfig& c) { return c.m_nSaverPage; }, 0},
        {"saver page 1", [](SettingProject& t) { t.c.m_nSaverPage = 1; }, &CDlgProjectConfig::SaverPageList,
         "PG0001", [](const CProjectConfig& c) { return c.m_nSaverPage; }, 1},
        {"RTC mode 2", [](SettingProject& t) { t.c.m_nRtcMode = 2; }, &CDlgProjectConfig::RtcModeList,
         "Engineering Mode", [](const CProjectConfig& c) { return c.m_nRtcMode; }, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SettingProject t(2, kCommandModel);
        k.store(t);
        CDlgProjectSetting dialog;
        QComboBox* list = k.list(dialog.ConfigPage());
        if (k.shown.isEmpty())
            EXPECT_EQ(list->currentIndex(), -1);
        else
            EXPECT_EQ(list->currentText(), k.shown);
        dialog.OnBnClickedOk();
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(k.stored(t.c), k.expected);
        EXPECT_TRUE(t.boxes.isEmpty()) << t.boxes.join('|').toStdString();
    }
}

// The check boxes show the project's flags, so that OK keeps a flag that
// was off.
TEST(ProjectSetting, CheckBoxesShowTheProjectsFlags)
{
    SettingProject t;
    t.c.m_nBackOptimization = 0;
    t.c.m_nCmdPrompt = 2;
    {
        CDlgProjectSetting dialog;
        EXPECT_FALSE(dialog.ConfigPage().BackOptimizationBox()->isChecked());
        EXPECT_TRUE(dialog.ConfigPage().AckBox()->isChecked());
        dialog.OnBnClickedOk();
        EXPECT_EQ(t.c.m_nBackOptimization, 0);
        EXPECT_EQ(t.c.m_nCmdPrompt, 1) << "the extended acknowledge is for its model only";
    }
    t.c.m_nBackOptimization = 1;
    CDlgProjectSetting dialog;
    EXPECT_TRUE(dialog.ConfigPage().BackOptimizationBox()->isChecked());
}

TEST(ProjectSetting, SaverModeSevenLeavesEverySaverControlEnabled)
{
    SettingProject t;
    t.c.m_nSaverMode = 7;
    CDlgProjectSetting dialog;
    const CDlgProjectConfig& page = dialog.ConfigPage();
    for (QWidget* w : std::initializer_list<QWidget*>{page.Delay2Label(), page.Delay2Edit(), page.SaverPageLabel(),
                                                      page.SaverPageList(), page.SaverLightGroup()})
        EXPECT_TRUE(w->isEnabled());
}

// The enabled saver groups of each mode, chosen from the list.
TEST(ProjectSetting, SaverModesEnableTheirSteps)
{
    const struct {
        int mode;
        bool delay2, jump, light;
        const char* text;
    } modes[] = {
        {0, false, false, true, "Delay Time 1→Set Backlight"},
        {1, false, true, true, "Delay Time 1→Set Backlight→Page Jump"},
        {2, true, true, true, "Delay Time 1→Set Backlight→Delay Time 2→Page Jump"},
        {3, false, true, false, "Delay Time 1→Page Jump"},
        {4, true, true, true, "Delay Time 1→Page Jump→Delay Time 2→Set Backlight"},
    };
    SettingProject t;
    CDlgProjectSetting dialog;
    CDlgProjectConfig& page = dialog.ConfigPage();
    ASSERT_EQ(page.SaverModeList()->count(), 5);
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        EXPECT_EQ(page.SaverModeList()->itemText(m.mode), QString::fromUtf8(m.text));
        page.SaverModeList()->setCurrentIndex(m.mode);
        page.OnCbnSelchangeSaverMode();
        EXPECT_EQ(page.m_nSaverMode, m.mode);
        EXPECT_EQ(page.Delay2Label()->isEnabled(), m.delay2);
        EXPECT_EQ(page.Delay2Edit()->isEnabled(), m.delay2);
        EXPECT_EQ(page.SaverPageLabel()->isEnabled(), m.jump);
        EXPECT_EQ(page.SaverPageList()->isEnabled(), m.jump);
        EXPECT_EQ(page.SaverLightGroup()->isEnabled(), m.light);
        EXPECT_TRUE(page.Delay1Edit()->isEnabled());
    }
}

TEST(ProjectSetting, WithoutPagesBothListsShowNone)
{
    SettingProject t(0);
    t.c.m_strStartPage = "PG0003.KXM";
    t.c.m_nSaverPage = 3;
    CDlgProjectSetting dialog;
    for (QComboBox* list : {dialog.ConfigPage().StartPageList(), dialog.ConfigPage().SaverPageList()}) {
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->currentText(), "None");
    }
    dialog.OnBnClickedOk();
    EXPECT_EQ(t.c.m_strStartPage, "PG0000.KXM");
    EXPECT_EQ(t.c.m_nSaverPage, 0xFFFF);
}

TEST(ProjectSetting, StartPageShowsItsPageAndOkStoresTheChosenOne)
{
    SettingProject t(3);
    t.c.m_strStartPage = "PG0002.KXM";
    CDlgProjectSetting dialog;
    QComboBox* list = dialog.ConfigPage().StartPageList();
    EXPECT_EQ(list->currentText(), "PG0002");
    list->setCurrentIndex(1);
    dialog.OnBnClickedOk();
    EXPECT_EQ(t.c.m_strStartPage, "PG0001.KXM");
}

// Levels above 63 are clamped in the project when the dialog opens.
TEST(ProjectSetting, LevelsAbove63AreClampedOnOpening)
{
    SettingProject t;
    t.c.m_nBuzzerLevel = 200;
    t.c.m_nBacklightLevel = 64;
    t.c.m_nDimLevel = 63;
    CDlgProjectSetting dialog;
    EXPECT_EQ(t.c.m_nBuzzerLevel, 63u);
    EXPECT_EQ(t.c.m_nBacklightLevel, 63u);
    EXPECT_EQ(t.c.m_nDimLevel, 63u);
    EXPECT_EQ(dialog.ConfigPage().BuzzerSlider()->value(), 63);
    EXPECT_EQ(dialog.ConfigPage().BuzzerText()->text(), "63");
}

// The backlight refuses positions below 7 and never stays below the saver
// brightness, which drags it along.
TEST(ProjectSetting, SlidersPullEachOther)
{
    SettingProject t;
    t.c.m_nBacklightLevel = 40;
    t.c.m_nDimLevel = 25;
    t.c.m_nBuzzerLevel = 10;
    CDlgProjectSetting dialog;
    CDlgProjectConfig& page = dialog.ConfigPage();
    const auto levels = [&] {
        return QStringLiteral("%1/%2 %3/%4 %5/%6")
            .arg(page.BacklightSlider()->value())
            .arg(page.BacklightText()->text())
            .arg(page.SaverBacklightSlider()->value())
            .arg(page.SaverBacklightText()->text())
            .arg(page.BuzzerSlider()->value())
            .arg(page.BuzzerText()->text());
    };
    EXPECT_EQ(levels(), "40/40 25/25 10/10");
    page.BacklightSlider()->setValue(3);
    EXPECT_EQ(levels(), "40/40 40/40 10/10") << "snaps back, the saver brightness takes the backlight";
    page.BacklightSlider()->setValue(20);
    EXPECT_EQ(levels(), "20/20 20/20 10/10") << "the saver brightness follows it down";
    page.SaverBacklightSlider()->setValue(50);
    EXPECT_EQ(levels(), "50/50 50/50 10/10") << "the saver brightness drags the backlight up";
    page.SaverBacklightSlider()->setValue(12);
    EXPECT_EQ(levels(), "50/50 12/12 10/10");
    page.BacklightSlider()->setValue(7);
    EXPECT_EQ(levels(), "7/7 7/7 10/10") << "7 is allowed";
    page.BuzzerSlider()->setValue(33);
    EXPECT_EQ(levels(), "7/7 7/7 33/33");
    dialog.OnBnClickedOk();
    EXPECT_EQ(t.c.m_nBacklightLevel, 7u);
    EXPECT_EQ(t.c.m_nDimLevel, 7u);
    EXPECT_EQ(t.c.m_nBuzzerLevel, 33u);
}

TEST(ProjectSetting, DelaysOutsideTheirRangeKeepTheDialogOpen)
{
    SettingProject t;
    t.c.m_nDimTime = 600;
    const QByteArray before = readFile(t.ini());
    CDlgProjectSetting dialog;
    CDlgProjectConfig& page = dialog.ConfigPage();
    EXPECT_EQ(page.Delay1Edit()->value(), 600);
    page.Delay1Edit()->setValue(3601);
    page.BaudRateList()->setCurrentIndex(3);
    dialog.OnBnClickedOk();
    EXPECT_EQ(t.boxes, QStringList{"Please enter an integer between 0 and 3600."});
    EXPECT_NE(dialog.result(), IDOK);
    EXPECT_EQ(t.c.m_nDimTime, 600u);
    EXPECT_EQ(t.c.m_nBaudRate, 0u) << "nothing applied";
    EXPECT_EQ(readFile(t.ini()), before) << "nothing written";
    // The arrows stay within the range.
    page.Delay1Edit()->setValue(3600);
    page.Delay1Edit()->stepBy(5);
    EXPECT_EQ(page.Delay1Edit()->value(), 3600);
    page.Delay2Edit()->setValue(3600);
    dialog.OnBnClickedOk();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(t.c.m_nDimTime, 3600u);
    EXPECT_EQ(t.c.m_nSaverTime1, 3600);
    EXPECT_EQ(t.c.m_nBaudRate, 19200u);
}

// A delay typed or pasted with more digits than the range takes is taken
// whole and refused by OK, never cut to its first four digits and applied.
TEST(ProjectSetting, ALongerDelayTypedOrPastedIsRefusedWhole)
{
    for (const bool pasted : {false, true}) {
        for (const char* longer : {"36005", "10000", "1234567890", "99999999999999"}) {
            SCOPED_TRACE(std::string(longer) + (pasted ? " pasted" : " typed"));
            SettingProject t;
            t.c.m_nDimTime = 600;
            CDlgProjectSetting dialog;
            QSpinBox* delay = dialog.ConfigPage().Delay1Edit();
            QLineEdit* edit = delay->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            testsupport::enterText(edit, QString::fromLatin1(longer), pasted, delay);
            EXPECT_EQ(delay->text(), longer);
            // The focus leaving the box (a click on OK) keeps a number
            // beyond the range beyond it.
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            QApplication::sendEvent(delay, &out);
            EXPECT_GT(delay->cleanText().toLongLong(), 3600);
            dialog.OnBnClickedOk();
            EXPECT_EQ(t.boxes, QStringList{"Please enter an integer between 0 and 3600."});
            EXPECT_NE(dialog.result(), IDOK);
            EXPECT_EQ(t.c.m_nDimTime, 600u);
        }
    }
}

// The touch lock, the upside-down screen, the country and the code page
// act at once and stay when the dialog is left with Escape; the project
// counts as changed, so that they are not lost unasked.
TEST(ProjectSetting, ImmediateControlsStayAfterEscape)
{
    SettingProject t;
    t.c.m_dwPackedSettings = 0xAA55;
    const QByteArray before = readFile(t.ini());
    CDlgProjectSetting dialog;
    CDlgProjectConfig& page = dialog.ConfigPage();
    page.UpsideDownBox()->click();
    page.TouchLockBox()->click();
    page.CountryList()->setCurrentIndex(page.CountryList()->findText("Japan"));
    page.OnCbnSelchangeCountry();
    const int korean = page.CodePageList()->findText("949 EUC-KR ( Korea )");
    ASSERT_GE(korean, 0);
    page.CodePageList()->setCurrentIndex(korean);
    page.OnCbnSelchangeCodePage();
    page.BaudRateList()->setCurrentIndex(6);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(page.BaudRateList(), &escape);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(t.c.m_dwPackedSettings, 0x0101AA55u);
    EXPECT_EQ(t.c.GetScreenAngle(), 180);
    EXPECT_EQ(theApp.m_fontLibrary.GetCountry(), 26);
    EXPECT_EQ(theApp.m_fontLibrary.GetCodePage(), 262);
    EXPECT_EQ(t.c.m_nBaudRate, 0u) << "the rest only through OK";
    EXPECT_TRUE(t.p.m_bModified);
    EXPECT_TRUE(t.window.WasPosted(WM_REFRESH_ALL_PAGES));
    EXPECT_TRUE(t.window.models.isEmpty());
    EXPECT_EQ(readFile(t.ini()), before);
}

// OK clears the two packed bytes and sets the flags from the boxes, each
// to 1: an upside-down screen stays so however often OK is pressed.
TEST(ProjectSetting, OkStoresThePackedWord)
{
    SettingProject t;
    t.c.m_dwPackedSettings = 0x0001AA55; // touch lock on
    {
        CDlgProjectSetting dialog;
        EXPECT_TRUE(dialog.ConfigPage().TouchLockBox()->isChecked());
        EXPECT_FALSE(dialog.ConfigPage().UpsideDownBox()->isChecked());
        dialog.ConfigPage().UpsideDownBox()->setChecked(true); // no click: only OK reads it
        dialog.OnBnClickedOk();
        EXPECT_EQ(t.c.m_dwPackedSettings, 0x01010000u);
    }
    for (int run = 0; run < 3; ++run) {
        CDlgProjectSetting dialog;
        dialog.ConfigPage().TouchLockBox()->setChecked(false);
        dialog.OnBnClickedOk();
        EXPECT_EQ(t.c.m_dwPackedSettings, 0x01000000u) << run;
    }
    // Ticking the box on an upside-down screen keeps it upside-down once.
    CDlgProjectSetting dialog;
    dialog.ConfigPage().UpsideDownBox()->click();
    dialog.ConfigPage().UpsideDownBox()->click();
    EXPECT_EQ(t.c.m_dwPackedSettings, 0x01000000u);
}

TEST(ProjectSetting, CountryAndCodePageListsShowTheFontLibrarysChoice)
{
    SettingProject t;
    theApp.m_fontLibrary.SetCountry(20);
    theApp.m_fontLibrary.SetCodePage(1252);
    CDlgProjectSetting dialog;
    CDlgProjectConfig& page = dialog.ConfigPage();
    EXPECT_EQ(page.CountryList()->count(), 11);
    EXPECT_EQ(page.CountryList()->itemText(4), QString::fromUtf8("DenmarkⅠ"));
    EXPECT_EQ(page.CountryList()->currentText(), "United Kingdom");
    EXPECT_EQ(page.CodePageList()->currentText(), "1252  (ANSI - Latin I)");
    // The Windows pages sorted by name (858 not among them), then the four
    // double-byte encodings.
    QStringList entries;
    for (int i = 0; i < page.CodePageList()->count(); ++i)
        entries << page.CodePageList()->itemText(i);
    ASSERT_EQ(entries.size(), 22);
    EXPECT_EQ(entries.first(), "1250  (ANSI - Central Europe)");
    EXPECT_EQ(entries[17], "932   (ANSI/OEM - Japanese Shift-JIS)");
    EXPECT_EQ(entries.mid(18), (QStringList{"936 GB2312 (Simplified Chinese)", "936 GBK (Simplified Chinese)",
                                            "950 Big5 ( Traditional Chinese)", "949 EUC-KR ( Korea )"}));
    EXPECT_FALSE(entries.join('|').contains("858"));
    theApp.m_fontLibrary.SetCodePage(999);
    CDlgProjectSetting other;
    EXPECT_EQ(other.ConfigPage().CodePageList()->currentIndex(), -1);
}

// Default resets what the page shows; the model and slave address stay,
// and the character encoding it shows is the one in effect.
TEST(ProjectSetting, DefaultButton)
{
    SettingProject t(3, kCommandModel);
    t.writeIni("[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM800x480-13\r\nSLAVE_ADR=9\r\n");
    t.c.m_nBaudRate = 9600;
    t.c.m_nRtcMode = 0;
    t.c.m_nSaverMode = 2;
    t.c.m_nCmdTimeout = 20;
    t.c.m_nCmdPrompt = 1;
    t.c.m_nBackOptimization = 0;
    theApp.m_fontLibrary.SetCountry(23);
    CDlgProjectSetting dialog;
    CDlgProjectConfig& page = dialog.ConfigPage();
    page.OnBnClickedDefault();
    EXPECT_EQ(page.BacklightSlider()->value(), 40);
    EXPECT_EQ(page.BuzzerSlider()->value(), 30);
    EXPECT_EQ(page.SaverBacklightSlider()->value(), 25);
    EXPECT_EQ(page.Delay1Edit()->value(), 10);
    EXPECT_EQ(page.Delay2Edit()->value(), 0);
    EXPECT_EQ(page.RtcModeList()->currentText(), "Enable");
    EXPECT_EQ(page.BaudRateList()->currentText(), "HW-JP Define");
    EXPECT_EQ(page.CommandTimeoutList()->currentText(), "0 s");
    EXPECT_EQ(page.SaverModeList()->currentIndex(), 0);
    EXPECT_FALSE(page.Delay2Edit()->isEnabled());
    EXPECT_TRUE(page.BackOptimizationBox()->isChecked());
    EXPECT_FALSE(page.AckBox()->isChecked());
    EXPECT_EQ(page.DeviceModelList()->currentText(), "LM800x480-13");
    EXPECT_EQ(page.SlaveAddressList()->currentText(), "9");
    EXPECT_EQ(page.CountryList()->currentText(), "USA");
    EXPECT_EQ(theApp.m_fontLibrary.GetCountry(), 17);
    EXPECT_EQ(page.CodePageList()->currentText(), "936 GBK (Simplified Chinese)");
    EXPECT_EQ(theApp.m_fontLibrary.GetCodePage(), 257);
    dialog.OnBnClickedOk();
    EXPECT_EQ(t.c.m_nDimTime, 10u);
    EXPECT_EQ(t.c.m_nRtcMode, 1);
    EXPECT_EQ(t.c.m_nBaudRate, 0u);
    EXPECT_EQ(t.c.m_nCmdPrompt, 0);
    EXPECT_EQ(t.c.m_nBackOptimization, 1);
    EXPECT_EQ(t.c.m_nSlaveAddress, 9);
}

// The model list holds the models of the project's screen; the stored one
// is shown, an unknown one gives way to the first.
TEST(ProjectSetting, ModelListOffersTheModelsOfTheScreen)
{
    {
        SettingProject t;
        t.writeIni("[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM1024x600-02\r\n");
        CDlgProjectSetting dialog;
        QComboBox* models = dialog.ConfigPage().DeviceModelList();
        EXPECT_EQ(models->count(), 16);
        EXPECT_EQ(models->currentText(), "LM800x480-01");
        EXPECT_TRUE(dialog.LanPage().m_strModelName == "LM800x480-01");
        dialog.OnBnClickedOk();
        EXPECT_EQ(t.c.m_strDeviceModel, "LM800x480-01");
        EXPECT_EQ(CIniConfigFile(t.ini()).GetString("PROJECT SETTING", "PROJECT_DeviceModel", ""), "LM800x480-01");
        EXPECT_EQ(t.window.models, QStringList{"LM800x480-01"});
    }
    {
        SettingProject t;
        t.writeIni("[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM800x480-14\r\n");
        CDlgProjectSetting dialog;
        EXPECT_EQ(dialog.ConfigPage().DeviceModelList()->currentText(), "LM800x480-14");
    }
}

// A model without command settings greys them at their first entries; a
// Modbus-slave model shows the slave address in place of the command
// format; the network page follows the model when its tab is shown.
TEST(ProjectSetting, ModelChoiceSetsTheSerialAndNetworkControls)
{
    SettingProject t(1, kCommandModel);
    t.writeIni("[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM800x480-12\r\n");
    t.c.m_nCmdFormat = 1;
    t.c.m_nCmdTimeout = 5;
    CDlgProjectSetting dialog;
    CDlgProjectConfig& page = dialog.ConfigPage();
    CDlgLanSetting& lan = dialog.LanPage();
    const auto choose = [&](const char* model) {
        page.DeviceModelList()->setCurrentIndex(page.DeviceModelList()->findText(model));
        page.OnCbnSelchangeDeviceModel();
    };
    EXPECT_TRUE(page.CommandFormatList()->isEnabled());
    EXPECT_EQ(page.CommandTimeoutList()->currentText(), "5 s");
    EXPECT_FALSE(page.SlaveAddressList()->isVisibleTo(&page));
    EXPECT_TRUE(page.CommandFormatList()->isVisibleTo(&page));
    EXPECT_FALSE(lan.TcpPortEdit()->isEnabled());

    choose(kPlainModel);
    EXPECT_FALSE(page.CommandFormatList()->isEnabled());
    EXPECT_FALSE(page.CommandTimeoutList()->isEnabled());
    EXPECT_EQ(page.CommandFormatList()->currentIndex(), 0);
    EXPECT_EQ(page.CommandTimeoutList()->currentText(), "0 s");

    choose(kSlaveModel);
    EXPECT_TRUE(page.SlaveAddressList()->isVisibleTo(&page));
    EXPECT_TRUE(page.SlaveAddressLabel()->isVisibleTo(&page));
    EXPECT_FALSE(page.CommandFormatList()->isVisibleTo(&page));
    EXPECT_FALSE(page.CommandFormatLabel()->isVisibleTo(&page));
    EXPECT_FALSE(page.CommandTimeoutList()->isEnabled());
    EXPECT_EQ(lan.m_strModelName, kSlaveModel);
    EXPECT_FALSE(lan.TcpPortEdit()->isEnabled()) << "until the tab is shown";
    dialog.Tabs()->setCurrentIndex(1);
    for (QWidget* w : std::initializer_list<QWidget*>{lan.IpAddressCtrl(), lan.MaskCtrl(), lan.GatewayCtrl(),
                                                      lan.TcpPortEdit(), lan.TftpPortEdit(), lan.DefaultButton()})
        EXPECT_TRUE(w->isEnabled());
    page.AckBox()->setChecked(true);
    dialog.OnBnClickedOk();
    EXPECT_EQ(t.c.m_strDeviceModel, kSlaveModel);
    EXPECT_EQ(t.c.m_nCmdPrompt, 1);
    EXPECT_EQ(t.window.models, QStringList{kSlaveModel});
}

// A screen no built-in model has offers no model: the project keeps its
// own, and what follows the model is rebuilt for that one, not for none.
TEST(ProjectSetting, WithoutAModelOfTheScreenTheProjectKeepsItsModel)
{
    SettingProject t(1, kCommandModel);
    t.p.m_nScreenWidth = 1000;
    t.p.m_nScreenHeight = 1000;
    CDlgProjectSetting dialog;
    EXPECT_EQ(dialog.ConfigPage().DeviceModelList()->count(), 0);
    dialog.OnBnClickedOk();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(t.c.m_strDeviceModel, kCommandModel);
    EXPECT_EQ(t.window.models, QStringList{kCommandModel});
    EXPECT_TRUE(t.boxes.isEmpty());
}

TEST(ProjectSetting, AckOfTheExtendedAcknowledgeModelIsTwo)
{
    SettingProject t;
    t.p.m_nScreenWidth = 1366;
    t.c.m_strDeviceModel = "LM1366x480-01";
    CDlgProjectSetting dialog;
    EXPECT_EQ(dialog.ConfigPage().DeviceModelList()->currentText(), "LM1366x480-01");
    dialog.ConfigPage().AckBox()->setChecked(true);
    dialog.OnBnClickedOk();
    EXPECT_EQ(t.c.m_nCmdPrompt, 2);
}

// A model that runs no Lua scripts would take the project's scripts with
// its tree branch: the user is asked, and No leaves everything as it was.
TEST(ProjectSetting, ModelChangeThatDropsLuaScriptsIsConfirmed)
{
    SettingProject t(1, kCommandModel);
    t.writeIni("[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM800x480-12\r\n");
    const QString script = t.dir.file("main.lua");
    ASSERT_TRUE(writeFile(script, "-- main\n"));
    ASSERT_FALSE(t.p.m_luaScriptTable.AddLuaScript(script).isEmpty());
    ASSERT_EQ(t.p.m_luaScriptTable.GetList().size(), 1);
    const QByteArray before = readFile(t.ini());

    CDlgProjectSetting dialog;
    CDlgProjectConfig& page = dialog.ConfigPage();
    page.DeviceModelList()->setCurrentIndex(page.DeviceModelList()->findText(kPlainModel));
    page.OnCbnSelchangeDeviceModel();
    page.BaudRateList()->setCurrentIndex(2);
    t.answer = IDNO;
    dialog.OnBnClickedOk();
    ASSERT_EQ(t.boxes.size(), 1);
    EXPECT_EQ(t.boxes[0], "The module model LM800x480-01 does not run Lua scripts.\nThe 1 Lua script(s) of the "
                          "project will be removed from it.\n\nChange the model?");
    EXPECT_NE(dialog.result(), IDOK);
    EXPECT_EQ(t.c.m_strDeviceModel, kCommandModel);
    EXPECT_EQ(t.c.m_nBaudRate, 0u);
    EXPECT_EQ(readFile(t.ini()), before);
    EXPECT_TRUE(t.window.models.isEmpty());

    t.answer = IDYES;
    dialog.OnBnClickedOk();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(t.c.m_strDeviceModel, kPlainModel);
    EXPECT_EQ(t.c.m_nBaudRate, 9600u);
    EXPECT_EQ(t.window.models, QStringList{kPlainModel});

    // A model that keeps the scripts asks nothing.
    t.boxes.clear();
    t.c.m_strDeviceModel = kCommandModel;
    CDlgProjectSetting again;
    again.ConfigPage().DeviceModelList()->setCurrentIndex(
        again.ConfigPage().DeviceModelList()->findText("LM800x480-13"));
    again.OnBnClickedOk();
    EXPECT_TRUE(t.boxes.isEmpty());
    EXPECT_EQ(again.result(), IDOK);
}

// Enter on any control applies both pages and closes the dialog, and so
// does Space on a button or a box. A space typed in an address, number or
// text field is that field's: the address fields move on at it, the number
// fields drop it, and the dialog stays open with "Config.ini" untouched
// until OK, which stores the whole address typed. Before, the space in an
// address field applied and closed the dialog: "10 20 30 40" typed over
// 192.168.0.7 stored 10.168.0.7.
TEST(ProjectSetting, SpaceOnAButtonOrBoxIsOkAndASpaceTypedInAFieldIsTheFields)
{
    enum Target { Ip, Mask, Gateway, TcpPort, Delay1, OkButton, DefaultButton, AckBox, BaudList, Tabs };
    const struct {
        Target target;
        const char* typed;
        bool closes;
    } cases[] = {
        {Ip, "10 20 30 40", false},        {Mask, "255 255 0 0", false},  {Gateway, "10 1 2 254", false},
        {Ip, "1 2 3 4", false},            {TcpPort, "12 34", false},     {Delay1, "12 ", false},
        {OkButton, " ", true},             {DefaultButton, " ", true},    {AckBox, " ", true},
        {BaudList, " ", true},             {Tabs, " ", true},             {TcpPort, "\r", true},
        {Ip, "\r", true},
    };
    const QByteArray ini = "[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM800x480-10\r\n[projectLanSetCfg]\r\n"
                           "IPADDR=192.168.0.7\r\nGWADDR=192.168.0.1\r\nMask=255.255.255.0\r\n"
                           "TCPPort=5000\r\nTFTPPort=69\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << int(c.target) << ", \"" << c.typed << "\"");
        SettingProject t(2, kSlaveModel);
        t.writeIni(ini);
        CDlgProjectSetting dialog;
        CDlgLanSetting& lan = dialog.LanPage();
        CDlgProjectConfig& config = dialog.ConfigPage();
        const bool onLan = c.target == Ip || c.target == Mask || c.target == Gateway || c.target == TcpPort ||
                           c.target == DefaultButton;
        dialog.Tabs()->setCurrentIndex(onLan ? 1 : 0);
        config.BaudRateList()->setCurrentIndex(1);
        dialog.show();
        QApplication::processEvents();
        QWidget* first = nullptr;
        switch (c.target) {
        case Ip: first = lan.IpAddressCtrl()->Field(0); break;
        case Mask: first = lan.MaskCtrl()->Field(0); break;
        case Gateway: first = lan.GatewayCtrl()->Field(0); break;
        case TcpPort: first = lan.TcpPortEdit(); break;
        case Delay1: first = config.Delay1Edit(); break;
        case OkButton: first = dialog.OkButton(); break;
        case DefaultButton: first = lan.DefaultButton(); break;
        case AckBox: first = config.AckBox(); break;
        case BaudList: first = config.BaudRateList(); break;
        case Tabs: first = dialog.Tabs()->tabBar(); break;
        }
        ASSERT_NE(first, nullptr);
        first->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(first))
            edit->selectAll();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(first))
            spin->selectAll();
        const QString typed = QString::fromLatin1(c.typed);
        if (typed == "\r")
            QTest::sendKeyEvent(QTest::Click, first, Qt::Key_Return, typed, Qt::NoModifier);
        else
            testsupport::clickKeys(first, typed);
        QApplication::processEvents();
        if (!c.closes) {
            EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
            EXPECT_EQ(dialog.result(), 0);
            EXPECT_EQ(readFile(t.ini()), ini) << "nothing applied";
            dialog.OnBnClickedOk();
        }
        EXPECT_FALSE(dialog.isVisible());
        ASSERT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(t.c.m_nBaudRate, 4800u) << "the configuration page applied";
        const CIniConfigFile stored(t.ini());
        const QString address = QString::fromLatin1(c.typed).replace(u' ', u'.');
        // Space on the Default button is OK, never the button's click.
        const auto expected = [&](Target field, const char* before) {
            return c.target == field && !c.closes ? address : QString::fromLatin1(before);
        };
        EXPECT_EQ(stored.GetString("projectLanSetCfg", "IPADDR", ""), expected(Ip, "192.168.0.7"));
        EXPECT_EQ(stored.GetString("projectLanSetCfg", "Mask", ""), expected(Mask, "255.255.255.0"));
        EXPECT_EQ(stored.GetString("projectLanSetCfg", "GWADDR", ""), expected(Gateway, "192.168.0.1"));
        EXPECT_EQ(stored.GetString("projectLanSetCfg", "TCPPort", ""),
                  c.target == TcpPort && !c.closes ? "1234" : "5000");
        EXPECT_TRUE(t.boxes.isEmpty()) << t.boxes.join(u'\n').toStdString();
    }
}

// OK writes both sections; Python's configparser reads them back as the
// module and the loader expect.
TEST(ProjectSetting, ConfigIniAfterOkReadsBackWithConfigParser)
{
    if (!testsupport::haveProgram("python3"))
        GTEST_SKIP() << "python3 is not installed";
    SettingProject t(3, kSlaveModel);
    t.writeIni("[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM800x480-10\r\nSLAVE_ADR=12\r\n"
               "[projectLanSetCfg]\r\nIPADDR=192.168.0.7\r\nGWADDR=192.168.0.1\r\nMask=255.255.0.0\r\n"
               "TCPPort=502\r\nTFTPPort=69\r\nWriteFlash=0\r\n");
    t.c.m_nSaverMode = 1;
    t.c.m_nSaverPage = 2;
    t.c.m_nSaverTime1 = 30;
    t.c.m_nCmdPrompt = 1;
    t.p.g_VpDisplayMode = kVpDisplayArea;
    CDlgProjectSetting dialog;
    EXPECT_EQ(dialog.LanPage().IpAddressCtrl()->GetAddress(), 0xC0A80007u);
    EXPECT_EQ(dialog.LanPage().TcpPortEdit()->text(), "502");
    dialog.ConfigPage().SlaveAddressList()->setCurrentIndex(99);
    dialog.OnBnClickedOk();
    ASSERT_EQ(dialog.result(), IDOK);

    const QJsonObject ini = readWithConfigParser(t.ini());
    const QJsonObject settings = ini["PROJECT SETTING"].toObject();
    const QJsonObject expectedSettings{
        {"BACKOPTIMIZATION", "1"}, {"PROJECT_DeviceModel", "LM800x480-10"}, {"CMD_PROMPT", "1"},
        {"SLAVE_ADR", "100"},      {"ADR_DIS_MODE", "1"},                   {"GUI_KEYBOARD", "0"},
        {"GUI_FONT", "0"},         {"EN_WAVE", "1"},                        {"COUNTRY", "17"},
        {"CODEPAGE", "256"},       {"SSMODE", "1"},                         {"SSTIME1", "30"},
        {"SSPAGE", "2"},           {"CMD_FORMAT", "0"},                     {"CMD_TIMEOUT", "0"},
    };
    EXPECT_EQ(settings, expectedSettings) << QJsonDocument(settings).toJson().constData();
    const QJsonObject lan = ini["projectLanSetCfg"].toObject();
    const QJsonObject expectedLan{{"IPADDR", "192.168.0.7"}, {"GWADDR", "192.168.0.1"}, {"Mask", "255.255.0.0"},
                                  {"TCPPort", "502"},        {"TFTPPort", "69"},        {"WriteFlash", "0"}};
    EXPECT_EQ(lan, expectedLan) << QJsonDocument(lan).toJson().constData();
    EXPECT_TRUE(ini.contains("ICONSIZE_LIMIT"));
    EXPECT_TRUE(ini.contains("ICON_CONVERTICO"));

    // The loader reads what OK wrote.
    t.c.SetDefaults();
    t.c.ReadConfigIni();
    EXPECT_EQ(t.c.m_nSlaveAddress, 100);
    EXPECT_EQ(t.c.m_strIpAddr, "192.168.0.7");
    EXPECT_EQ(t.c.m_strWriteFlash, "0");
    EXPECT_EQ(t.c.m_nSaverPage, 2);
}

// ---- The network page ----

TEST(LanSetting, AddressTextsConvertAndBadTextIsAllOnes)
{
    const struct {
        const char* text;
        uint32_t address;
    } cases[] = {
        {"192.168.0.7", 0xC0A80007}, {"10.1.1.10", 0x0A01010A}, {"0.0.0.0", 0},
        {"garbage", 0xFFFFFFFF},     {"1.2.3", 0xFFFFFFFF},     {"300.1.1.1", 0xFFFFFFFF},
        {"", 0xFFFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDlgLanSetting::AddressFromText(c.text), c.address) << c.text;
}

// Addresses typed as people type them, digits and dots in one go, key by
// key into the network page's fields (each key to the field that has the
// focus, as the keyboard sends it): each is shown, stored in "Config.ini"
// and written to "Config.KXM" as itself. A field that fills its three
// digits moves on by itself, and the dot typed next must not move again.
TEST(LanSetting, AddressesTypedInOneGoAreStoredAsThemselves)
{
    const char* const addresses[] = {"192.168.0.7", "255.255.255.0", "172.16.254.1", "10.1.1.10",
                                     "1.2.3.4",     "0.0.0.0",       "100.20.3.255"};
    // The control as the page shows it (its old address), or emptied first.
    for (const bool emptied : {false, true}) {
        for (const char* typed : addresses) {
            SCOPED_TRACE(testing::Message() << typed << (emptied ? " into empty fields" : ""));
            SettingProject t(2, kSlaveModel);
            t.writeIni("[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM800x480-10\r\n[projectLanSetCfg]\r\n"
                       "IPADDR=10.1.1.10\r\nGWADDR=10.1.1.1\r\nMask=255.255.255.0\r\n");
            CDlgProjectSetting dialog;
            CDlgLanSetting& lan = dialog.LanPage();
            const QStringList parts = QString::fromLatin1(typed).split(u'.');
            for (fw::CIPAddressCtrl* ctrl : {lan.IpAddressCtrl(), lan.GatewayCtrl(), lan.MaskCtrl()}) {
                if (emptied)
                    for (int i = 0; i < 4; ++i)
                        ctrl->Field(i)->clear();
                // Entered as Tab enters a field: its number selected.
                ctrl->Field(0)->setFocus();
                ctrl->Field(0)->selectAll();
                for (const char ch : QByteArray(typed)) {
                    QWidget* focus = ctrl->window()->focusWidget();
                    ASSERT_NE(focus, nullptr);
                    const int key = ch == '.' ? int(Qt::Key_Period) : Qt::Key_0 + (ch - '0');
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QLatin1Char(ch)));
                    QApplication::sendEvent(focus, &press);
                    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QLatin1Char(ch)));
                    QApplication::sendEvent(focus, &release);
                }
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(ctrl->Field(i)->text(), parts[i]) << "field " << i;
                EXPECT_EQ(CDlgLanSetting::AddressFromText(QLatin1String(typed)), ctrl->GetAddress());
            }
            EXPECT_TRUE(t.boxes.isEmpty()) << t.boxes.join(u'\n').toStdString();
            dialog.OnBnClickedOk();
            ASSERT_EQ(dialog.result(), IDOK);
            const CIniConfigFile ini(t.ini());
            for (const char* key : {"IPADDR", "GWADDR", "Mask"})
                EXPECT_EQ(ini.GetString("projectLanSetCfg", key, ""), QLatin1String(typed)) << key;

            // The module gets each address as four bytes in hex, the last
            // number first.
            ASSERT_TRUE(QDir().mkpath(t.p.GetModuleOutputDir()));
            ASSERT_EQ(t.c.WriteModuleConfig(), 1);
            QDomDocument kxm;
            ASSERT_TRUE(kxm.setContent(readFile(t.p.GetModuleOutputDir() + "Config.KXM")));
            const QDomElement net = kxm.documentElement().firstChildElement("NetConfig");
            ASSERT_FALSE(net.isNull());
            QString hex;
            for (qsizetype i = parts.size() - 1; i >= 0; --i)
                hex += QStringLiteral("%1").arg(parts[i].toInt(), 2, 16, QLatin1Char('0')).toUpper();
            for (const char* key : {"IPADDR", "GWADDR", "Mask"})
                EXPECT_EQ(net.attribute(QLatin1String(key)), hex) << key;
        }
    }
}

namespace {

using testsupport::Entry;

// What the dialog's OK stores of the keys: in "Config.ini" and in the
// module's network settings of the "Config.KXM" that the compile writes.
struct StoredByOk {
    QMap<QString, QString> ini, kxm;
};
StoredByOk okStores(SettingProject& t, CDlgProjectSetting& dialog, const QStringList& keys)
{
    StoredByOk stored;
    dialog.OnBnClickedOk();
    EXPECT_EQ(dialog.result(), IDOK);
    const CIniConfigFile ini(t.ini());
    for (const QString& key : keys)
        stored.ini[key] = ini.GetString("projectLanSetCfg", key, "");
    EXPECT_TRUE(QDir().mkpath(t.p.GetModuleOutputDir()));
    EXPECT_EQ(t.c.WriteModuleConfig(), 1);
    QDomDocument kxm;
    EXPECT_TRUE(kxm.setContent(readFile(t.p.GetModuleOutputDir() + "Config.KXM")));
    const QDomElement net = kxm.documentElement().firstChildElement("NetConfig");
    for (const QString& key : keys)
        stored.kxm[key] = net.attribute(key);
    return stored;
}

// "192.168.0.7" as "Config.KXM" writes it: four bytes in hex, the last first.
QString kxmHex(const QString& dotted)
{
    QString hex;
    const QStringList parts = dotted.split(u'.');
    for (qsizetype i = parts.size() - 1; i >= 0; --i)
        hex += QStringLiteral("%1").arg(parts[i].toInt(), 2, 16, QLatin1Char('0')).toUpper();
    return hex;
}

struct OutputLines {
    QStringList lines;
    OutputLines() { theApp.SetOutputSink([this](const QString& line) { lines << line; }); }
    ~OutputLines() { theApp.SetOutputSink({}); }
};

// The dialog on a project whose "Config.ini" holds the ports 1234 and 69,
// its network page enabled, the output's lines recorded.
struct PortPage {
    SettingProject t{2, kSlaveModel};
    OutputLines output;
    std::optional<CDlgProjectSetting> dialog;
    PortPage()
    {
        t.writeIni("[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM800x480-10\r\n[projectLanSetCfg]\r\n"
                   "TCPPort=1234\r\nTFTPPort=69\r\n");
        dialog.emplace();
        lan().UpdateEnableState();
    }
    CDlgLanSetting& lan() { return dialog->LanPage(); }
};

} // namespace

// Addresses as people enter them into the network page's IP, mask and
// gateway fields: a Chinese input method's full-width digits and full
// stops, typed or committed, Arabic-Indic digits, the comma of a German
// keypad's decimal key, an address copied with spaces and its line end.
// "Config.ini" and "Config.KXM" hold the address typed, and no line is
// printed. Any other text is refused whole with one line: the fields and
// both files keep the address they had. Typed key by key, a space between
// the numbers moves on as the dot does, and a key that would make a fifth
// number or a fourth digit is refused with one line, the fields unchanged
// by it: the files hold what the fields show (before, "１９２　１６８　０　７"
// was stored as 192.168.7.7, "1.2.3.4.5" as 1.2.3.45 and "0192.168.0.7"
// as 19.2.168.7, without a word).
TEST(LanSetting, AnAddressIsStoredAsTypedOrRefusedWithOneLine)
{
    const struct {
        const char* text;
        Entry how;
        const char* stored; // nullptr: refused, the address kept
        const char* line = nullptr; // the text a line names, when the address is stored
    } cases[] = {
        {"１９２．１６８．０．７", Entry::Typed, "192.168.0.7"},
        {"١٩٢.١٦٨.٠.٧", Entry::Typed, "192.168.0.7"},
        {"192。168。0。7", Entry::Typed, "192.168.0.7"},
        {"172．16．254．1", Entry::Typed, "172.16.254.1"},
        {"192,168,0,7", Entry::Typed, "192.168.0.7"},
        {"１９２。１６８。０。７", Entry::CommittedKeyByKey, "192.168.0.7"},
        {"192.168.0.7", Entry::Pasted, "192.168.0.7"},
        {" 172.16.254.1 \n", Entry::Pasted, "172.16.254.1"},
        {"１９２．１６８．０．７\r\n", Entry::Pasted, "192.168.0.7"},
        {"192.168.0.7", Entry::Committed, "192.168.0.7"},
        {"192。168。0。7", Entry::Committed, "192.168.0.7"},
        {"router", Entry::Pasted, nullptr},
        {"router", Entry::Committed, nullptr},
        {"192.168.0", Entry::Pasted, nullptr},
        {"300.1.1.1", Entry::Pasted, nullptr},
        // A space typed moves on as the dot does, the input method's
        // ideographic space too.
        {"192 168 0 7", Entry::Typed, "192.168.0.7"},
        {"10 20 30 40", Entry::Typed, "10.20.30.40"},
        {"１９２　１６８　０　７", Entry::CommittedKeyByKey, "192.168.0.7"},
        {"1.2.3.4.5", Entry::Typed, "1.2.3.4", "1.2.3.4."},
        {"１．２．３．４．５", Entry::CommittedKeyByKey, "1.2.3.4", "1.2.3.4."},
        {"0192.168.0.7", Entry::Typed, "19.168.0.7", "0192"},
        {"1000.1.1.1", Entry::Typed, "100.1.1.1", "1000"},
        {"１０００。１。１。１", Entry::CommittedKeyByKey, "100.1.1.1", "1000"},
        {"192 168 0 7", Entry::Pasted, nullptr},
        {"1.2.3.4.5", Entry::Pasted, nullptr},
        {"0192.168.0.7", Entry::Pasted, nullptr},
        {"192 168 0 7", Entry::Committed, nullptr},
        {"1.2.3.4.5", Entry::Committed, nullptr},
        {"0192.168.0.7", Entry::Committed, nullptr},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(testing::Message() << c.text << " entered as " << int(c.how));
        SettingProject t(2, kSlaveModel);
        t.writeIni("[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM800x480-10\r\n[projectLanSetCfg]\r\n"
                   "IPADDR=10.1.1.10\r\nGWADDR=10.1.1.1\r\nMask=255.255.255.0\r\n");
        OutputLines output;
        CDlgProjectSetting dialog;
        CDlgLanSetting& lan = dialog.LanPage();
        const struct {
            fw::CIPAddressCtrl* ctrl;
            const char* key;
            const char* before;
        } fields[] = {{lan.IpAddressCtrl(), "IPADDR", "10.1.1.10"},
                      {lan.MaskCtrl(), "Mask", "255.255.255.0"},
                      {lan.GatewayCtrl(), "GWADDR", "10.1.1.1"}};
        for (const auto& field : fields) {
            if (c.how == Entry::Typed) {
                // Keys clicked, entering the first field as Tab does.
                field.ctrl->Field(0)->setFocus();
                field.ctrl->Field(0)->selectAll();
                testsupport::clickKeys(field.ctrl->Field(0), text);
            } else {
                testsupport::enterAs(field.ctrl->Field(0), text, c.how);
            }
        }
        const QString named = c.stored ? QString::fromUtf8(c.line ? c.line : "") : text.trimmed();
        const QString refusal = "WARNING:The value " + named + " is refused: it must be a whole number from 0 to 255";
        EXPECT_EQ(output.lines, c.stored && !c.line ? QStringList{} : (QStringList{refusal, refusal, refusal}));
        EXPECT_TRUE(t.boxes.isEmpty()) << t.boxes.join(u'\n').toStdString();
        const StoredByOk stored = okStores(t, dialog, {"IPADDR", "Mask", "GWADDR"});
        for (const auto& field : fields) {
            const QString address = QString::fromLatin1(c.stored ? c.stored : field.before);
            EXPECT_EQ(stored.ini.value(field.key), address) << field.key;
            EXPECT_EQ(stored.kxm.value(field.key), kxmHex(address)) << field.key;
        }
    }
}

// Ports as people enter them: full-width and Arabic-Indic digits, typed or
// committed by an input method, a number pasted with spaces and its line
// end. "Config.ini" and "Config.KXM" hold the port typed. A text that is no
// number is refused whole with one line (one for a run of keys refused one
// after the other), the port kept.
TEST(LanSetting, APortIsStoredAsTypedOrRefusedWithOneLine)
{
    const struct {
        const char* text;
        Entry how;
        const char* stored; // nullptr: refused
        const char* line;
    } cases[] = {
        {"５６７８", Entry::Typed, "5678", nullptr},
        {"٥٦٧٨", Entry::Typed, "5678", nullptr},
        {"２０", Entry::Committed, "20", nullptr},
        {"２０", Entry::CommittedKeyByKey, "20", nullptr},
        {" 8080 \n", Entry::Pasted, "8080", nullptr},
        {"８０８０\r\n", Entry::Pasted, "8080", nullptr},
        {"502", Entry::Typed, "502", nullptr},
        {"http", Entry::Pasted, nullptr, "http"},
        {"http", Entry::Typed, nullptr, "h"},
        {"80 80", Entry::Pasted, nullptr, "80 80"},
        {"-1", Entry::Pasted, nullptr, "-1"},
        {"0x50", Entry::Committed, nullptr, "0x50"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(testing::Message() << c.text << " entered as " << int(c.how));
        PortPage page;
        SettingProject& t = page.t;
        const OutputLines& output = page.output;
        CDlgLanSetting& lan = page.lan();
        const struct {
            QLineEdit* edit;
            const char* key;
            const char* before;
        } fields[] = {{lan.TcpPortEdit(), "TCPPort", "1234"}, {lan.TftpPortEdit(), "TFTPPort", "69"}};
        for (const auto& field : fields) {
            testsupport::enterAs(field.edit, text, c.how);
            EXPECT_EQ(field.edit->text(), QString::fromLatin1(c.stored ? c.stored : field.before)) << field.key;
        }
        const QString refusal = QStringLiteral("WARNING:The value %1 is refused: it must be a whole number from 0 to 65535")
                                    .arg(QString::fromUtf8(c.line ? c.line : ""));
        EXPECT_EQ(output.lines, c.stored ? QStringList{} : (QStringList{refusal, refusal}));
        EXPECT_TRUE(t.boxes.isEmpty()) << t.boxes.join(u'\n').toStdString();
        const StoredByOk stored = okStores(t, *page.dialog, {"TCPPort", "TFTPPort"});
        for (const auto& field : fields) {
            const QString port = QString::fromLatin1(c.stored ? c.stored : field.before);
            EXPECT_EQ(stored.ini.value(field.key), port) << field.key;
            EXPECT_EQ(stored.kxm.value(field.key), port) << field.key;
        }
    }
}

// A port typed with an input method on (pinyin): the letters it composes
// over the selected port are no value yet, and nothing is said of them;
// what it commits is one value, read once: digits are the port, anything
// else is refused with one line and the edit shows its port again, and a
// composition given up leaves the port as it was. Before, the first letter
// emptied the edit with a line and the box "Please enter an integer." at
// once.
TEST(LanSetting, APortComposedByAnInputMethodIsReadOnlyWhenCommitted)
{
    const QString refused = QStringLiteral("WARNING:The value %1 is refused: it must be a whole number from 0 to 65535");
    const struct {
        QStringList preedits; // what the input method shows as it composes
        const char* commit;
        const char* shown; // the edit after the commit, and what OK stores
        QStringList lines;
        QStringList boxes;
    } cases[] = {
        {{"z", "zh", "zhong"}, "中", "1234", {refused.arg(QString::fromUtf8("中"))}, {}},
        {{"z"}, "z", "1234", {refused.arg("z")}, {}},
        {{"z"}, "", "1234", {}, {}},
        {{"w", "wu"}, "５６７８", "5678", {}, {}},
        {{"l"}, "７００００", "1234", {}, {"Please enter an integer between 0 and 65535"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preedits.join(u' ').toStdString() << " -> " << c.commit);
        PortPage page;
        SettingProject& t = page.t;
        const OutputLines& output = page.output;
        QLineEdit* edit = page.lan().TcpPortEdit();
        edit->setFocus();
        edit->selectAll();
        for (const QString& preedit : c.preedits) {
            QInputMethodEvent composing(preedit, {});
            QApplication::sendEvent(edit, &composing);
            EXPECT_TRUE(output.lines.isEmpty()) << output.lines.join(u'\n').toStdString();
            EXPECT_TRUE(t.boxes.isEmpty()) << t.boxes.join(u'\n').toStdString();
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8(c.commit));
        QApplication::sendEvent(edit, &commit);
        EXPECT_EQ(edit->text(), QLatin1String(c.shown));
        EXPECT_EQ(output.lines, c.lines);
        EXPECT_EQ(t.boxes, c.boxes);
        t.boxes.clear();
        const StoredByOk stored = okStores(t, *page.dialog, {"TCPPort"});
        EXPECT_EQ(stored.ini.value("TCPPort"), QLatin1String(c.shown));
        EXPECT_TRUE(t.boxes.isEmpty()) << t.boxes.join(u'\n').toStdString();
    }
}

// What the section holds is shown and written back by OK; a text that is
// no address comes back as 255.255.255.255.
TEST(LanSetting, SectionRoundTrip)
{
    SettingProject t;
    t.writeIni("[projectLanSetCfg]\r\nIPADDR=192.168.0.7\r\nGWADDR=not an address\r\nMask=255.255.255.0\r\n"
               "TCPPort=8080\r\nTFTPPort=0\r\nWriteFlash=0\r\n");
    CDlgProjectSetting dialog;
    CDlgLanSetting& lan = dialog.LanPage();
    EXPECT_EQ(lan.IpAddressCtrl()->Field(0)->text(), "192");
    EXPECT_EQ(lan.IpAddressCtrl()->Field(3)->text(), "7");
    EXPECT_EQ(lan.GatewayCtrl()->GetAddress(), 0xFFFFFFFFu);
    EXPECT_EQ(lan.TcpPortEdit()->text(), "8080");
    EXPECT_EQ(lan.TftpPortEdit()->text(), "0");
    EXPECT_EQ(t.c.m_strGateway, "not an address") << "read into the project on opening";
    dialog.OnBnClickedOk();
    const CIniConfigFile ini(t.ini());
    EXPECT_EQ(ini.GetString("projectLanSetCfg", "IPADDR", ""), "192.168.0.7");
    EXPECT_EQ(ini.GetString("projectLanSetCfg", "GWADDR", ""), "255.255.255.255");
    EXPECT_EQ(ini.GetString("projectLanSetCfg", "TCPPort", ""), "8080");
    EXPECT_EQ(ini.GetString("projectLanSetCfg", "TFTPPort", ""), "0") << "port 0 is accepted";
    EXPECT_EQ(ini.GetString("projectLanSetCfg", "WriteFlash", ""), "0") << "kept through OK";
    EXPECT_EQ(t.c.m_strGateway, "255.255.255.255");
    EXPECT_TRUE(t.boxes.isEmpty());
}

// A model without a network interface greys the page; OK still writes the
// section with what was read.
TEST(LanSetting, DisabledPageIsStillStored)
{
    SettingProject t;
    t.writeIni("[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM800x480-01\r\n[projectLanSetCfg]\r\nIPADDR=10.0.0.2\r\n");
    CDlgProjectSetting dialog;
    dialog.Tabs()->setCurrentIndex(1);
    CDlgLanSetting& lan = dialog.LanPage();
    for (QWidget* w : std::initializer_list<QWidget*>{lan.IpAddressCtrl(), lan.MaskCtrl(), lan.GatewayCtrl(),
                                                      lan.TcpPortEdit(), lan.TftpPortEdit(), lan.DefaultButton()})
        EXPECT_FALSE(w->isEnabled());
    dialog.OnBnClickedOk();
    const CIniConfigFile ini(t.ini());
    EXPECT_EQ(ini.GetString("projectLanSetCfg", "IPADDR", ""), "10.0.0.2");
    EXPECT_EQ(ini.GetString("projectLanSetCfg", "TCPPort", ""), "1234");
    EXPECT_EQ(ini.GetString("projectLanSetCfg", "WriteFlash", ""), "1");
}

// Without the section the defaults are shown and put into the project,
// even when the dialog is left with Escape; the file is not written then.
TEST(LanSetting, MissingSectionGivesTheDefaultsAndEscapeWritesNothing)
{
    SettingProject t;
    t.writeIni("[PROJECT SETTING]\r\nSLAVE_ADR=3\r\n");
    const QByteArray before = readFile(t.ini());
    t.c.m_strIpAddr = "1.2.3.4";
    t.c.m_strTcpPort = "77";
    t.c.m_strWriteFlash = "5";
    CDlgProjectSetting dialog;
    EXPECT_EQ(dialog.LanPage().IpAddressCtrl()->GetAddress(), 0x0A01010Au);
    dialog.reject();
    EXPECT_EQ(t.c.m_strIpAddr, "10.1.1.10");
    EXPECT_EQ(t.c.m_strGateway, "10.1.1.1");
    EXPECT_EQ(t.c.m_strMask, "255.255.255.0");
    EXPECT_EQ(t.c.m_strTcpPort, "1234");
    EXPECT_EQ(t.c.m_strTftpPort, "69");
    EXPECT_EQ(t.c.m_strWriteFlash, "1");
    EXPECT_EQ(readFile(t.ini()), before);
}

TEST(LanSetting, DefaultButtonRestoresTheDefaults)
{
    SettingProject t;
    t.writeIni("[projectLanSetCfg]\r\nIPADDR=192.168.9.9\r\nGWADDR=192.168.9.1\r\nMask=255.0.0.0\r\n"
               "TCPPort=1\r\nTFTPPort=2\r\nWriteFlash=0\r\n");
    CDlgProjectSetting dialog;
    CDlgLanSetting& lan = dialog.LanPage();
    lan.OnBnClickedDefault();
    EXPECT_EQ(lan.IpAddressCtrl()->GetAddress(), 0x0A01010Au);
    EXPECT_EQ(lan.GatewayCtrl()->GetAddress(), 0x0A010101u);
    EXPECT_EQ(lan.MaskCtrl()->GetAddress(), 0xFFFFFF00u);
    EXPECT_EQ(lan.TcpPortEdit()->text(), "1234");
    EXPECT_EQ(lan.TftpPortEdit()->text(), "69");
    EXPECT_EQ(t.c.m_strTcpPort, "1") << "nothing stored before OK";
    dialog.OnBnClickedOk();
    EXPECT_EQ(CIniConfigFile(t.ini()).GetString("projectLanSetCfg", "WriteFlash", ""), "1");
}

// A value above 65535, typed, pasted or of more digits than a port has, is
// refused with the message and replaced by the port's default, selected;
// a sixth digit is never cut off and the rest kept.
TEST(LanSetting, PortEditsAreChecked)
{
    SettingProject t;
    CDlgProjectSetting dialog;
    CDlgLanSetting& lan = dialog.LanPage();
    QLineEdit* tcp = lan.TcpPortEdit();
    tcp->setEnabled(true); // as on a model with a network port: it takes keys
    for (const char* longer : {"123456", "99999999999999999999999"}) {
        SCOPED_TRACE(longer);
        t.boxes.clear();
        tcp->setText("12345");
        EXPECT_EQ(lan.m_nTcpPort, 12345);
        pasteInto(tcp, longer);
        EXPECT_EQ(t.boxes, QStringList{"Please enter an integer between 0 and 65535"});
        EXPECT_EQ(tcp->text(), "1234");
        EXPECT_EQ(lan.m_nTcpPort, 1234);
    }
    t.boxes.clear();
    tcp->setText("12345");
    tcp->setCursorPosition(5);
    tcp->insert("6");
    EXPECT_EQ(t.boxes, QStringList{"Please enter an integer between 0 and 65535"});
    EXPECT_EQ(lan.m_nTcpPort, 1234);
    t.boxes.clear();
    tcp->setText("0008080");
    EXPECT_EQ(lan.m_nTcpPort, 8080) << "leading zeros name the same port";
    EXPECT_TRUE(t.boxes.isEmpty());

    tcp->setText("70000");
    EXPECT_EQ(t.boxes, QStringList{"Please enter an integer between 0 and 65535"});
    EXPECT_EQ(tcp->text(), "1234");
    EXPECT_EQ(tcp->selectedText(), "1234");
    EXPECT_EQ(lan.m_nTcpPort, 1234);

    t.boxes.clear();
    QLineEdit* tftp = lan.TftpPortEdit();
    tftp->setText("99999");
    EXPECT_EQ(tftp->text(), "69");
    EXPECT_EQ(tftp->selectedText(), "69");
    tftp->setText("65535");
    EXPECT_EQ(lan.m_nTftpPort, 65535);
    EXPECT_EQ(t.boxes.size(), 1);

    // Only digits are typed.
    tftp->clear();
    t.boxes.clear();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(tftp, &letter);
    EXPECT_EQ(tftp->text(), "");
    EXPECT_EQ(lan.m_nTftpPort, 65535) << "an empty edit keeps the last value";
    dialog.OnBnClickedOk();
    EXPECT_EQ(CIniConfigFile(t.ini()).GetString("projectLanSetCfg", "TFTPPort", ""), "65535");
}

// In the Chinese interface a delay out of its range, a delay that is no
// number and a port edit emptied are refused in Chinese.
TEST(ProjectSetting, ARefusedNumberIsSaidInTheLanguageInForce)
{
    SettingProject t;
    theApp.m_Multilingual.SetLanguage(1);
    const auto english = qScopeGuard([] { theApp.m_Multilingual.SetLanguage(0); });
    CDlgProjectSetting dialog;
    CDlgProjectConfig& page = dialog.ConfigPage();
    page.Delay1Edit()->setValue(3601);
    dialog.OnBnClickedOk();
    page.Delay1Edit()->setValue(600);
    auto* delay2 = page.Delay2Edit()->findChild<QLineEdit*>();
    ASSERT_NE(delay2, nullptr);
    delay2->clear();
    dialog.OnBnClickedOk();
    dialog.LanPage().TftpPortEdit()->clear();
    EXPECT_EQ(t.boxes, (QStringList{QString::fromUtf8("请输入一个0-3600之间的整数。"), QString::fromUtf8("请输入一个整数。"),
                                    QString::fromUtf8("请输入一个整数。")}));
    EXPECT_NE(dialog.result(), IDOK);
}

// OK replaces "Config.ini" once, with both sections: a kill can leave the
// old file or the new one, never one section changed.
TEST(ProjectSetting, OkReplacesConfigIniOnceWithBothSections)
{
    SettingProject t(2, kSlaveModel);
    t.writeIni("[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM800x480-10\r\nSLAVE_ADR=12\r\n"
               "[projectLanSetCfg]\r\nIPADDR=192.168.0.7\r\nTCPPort=502\r\n");
    CDlgProjectSetting dialog;
    dialog.ConfigPage().SlaveAddressList()->setCurrentIndex(20);
    dialog.LanPage().TcpPortEdit()->setText("503");
    static QStringList s_renames;
    s_renames.clear();
    fw::SetDurabilityObserver([](const char* event, const QString& path) {
        if (std::strcmp(event, "rename") == 0)
            s_renames << path;
    });
    dialog.OnBnClickedOk();
    fw::SetDurabilityObserver(nullptr);
    ASSERT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(s_renames.filter("Config.ini").size(), 1) << s_renames.join(' ').toStdString();
    const CIniConfigFile ini(t.ini());
    EXPECT_EQ(ini.GetString("PROJECT SETTING", "SLAVE_ADR", ""), "21");
    EXPECT_EQ(ini.GetString("projectLanSetCfg", "TCPPort", ""), "503");
}

// OK killed at any instant (at every sync and rename, and at 40 random
// instants inside it) leaves "Config.ini" as it was or with both pages'
// sections new, never one section changed.
TEST(ProjectSetting, AKilledOkLeavesTheOldOrTheNewConfigIni)
{
    SettingProject t(2, kSlaveModel);
    const QByteArray old = "[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM800x480-10\r\nSLAVE_ADR=12\r\n"
                           "[projectLanSetCfg]\r\nIPADDR=192.168.0.7\r\nTCPPort=502\r\n";
    t.writeIni(old);
    CDlgProjectSetting dialog;
    dialog.ConfigPage().SlaveAddressList()->setCurrentIndex(20);
    dialog.LanPage().TcpPortEdit()->setText("503");
    const QString folder = QFileInfo(t.ini()).absolutePath();
    const auto verify = [&](bool* staging) {
        // Taking the working copy back sweeps its folders.
        EXPECT_TRUE(fw::SweepAbandonedEntries(folder));
        QStringList transient = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        transient.removeIf([](const QString& n) { return !fw::IsTransientFileName(n); });
        *staging = !transient.isEmpty();
        const CIniConfigFile ini(t.ini());
        const QString slave = ini.GetString("PROJECT SETTING", "SLAVE_ADR", "");
        const QString port = ini.GetString("projectLanSetCfg", "TCPPort", "");
        if (readFile(t.ini()) == old)
            return true;
        return slave == "21" && port == "503" && ini.GetString("projectLanSetCfg", "IPADDR", "") == "192.168.0.7";
    };
    const testsupport::KillTally k = testsupport::KillEverywhere(
        [&] { t.writeIni(old); }, [&] { dialog.OnBnClickedOk(); }, verify, 40, 2107);
    EXPECT_GE(k.eventPoints, 2);
    EXPECT_GE(k.randomInside, 40);
    EXPECT_EQ(k.mixed, 0);
    EXPECT_EQ(k.leftStaging, 0);
    std::printf("Project Setting OK kills: %d at events, %d random inside, %d mixed, %d left staging\n",
                k.eventPoints, k.randomInside, k.mixed, k.leftStaging);
}

// A "Config.ini" that cannot be written is named in a line of its own, by
// its place in the saved project: once, as OK writes both pages' sections
// in one replacement of the file.
TEST(ProjectSetting, ASettingsFileThatCannotBeWrittenIsNamedInTheOutput)
{
    SettingProject t;
    QStringList lines;
    theApp.SetOutputSink([&lines](const QString& line) { lines << line; });
    struct Sink {
        ~Sink() { theApp.SetOutputSink({}); }
    } sink;
    ASSERT_TRUE(QFile::remove(t.ini()));
    ASSERT_TRUE(QDir().mkpath(t.ini()));
    CDlgProjectSetting dialog;
    dialog.OnBnClickedOk();
    const QString saved = t.dir.path() + "Demo/Resource/Config.ini";
    const QString line = "ERROR:The project settings " + saved + " could not be written";
    EXPECT_EQ(lines.filter("ERROR:"), QStringList{line});
    EXPECT_EQ(GetProjectText(ProjectText::ConfigIniNotWritten, saved), line);
}

} // namespace project_setting_test
