// The "Editor Setting" dialog: the gamma steps and their values, what
// Close, Escape and Default store, and the bytes of "data.bin" once the
// record is saved.
#include "dialogs/CEditorSetting.h"

#include "DialogTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace editor_setting_test {

using testsupport::readFile;

namespace {

// Comparing bit patterns makes the float checks exact: 1.2345678f and 1.23457f count as different,
// though both print as 1.23457 at six digits.
uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Reads a little-endian 32-bit word whatever the host's byte order. The caller must make sure that
// offset + 3 lies inside the array.
uint32_t word(const QByteArray& bytes, int offset)
{
    uint32_t v = 0;
    // Starts at the highest byte: 38 01 00 00 gives 0, 0, 1, then 0x138, which is 312. The cast to
    // uint8_t matters because a signed char such as 0xA1 would otherwise extend its sign bit over
    // the bytes already gathered.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return v;
}

// The editor settings at their defaults for each test, and back after it.
struct EditorSettings {
    // These refer to the application's global objects, so whatever a test changes would reach the
    // next test without the destructor.
    EditorStateData& s = theApp.m_editorState;
    CProjectManager& p = theApp.m_projectManager;
    EditorSettings()
    {
        theApp.m_Multilingual.SetLanguage(0);
        s.SetDefaults();
        s.m_nLanguage = 0;
        // The project starts loaded and unmodified, so a set m_bModified later in a test comes
        // from the dialog.
        p.m_bLoaded = 1;
        p.m_bModified = 0;
    }
    // Declare this object before any dialog in a test: locals are destroyed in reverse order, so
    // the record is reset only after the dialogs are gone.
    ~EditorSettings()
    {
        s.SetDefaults();
        p.m_bLoaded = 0;
        p.m_bModified = 0;
    }
    // One digit per box, in the order listed below. "01111" means that only the image file option
    // is off.
    static QString boxes(const CEditorSetting& d)
    {
        QString out;
        for (const QCheckBox* b : {d.OutputImageBox(), d.OpenOutputFolderBox(), d.CompileBeforeDownloadBox(),
                                   d.SaveBeforeCompileBox(), d.CompileOrphansBox()})
            out += b->isChecked() ? '1' : '0';
        return out;
    }
};

} // namespace

// Positions 0 to 10 are 0.5 to 1.5, each the float nearest its decimal;
// a value off the eleven steps sits in the middle.
TEST(EditorSetting, GammaStepsAndValues)
{
    const float decimals[] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f};
    for (int step = 0; step < 11; ++step) {
        SCOPED_TRACE(step);
        const float value = CEditorSetting::GammaStepToValue(step);
        // Compared bit for bit, since a value built up by adding 0.1f can land one bit away from
        // the literal.
        EXPECT_EQ(bitsOf(value), bitsOf(decimals[step]));
        EXPECT_EQ(CEditorSetting::GammaValueToStep(value), step);
    }
    // Steps outside 0 to 10 all give the top value; even -1 gives 1.5, not 0.5.
    for (int step : {-1, 11, 100})
        EXPECT_EQ(bitsOf(CEditorSetting::GammaStepToValue(step)), bitsOf(1.5f)) << step;
    // The match is exact: the float just above 0.6 already falls off the steps and gives 5, not 1.
    // NaN equals no step, so it ends in the middle as well.
    const float offGrid[] = {0.0f, 1.05f, 2.0f, -0.5f, std::nextafter(0.6f, 1.0f), std::nextafter(1.0f, 0.0f),
                             std::nanf("")};
    for (float value : offGrid)
        EXPECT_EQ(CEditorSetting::GammaValueToStep(value), 5) << value;
}

TEST(EditorSetting, OpensWithTheRecordsSettings)
{
    EditorSettings t;
    {
        CEditorSetting dialog;
        EXPECT_EQ(dialog.windowTitle(), "Editor Setting");
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(dialog.GammaSlider(c)->value(), 5);
            EXPECT_EQ(dialog.GammaSlider(c)->minimum(), 0);
            EXPECT_EQ(dialog.GammaSlider(c)->maximum(), 10);
            EXPECT_EQ(dialog.GammaText(c)->text(), "1");
        }
        EXPECT_EQ(EditorSettings::boxes(dialog), "01111");
        EXPECT_EQ(dialog.OutputImageBox()->text(), "Output Project Image File (256M byte Image)");
    }
    // Changed only after the first dialog is gone; the second one must pick these values up when
    // it is constructed.
    t.s.m_fGammaRed = 0.7f;
    t.s.m_fGammaGreen = 1.5f;
    t.s.m_fGammaBlue = 1.2345678f;
    t.s.m_bOutputImageFile = 1;
    t.s.m_bCompileOrphanBackgrounds = 0;
    CEditorSetting dialog;
    EXPECT_EQ(dialog.GammaSlider(0)->value(), 2);
    EXPECT_EQ(dialog.GammaText(0)->text(), "0.7");
    EXPECT_EQ(dialog.GammaSlider(1)->value(), 10);
    EXPECT_EQ(dialog.GammaText(1)->text(), "1.5");
    EXPECT_EQ(dialog.GammaSlider(2)->value(), 5) << "off the steps";
    EXPECT_EQ(dialog.GammaText(2)->text(), "1.23457") << "the stored value, six digits";
    EXPECT_EQ(EditorSettings::boxes(dialog), "11110");
}

