// The icon-library editor and the icon picker: import from a start number,
// the conflict choice, delete, replace, a new number, the PNG format, and
// thumbnails that load on a worker while the window stays responsive.
#include "dialogs/CDlgInputNumber.h"
#include "dialogs/CDlgTips.h"
#include "dialogs/CIconLibPropertyDlg.h"
#include "dialogs/CLibIconIDOccupiedDlg.h"
#include "dialogs/CLibIconSetDlg.h"
#include "resources/ClibIconTable.h"

#include "DialogTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <QThread>
#include <gtest/gtest.h>

#include <iostream>

namespace c_lib_icon_set_dlg_test {

namespace {

struct LibraryFixture {
    LibraryFixture()
    {
        table.SetHost(&host);
        table.CreateLibrary();
        library = table.GetList().back();
        folder = library->GetFolder();
    }
    // An icon of the library with its picture file.
    void addIcon(int id, int w = 16, int h = 16, const char* ext = ".bmp")
    {
        const QString path = folder + QString::asprintf("LDI%04d", id) + ext;
        writePicture(path, w, h);
        library->AddIcon(id, w, h, path);
        library->GetUsedIds().Insert(id);
    }
    FakeHost host;
    ClibIconTable table;
    ClibIconPackage* library = nullptr;
    QString folder;
};

// Runs the event loop until the dialog's thumbnails are all in.
template <class Dialog>
bool waitForThumbnails(Dialog& dialog, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (dialog.IsLoading() && clock.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return !dialog.IsLoading();
}

QStringList itemTexts(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

TEST(LibIconSetDlg, ThumbnailSizes)
{
    EXPECT_EQ(CThumbnailLoader::ThumbnailSize(300, 100), QSize(70, 23));
    EXPECT_EQ(CThumbnailLoader::ThumbnailSize(100, 300), QSize(23, 70));
    EXPECT_EQ(CThumbnailLoader::ThumbnailSize(16, 16), QSize(70, 70));
}

TEST(LibIconSetDlg, ImportFromTheStartNumberAndTheDigitPrefix)
{
    LibraryFixture f;
    ScriptedDialogs ui;
    f.addIcon(0);
    CLibIconSetDlg dialog(f.library, &f.host);
    dialog.show();
    ASSERT_TRUE(waitForThumbnails(dialog));
    EXPECT_EQ(itemTexts(dialog.IconList()), QStringList{"LDI0000 16x16"});
    EXPECT_EQ(dialog.m_nStartId, 1);

    dialog.m_nStartId = 3;
    dialog.findChild<QLineEdit*>()->setText("3");
    ui.files = {writePicture(f.host.dir.file("12_arrow.png"), 30, 20)};
    dialog.OnImportIcons();
    EXPECT_TRUE(QFileInfo::exists(f.folder + "LDI0012.png"));
    EXPECT_EQ(dialog.m_nStartId, 13);
    EXPECT_EQ(dialog.findChild<QLineEdit*>()->text(), "13");
    EXPECT_EQ(f.library->FindIcon(12), 1);
    EXPECT_EQ(itemTexts(dialog.IconList()).last(), "LDI0012 30x20");

    // A start number outside 0 to 9999 is refused with a message.
    dialog.findChild<QLineEdit*>()->setText("");
    dialog.OnImportIcons();
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_TRUE(ui.boxes[0].endsWith("is illegal,The correct ID range is 0 ~ 9999")) << ui.boxes[0].toStdString();

    // Pictures larger than the screen are refused with a line.
    dialog.findChild<QLineEdit*>()->setText("20");
    const QString wide = writePicture(f.host.dir.file("wide.bmp"), 900, 10);
    ui.files = {wide};
    dialog.OnImportIcons();
    EXPECT_EQ(ui.lines.back(), "Image size is too large: " + wide +
                                   " is 900 x 10 pixels; at most 800 x 480 and 131072 pixels in all are taken.");
    EXPECT_EQ(f.library->GetIcons().size(), 2);

    // A file cut short after its header is refused for the reason every
    // picture path gives, marked as every import marks it.
    const QByteArray bytes = testsupport::readFile(writePicture(f.host.dir.file("whole.bmp"), 40, 30));
    const QString cut = f.host.dir.file("cut.bmp");
    ASSERT_TRUE(testsupport::writeFile(cut, bytes.left(54 + (bytes.size() - 54) / 2)));
    ui.files = {cut};
    dialog.OnImportIcons();
    EXPECT_EQ(ui.lines.back(), "ERROR:Can not import.\"" + cut + "\" does not load: it ends before the last row of its pixels");
    EXPECT_EQ(f.library->GetIcons().size(), 2);
    dialog.OnOk();
    EXPECT_EQ(dialog.result(), IDOK);
}

// A start number pasted into its edit is taken whole: one beyond 9999 is
// refused with the range's line naming it, never cut to its first four
// digits and used.
TEST(LibIconSetDlg, APastedStartNumberIsTakenWholeAndOneBeyondTheRangeIsRefused)
{
    for (const char* pasted : {"12345", "99999999999"}) {
        SCOPED_TRACE(pasted);
        LibraryFixture f;
        ScriptedDialogs ui;
        CLibIconSetDlg dialog(f.library, &f.host);
        dialog.show();
        auto* start = dialog.findChild<QLineEdit*>();
        ASSERT_NE(start, nullptr);
        pasteInto(start, pasted);
        EXPECT_EQ(start->text(), pasted);
        ui.files = {writePicture(f.host.dir.file("arrow.png"), 16, 16)};
        dialog.OnImportIcons();
        EXPECT_EQ(ui.boxes, QStringList{QStringLiteral("ID %1 is illegal,The correct ID range is 0 ~ 9999").arg(pasted)});
        EXPECT_TRUE(f.library->GetIcons().isEmpty()) << "nothing is imported";
        dialog.WaitForThumbnailLoader();
    }
}

// A start number as people enter it: a Chinese input method's full-width
// digits, typed or committed, Arabic-Indic digits, a number pasted with
// spaces and its line end. The icon imported takes the number typed. A text
// that is no number is refused whole with one line; the edit keeps its
// number and the import takes that one.
TEST(LibIconSetDlg, AStartNumberAsPeopleEnterItIsTheNumberTyped)
{
    using testsupport::Entry;
    const struct {
        const char* text;
        Entry how;
        int id;
        const char* line; // the refused text, or nullptr
    } cases[] = {
        {"１２", Entry::Typed, 12, nullptr},
        {"٣٤", Entry::Typed, 34, nullptr},
        {"５６", Entry::Committed, 56, nullptr},
        {" 78 \n", Entry::Pasted, 78, nullptr},
        {"９９９９\r\n", Entry::Pasted, 9999, nullptr},
        {"next", Entry::Pasted, 5, "next"},
        {"1e3", Entry::Committed, 5, "1e3"},
        {"12a", Entry::Typed, 12, "12a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " entered as " << int(c.how));
        LibraryFixture f;
        ScriptedDialogs ui;
        f.addIcon(4);
        CLibIconSetDlg dialog(f.library, &f.host);
        dialog.show();
        ASSERT_TRUE(waitForThumbnails(dialog));
        auto* start = dialog.findChild<QLineEdit*>();
        ASSERT_NE(start, nullptr);
        ASSERT_EQ(start->text(), "5");
        testsupport::enterAs(start, QString::fromUtf8(c.text), c.how);
        EXPECT_EQ(ui.lines, c.line ? QStringList{QStringLiteral("WARNING:The value %1 is refused: it must be a whole "
                                                                "number from 0 to 9999")
                                                     .arg(QString::fromUtf8(c.line))}
                                   : QStringList{});
        ui.files = {writePicture(f.host.dir.file("arrow.png"), 16, 16)};
        dialog.OnImportIcons();
        EXPECT_TRUE(ui.boxes.isEmpty()) << ui.boxes.join('\n').toStdString();
        EXPECT_EQ(f.library->FindIcon(c.id), 1);
        EXPECT_TRUE(QFileInfo::exists(f.folder + QString::asprintf("LDI%04d.png", c.id)));
        dialog.WaitForThumbnailLoader();
    }
}

// The New ID dialog takes a number as people enter it (full-width or
// Arabic-Indic digits, typed or committed, a paste with spaces and a line
// end) and refuses any other text whole with one line, keeping the number.
TEST(InputNumber, ANumberAsPeopleEnterItIsTheNumberTyped)
{
    using testsupport::Entry;
    const struct {
        const char* text;
        Entry how;
        int number; // 0: refused
    } cases[] = {
        {"１２", Entry::Typed, 12}, {"٤٥", Entry::Typed, 45},       {"６", Entry::Committed, 6},
        {" 7 \n", Entry::Pasted, 7}, {"ID7", Entry::Pasted, 0}, {"-7", Entry::Committed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " entered as " << int(c.how));
        ScriptedDialogs ui;
        CDlgInputNumber dialog;
        dialog.m_nNumber = 3;
        dialog.m_nMax = 99;
        dialog.show();
        testsupport::enterAs(dialog.NumberEdit(), QString::fromUtf8(c.text), c.how);
        EXPECT_EQ(ui.lines, c.number ? QStringList{}
                                     : QStringList{"WARNING:The value " + QString::fromUtf8(c.text) +
                                                   " is refused: it must be a whole number from 0 to 99"});
        EXPECT_EQ(dialog.NumberEdit()->text(), c.number ? QString::number(c.number) : QStringLiteral("3"));
        dialog.OnOk();
        EXPECT_EQ(dialog.result(), c.number ? IDOK : 0);
        EXPECT_EQ(dialog.m_nNumber, unsigned(c.number ? c.number : 3));
    }
}

TEST(LibIconSetDlg, AutoAllocationOfConsecutiveNumbers)
{
    LibraryFixture f;
    ScriptedDialogs ui;
    for (int id : {0, 1, 5, 6, 20})
        f.addIcon(id);
    CLibIconSetDlg dialog(f.library, &f.host);
    ASSERT_TRUE(waitForThumbnails(dialog));
    int asked = 0;
    ui.modal = [&](QDialog* d) {
        auto* occupied = dynamic_cast<CLibIconIDOccupiedDlg*>(d);
        if (!occupied)
            return IDCANCEL;
        ++asked;
        EXPECT_EQ(occupied->m_nId, 5);
        occupied->Choose(2);
        return occupied->result();
    };
    dialog.findChild<QLineEdit*>()->setText("5");
    ui.files = {writePicture(f.host.dir.file("a.bmp"), 8, 8), writePicture(f.host.dir.file("b.bmp"), 8, 8),
                writePicture(f.host.dir.file("c.bmp"), 8, 8)};
    dialog.OnImportIcons();
    EXPECT_EQ(asked, 1) << "the choice is remembered for the rest of the import";
    EXPECT_EQ(f.library->GetUsedIds().GetIds(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 20}));
    for (int id : {2, 3, 4})
        EXPECT_TRUE(QFileInfo::exists(f.folder + QString::asprintf("LDI%04d.bmp", id)));

    // Cover replaces the icon of the number; Concel imports nothing.
    ui.modal = [](QDialog* d) {
        auto* occupied = static_cast<CLibIconIDOccupiedDlg*>(d);
        occupied->Choose(1);
        return occupied->result();
    };
    dialog.findChild<QLineEdit*>()->setText("20");
    ui.files = {writePicture(f.host.dir.file("big.bmp"), 32, 8)};
    dialog.OnImportIcons();
    CIconLibraryPic* icon = nullptr;
    ASSERT_EQ(f.library->FindIcon(20, &icon), 1);
    EXPECT_EQ(icon->m_nWidth, 32);
    ui.modal = [](QDialog* d) {
        static_cast<CLibIconIDOccupiedDlg*>(d)->Choose(0);
        return IDCANCEL;
    };
    dialog.findChild<QLineEdit*>()->setText("20");
    dialog.OnImportIcons();
    EXPECT_EQ(ui.lines.back(), f.host.dir.file("big.bmp") + " Icon Import Failed");
    EXPECT_EQ(f.library->GetIcons().size(), 8);
}

TEST(LibIconSetDlg, AnimatedGifBecomesConsecutiveIcons)
{
    if (!testsupport::haveProgram("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    LibraryFixture f;
    ScriptedDialogs ui;
    const QString gif = f.host.dir.file("spin.gif");
    ASSERT_EQ(testsupport::run("convert", {"-size", "8x8", "xc:red", "xc:lime", "xc:blue", "xc:white", gif}).exitCode, 0);
    CLibIconSetDlg dialog(f.library, &f.host);
    ASSERT_TRUE(waitForThumbnails(dialog));
    ui.files = {gif};
    dialog.OnImportIcons();
    EXPECT_EQ(f.library->GetUsedIds().GetIds(), (QList<int>{0, 1, 2, 3}));
    EXPECT_TRUE(QFileInfo::exists(f.folder + "LDI0003.gif"));
}

TEST(LibIconSetDlg, DeleteSetIdFormatsAndStatus)
{
    LibraryFixture f;
    ScriptedDialogs ui;
    f.addIcon(0);
    f.addIcon(1, 10, 10, ".png");
    f.addIcon(2);
    CLibIconSetDlg dialog(f.library, &f.host);
    dialog.show();
    ASSERT_TRUE(waitForThumbnails(dialog));
    ASSERT_EQ(dialog.IconList()->count(), 3);

    dialog.IconList()->item(1)->setSelected(true);
    dialog.OnToggleCompressed();
    EXPECT_EQ(dialog.StatusText(), "LDI0001.png,Compressed");
    dialog.OnSetNormal();
    EXPECT_EQ(dialog.StatusText(), "LDI0001.png,Normal");
    dialog.IconList()->clearSelection();

    // Set ID: the warning (while on), then the new number.
    dialog.IconList()->item(0)->setSelected(true);
    QStringList asked;
    ui.modal = [&](QDialog* d) {
        asked << d->objectName();
        if (auto* input = dynamic_cast<CDlgInputNumber*>(d)) {
            input->m_nNumber = 2;
            return IDOK;
        }
        return IDOK;
    };
    dialog.OnSetIconId();
    EXPECT_EQ(asked, (QStringList{"Tips377", "InputNumber373"}));
    EXPECT_EQ(ui.lines.back(), "ERROR:Setting failed! ID 2 has been existed.");
    EXPECT_EQ(ui.boxes.back(), ui.lines.back());
    ui.modal = [&](QDialog* d) {
        if (auto* input = dynamic_cast<CDlgInputNumber*>(d))
            input->m_nNumber = 7;
        return IDOK;
    };
    dialog.OnSetIconId();
    EXPECT_EQ(dialog.IconList()->item(0)->text(), "LDI0007 16x16");
    EXPECT_TRUE(QFileInfo::exists(f.folder + "LDI0007.bmp"));
    EXPECT_FALSE(QFileInfo::exists(f.folder + "LDI0000.bmp"));
    EXPECT_EQ(f.library->GetUsedIds().GetIds(), (QList<int>{1, 2, 7}));

    // Delete the selected icons: files, numbers and records.
    dialog.IconList()->item(0)->setSelected(true);
    dialog.IconList()->item(2)->setSelected(true);
    dialog.OnDeleteIcons();
    ASSERT_TRUE(waitForThumbnails(dialog));
    EXPECT_EQ(itemTexts(dialog.IconList()), QStringList{"LDI0001 10x10"});
    EXPECT_FALSE(QFileInfo::exists(f.folder + "LDI0007.bmp"));
    EXPECT_EQ(f.library->GetUsedIds().GetIds(), QList<int>{1});

    // Replace keeps the icon when the picture is refused.
    dialog.IconList()->item(0)->setSelected(true);
    ui.files = {writePicture(f.host.dir.file("huge.bmp"), 1000, 10)};
    dialog.OnReplaceIcons();
    ASSERT_TRUE(waitForThumbnails(dialog));
    EXPECT_TRUE(QFileInfo::exists(f.folder + "LDI0001.png"));
    dialog.IconList()->item(0)->setSelected(true);
    ui.files = {writePicture(f.host.dir.file("new.bmp"), 12, 6)};
    dialog.OnReplaceIcons();
    ASSERT_TRUE(waitForThumbnails(dialog));
    EXPECT_EQ(itemTexts(dialog.IconList()), QStringList{"LDI0001 12x6"});
    EXPECT_TRUE(QFileInfo::exists(f.folder + "LDI0001.bmp"));
    EXPECT_FALSE(QFileInfo::exists(f.folder + "LDI0001.png"));

    // Escape ends the editor with IDOK.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_EQ(dialog.result(), IDOK);
}

TEST(LibIconSetDlg, FiveThousandIconsOpenResponsively)
{
    LibraryFixture f;
    ScriptedDialogs ui;
    const QByteArray bmp = [] {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(qRgb(200, 30, 30));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return bytes;
    }();
    constexpr int kIcons = 5000;
    for (int id = 0; id < kIcons; ++id) {
        const QString path = f.folder + QString::asprintf("LDI%04d.bmp", id);
        ASSERT_TRUE(testsupport::writeFile(path, bmp));
        f.library->AddIcon(id, 16, 16, path);
        f.library->GetUsedIds().Insert(id);
    }
    QElapsedTimer clock;
    clock.start();
    CLibIconSetDlg dialog(f.library, &f.host);
    dialog.show();
    // The most work the window's thread did without its event loop turning
    // while thumbnails loaded, between the ticks of a timer that should fire
    // every 10 ms: its own processor time, which a machine busy with other
    // tests does not stretch as it stretches the time on the clock.
    qint64 longestGap = 0;
    qint64 longestGapOnClock = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    testsupport::ThreadCpuTimer workSinceTick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, workSinceTick.elapsedMs());
        workSinceTick.restart();
        longestGapOnClock = std::max(longestGapOnClock, sinceTick.restart());
    });
    ticker.start(10);
    ASSERT_TRUE(waitForThumbnails(dialog, 120000));
    const qint64 total = clock.elapsed();
    ticker.stop();
    EXPECT_EQ(dialog.IconList()->count(), kIcons);
    ASSERT_GE(dialog.m_nFirstPaintMs, 0);
    std::cout << "[ figures ] 5000 icons: first thumbnails shown after " << dialog.m_nFirstPaintMs
              << " ms, all after " << total << " ms, longest event-loop gap " << longestGapOnClock << " ms ("
              << longestGap << " ms of work)\n";
    // The first thumbnails show while the rest still load.
    EXPECT_LT(dialog.m_nFirstPaintMs, total / 2);
    // Loading on the window's thread would keep it at work for the whole
    // load (seconds of its processor time).
    EXPECT_LT(longestGap, 1500) << "the window stays responsive while thumbnails load";

    // Closing while a load runs is safe: the worker stops, queued batches
    // are dropped.
    dialog.RebuildIconList();
    QApplication::processEvents();
    dialog.OnOk();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_FALSE(dialog.IsLoading());
}

TEST(LibIconSetDlg, DestroyedWhileThumbnailsLoad)
{
    // The threads of this process, from /proc.
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    // A thread that has been joined leaves /proc at once or very soon.
    const auto settledAt = [&](qsizetype count) {
        QElapsedTimer t;
        t.start();
        while (threads() != count && t.elapsed() < 60000)
            QThread::msleep(5);
        return threads();
    };
    LibraryFixture f;
    for (int id = 0; id < 300; ++id)
        f.addIcon(id, 4, 4);
    // One dialog first, so that the threads Qt keeps for itself are there.
    {
        CLibIconSetDlg warm(f.library, &f.host);
        warm.show();
        warm.WaitForThumbnailLoader();
        QApplication::processEvents();
    }
    const qsizetype before = threads();
    for (int round = 0; round < 3; ++round) {
        auto* dialog = new CLibIconSetDlg(f.library, &f.host);
        dialog->show();
        QApplication::processEvents();
        ASSERT_TRUE(dialog->IsLoading()) << "destroyed while its worker runs";
        delete dialog;
        // The worker has stopped with its dialog, and the batches it had
        // queued are dropped without reaching anything.
        EXPECT_EQ(settledAt(before), before) << round;
        QApplication::processEvents();
    }
    EXPECT_EQ(threads(), before);
}

TEST(IconLibPropertyDlg, PicksFromALibraryOrTheProjectIcons)
{
    LibraryFixture f;
    ScriptedDialogs ui;
    f.addIcon(12, 20, 10);
    f.addIcon(3, 8, 8, ".png");
    {
        CIconLibPropertyDlg picker("ICO001", &f.host);
        ASSERT_TRUE(waitForThumbnails(picker));
        EXPECT_EQ(itemTexts(picker.IconList()), (QStringList{"LDI0003 8x8", "LDI0012 20x10"}));
        picker.OnOk();
        EXPECT_EQ(picker.result(), IDOK);
        EXPECT_EQ(picker.m_strResult, "") << "nothing selected";
    }
    {
        CIconLibPropertyDlg picker("ICO001", &f.host);
        ASSERT_TRUE(waitForThumbnails(picker));
        picker.IconList()->item(1)->setSelected(true);
        picker.OnOk();
        EXPECT_EQ(picker.m_strResult, "LDI0012");
    }
    writePicture(f.host.GetIconsDir() + "DI0004-star.bmp", 6, 6);
    CIconLibPropertyDlg own("ICO000", &f.host);
    ASSERT_TRUE(waitForThumbnails(own));
    EXPECT_EQ(itemTexts(own.IconList()), QStringList{"DI0004 6x6"});
    own.IconList()->item(0)->setSelected(true);
    own.OnOk();
    EXPECT_EQ(own.m_strResult, "DI0004 ");
    CIconLibPropertyDlg cancelled("ICO001", &f.host);
    cancelled.OnCancel();
    EXPECT_EQ(cancelled.result(), IDCANCEL);
}

// A library whose folder and pictures a project from a system whose names
// ignore case holds in another case ("ico001/LDI0003.BMP"): the picker
// shows its icons, and an import over one of its numbers writes over the
// picture found, never a second one beside it.
TEST(IconLibPropertyDlg, ALibraryInAnotherCaseIsShownAndImportedInto)
{
    LibraryFixture f;
    ScriptedDialogs ui;
    f.addIcon(3, 8, 8);
    const QString upper = f.host.GetIconLibraryDir() + "ico001/";
    ASSERT_TRUE(QFile::rename(f.folder + "LDI0003.bmp", f.folder + "LDI0003.BMP"));
    ASSERT_TRUE(QDir().rename(f.folder, upper));
    f.library->RelinkIconPaths();
    {
        CIconLibPropertyDlg picker("ICO001", &f.host);
        ASSERT_TRUE(waitForThumbnails(picker));
        EXPECT_EQ(itemTexts(picker.IconList()), QStringList{"LDI0003 8x8"});
    }
    f.library->GetUsedIds().Remove(3);
    f.library->RemoveIcon(3);
    CLibIconSetDlg dialog(f.library, &f.host);
    dialog.show();
    ASSERT_TRUE(waitForThumbnails(dialog));
    dialog.m_nStartId = 3;
    dialog.findChild<QLineEdit*>()->setText("3");
    ui.files = {writePicture(f.host.dir.file("dot.bmp"), 12, 6)};
    dialog.OnImportIcons();
    EXPECT_EQ(QDir(upper).entryList(QDir::Files), QStringList{"LDI0003.BMP"});
    EXPECT_EQ(QImage(upper + "LDI0003.BMP").size(), QSize(12, 6)) << "the picture imported";
    EXPECT_EQ(f.library->FindIcon(3), 1);
}

} // namespace c_lib_icon_set_dlg_test