// Moving a slider shows its step's value; Close stores the values the
// texts show, and the options, and marks the open project changed.
TEST(EditorSetting, CloseStoresWhatTheDialogShows)
{
    EditorSettings t;
    // Blue is off the steps and its slider stays untouched. Close must therefore store neither the
    // slider's 1.0 nor the full 1.2345678, but the 1.23457 parsed from the text.
    t.s.m_fGammaBlue = 1.2345678f;
    t.s.m_bRememberSaveChoice = 1;
    CEditorSetting dialog;
    dialog.GammaSlider(0)->setValue(0);
    EXPECT_EQ(dialog.GammaText(0)->text(), "0.5");
    dialog.GammaSlider(1)->setValue(9);
    EXPECT_EQ(dialog.GammaText(1)->text(), "1.4");
    // setChecked() emits no clicked signal, so these options can reach the record only through
    // Close.
    dialog.OutputImageBox()->setChecked(true);
    dialog.OpenOutputFolderBox()->setChecked(false);
    dialog.CompileBeforeDownloadBox()->setChecked(false);
    dialog.CloseButton()->click();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(bitsOf(t.s.m_fGammaRed), bitsOf(0.5f));
    EXPECT_EQ(bitsOf(t.s.m_fGammaGreen), bitsOf(1.4f));
    EXPECT_EQ(bitsOf(t.s.m_fGammaBlue), bitsOf(1.23457f)) << "read back from its text";
    EXPECT_EQ(t.s.m_bOutputImageFile, 1);
    EXPECT_EQ(t.s.m_bOpenOutputFolder, 0);
    EXPECT_EQ(t.s.m_bCompileBeforeDownload, 0);
    EXPECT_EQ(t.s.m_bSaveBeforeCompile, 1);
    EXPECT_EQ(t.s.m_bRememberSaveChoice, 1) << "kept while saving before compiling stays on";
    EXPECT_TRUE(t.p.m_bModified);
}

TEST(EditorSetting, CloseWithoutChangesStillMarksTheProjectChanged)
{
    EditorSettings t;
    // The whole record can match afterwards because the default gamma survives the trip through
    // text: 1.0 shows as "1" and reads back as 1.0.
    const QByteArray before = t.s.ToBytes();
    CEditorSetting dialog;
    dialog.OnBnClickedClose();
    EXPECT_EQ(t.s.ToBytes(), before);
    EXPECT_TRUE(t.p.m_bModified);
}

// Two boxes store at once: Escape keeps what they did and drops the rest.
TEST(EditorSetting, EscapeKeepsOnlyTheBoxesThatStoreAtOnce)
{
    EditorSettings t;
    t.s.m_bRememberSaveChoice = 1;
    CEditorSetting dialog;
    dialog.GammaSlider(2)->setValue(1);
    // click() emits the clicked signal as a user's press does, yet this option must still wait for
    // Close, unlike the next two boxes.
    dialog.OutputImageBox()->click();
    dialog.SaveBeforeCompileBox()->click();
    EXPECT_EQ(t.s.m_bSaveBeforeCompile, 0);
    EXPECT_EQ(t.s.m_bRememberSaveChoice, 0);
    dialog.CompileOrphansBox()->click();
    EXPECT_EQ(t.s.m_bCompileOrphanBackgrounds, 0);
    dialog.reject();
    EXPECT_EQ(t.s.m_bSaveBeforeCompile, 0);
    EXPECT_EQ(t.s.m_bRememberSaveChoice, 0);
    EXPECT_EQ(t.s.m_bCompileOrphanBackgrounds, 0);
    EXPECT_EQ(bitsOf(t.s.m_fGammaBlue), bitsOf(1.0f));
    EXPECT_EQ(t.s.m_bOutputImageFile, 0);
    // The boxes that store at once change the record without marking the project; only Close does
    // that.
    EXPECT_FALSE(t.p.m_bModified);

    // Ticking the box again clears the remembered answer too.
    t.s.m_bRememberSaveChoice = 1;
    // A new dialog opens with the box off, because the record now holds 0, so this click ticks it.
    CEditorSetting again;
    again.SaveBeforeCompileBox()->click();
    EXPECT_EQ(t.s.m_bSaveBeforeCompile, 1);
    EXPECT_EQ(t.s.m_bRememberSaveChoice, 0);
}

TEST(EditorSetting, DefaultResetsOnlyTheGammas)
{
    EditorSettings t;
    t.s.m_fGammaRed = 1.3f;
    t.s.m_fGammaGreen = 0.77f;
    CEditorSetting dialog;
    dialog.OutputImageBox()->setChecked(true);
    dialog.OpenOutputFolderBox()->setChecked(false);
    dialog.DefaultButton()->click();
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(dialog.GammaSlider(c)->value(), 5);
        EXPECT_EQ(dialog.GammaText(c)->text(), "1");
    }
    // The first two digits are the unsaved box changes made above; Default leaves them alone.
    EXPECT_EQ(EditorSettings::boxes(dialog), "10111");
    EXPECT_EQ(bitsOf(t.s.m_fGammaRed), bitsOf(1.3f)) << "nothing stored before Close";
    dialog.OnBnClickedClose();
    EXPECT_EQ(bitsOf(t.s.m_fGammaRed), bitsOf(1.0f));
    EXPECT_EQ(bitsOf(t.s.m_fGammaGreen), bitsOf(1.0f));
}

// The dialog writes no file; the record, saved as the program does at its
// end, carries what Close stored at its offsets.
TEST(EditorSetting, DataBinAfterCloseHoldsTheSettings)
{
    EditorSettings t;
    testsupport::ConfigHome config;
    const QString user = CCorvaneApp::GetUserFolder();
    // Starts at 1 so that the 0 expected at offset 12 proves that the click on the save box
    // cleared it.
    t.s.m_bRememberSaveChoice = 1;
    CEditorSetting dialog;
    dialog.GammaSlider(0)->setValue(3);
    dialog.GammaSlider(1)->setValue(10);
    dialog.GammaSlider(2)->setValue(0);
    dialog.OutputImageBox()->setChecked(true);
    dialog.CompileBeforeDownloadBox()->setChecked(false);
    // Clicked, not set with setChecked(), because clearing the remembered answer hangs on the
    // click.
    dialog.SaveBeforeCompileBox()->click();
    dialog.OnBnClickedClose();
    EXPECT_FALSE(QFileInfo::exists(user + "data.bin")) << "written only when the program ends";
    EXPECT_FALSE(QFileInfo::exists(user + "editor.ini"));

    t.s.Save(user);
    const QByteArray bytes = readFile(user + "data.bin");
    // Fatal on a mismatch, so the word() calls below cannot read past the end of a short file.
    ASSERT_EQ(bytes.size(), 312);
    EXPECT_EQ(word(bytes, 0), 0xA111A111u);
    EXPECT_EQ(word(bytes, 4), 312u);
    EXPECT_EQ(word(bytes, 8), 0u) << "save before compiling";
    EXPECT_EQ(word(bytes, 12), 0u) << "remembered answer";
    EXPECT_EQ(word(bytes, 16), 1u) << "image file";
    EXPECT_EQ(word(bytes, 20), 1u) << "open output folder";
    EXPECT_EQ(word(bytes, 24), 0u) << "compile before download";
    // Red, green and blue follow each other as IEEE 754 single floats: steps 3, 10 and 0 are 0.8,
    // 1.5 and 0.5.
    EXPECT_EQ(word(bytes, 28), 0x3F4CCCCDu) << "0.8";
    EXPECT_EQ(word(bytes, 32), 0x3FC00000u) << "1.5";
    EXPECT_EQ(word(bytes, 36), 0x3F000000u) << "0.5";
    EXPECT_EQ(word(bytes, 40), 0u) << "language";
    EXPECT_EQ(word(bytes, 44), 1u) << "orphan backgrounds";
    EXPECT_EQ(bytes.mid(48), QByteArray(312 - 48, '\0'));
}

TEST(EditorSetting, ChineseTexts)
{
    EditorSettings t;
    // Must follow the EditorSettings constructor, which selects language 0, and precede the dialog
    // whose texts are checked.
    theApp.m_Multilingual.SetLanguage(1);
    CEditorSetting dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("编辑器设置"));
    EXPECT_EQ(dialog.CloseButton()->text(), QString::fromUtf8("关闭"));
    EXPECT_EQ(dialog.CompileOrphansBox()->text(), QString::fromUtf8("编译未使用的背景图"));
    // The EditorSettings destructor does not reset this language, so the test puts it back itself.
    theApp.m_Multilingual.SetLanguage(0);
}

} // namespace editor_setting_test
