/*
 * Runs the CSerialPort dialog against a made-up machine: a fake sysfs tree, a mountinfo file in a
 * temporary folder and an object that stands in for the desktop's file opener. A test creates its
 * SerialWorld before the dialog, plugs in the disks it needs, then calls the dialog's handlers
 * directly and reads the outcome from child widgets found by object name. No test spins an event
 * loop, so a timer tick is sent by hand.
 */
#include "build/dialogs/CSerialPort.h"
#include "fw/sys/DiskSearch.h"

#include "FakeSysfs.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

using testsupport::FakeDisk;
using testsupport::FakeSysfs;
using testsupport::TempFolder;

namespace {

// Records what the dialog asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// Member order matters: sys is built on dir, so dir comes first, and opened is still alive while
// the destructor body unhooks it.
struct SerialWorld {
    TempFolder dir;
    FakeSysfs sys{dir};
    UrlRecorder opened;
    SerialWorld()
    {
        fw::SetSysfsRoot(sys.root());
        fw::SetMountInfoPath(dir.file("mountinfo"));
        // Qt calls the handler by its slot name, so open must stay a slot taking one QUrl.
        QDesktopServices::setUrlHandler("file", &opened, "open");
    }
    ~SerialWorld()
    {
        QDesktopServices::unsetUrlHandler("file");
        // Both paths lead into dir, so they are withdrawn before that member is destroyed.
        fw::SetSysfsRoot(QString());
        fw::SetMountInfoPath(QString());
    }
};

QStringList entries(CSerialPort& dlg)
{
    QStringList texts;
    auto* list = dlg.findChild<QListWidget*>("List1035");
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

// The device list shows the "Lumio KXM TFT" modules only, not the ones the
// download dialog lists as "Lumio_LCD".
TEST(SerialPort, ListsOnlyKxmModules)
{
    SerialWorld w;
    // Models are padded with spaces to 16 characters; the expected entry below has the padding
    // removed.
    ASSERT_TRUE(w.sys.plug({.name = "sdb", .model = "Lumio_LCD       "}));
    ASSERT_TRUE(w.sys.plug({.name = "sdc", .model = "Lumio KXM TFT   ", .dev = "8:32"}));
    // Right model but another vendor, so a match on the model alone is not enough.
    ASSERT_TRUE(w.sys.plug({.name = "sdd", .vendor = "OTHER   ", .model = "Lumio KXM TFT   "}));
    // One letter short of the wanted model.
    ASSERT_TRUE(w.sys.plug({.name = "sde", .model = "Lumio KXM TF    "}));
    CSerialPort dlg;
    dlg.OnInitDialog();
    EXPECT_EQ(entries(dlg), QStringList({"Lumio KXM TFT( /dev/sdc )"}));
    // The first entry is selected without a click.
    EXPECT_EQ(dlg.findChild<QListWidget*>("List1035")->currentRow(), 0);
    EXPECT_TRUE(dlg.findChild<QPushButton*>("OpenDisk1086")->isEnabled());
    EXPECT_TRUE(dlg.HasTimer(1));
    EXPECT_EQ(dlg.findChild<QComboBox*>("Baud1081")->currentText(), "19200");
    EXPECT_EQ(dlg.findChild<QComboBox*>("Baud1081")->count(), 7);
    EXPECT_EQ(dlg.findChild<QComboBox*>("DataBits1082")->currentText(), "8");
    EXPECT_EQ(dlg.findChild<QComboBox*>("StopBits1083")->currentText(), "1");
    EXPECT_EQ(dlg.findChild<QComboBox*>("Parity1084")->currentText(), "No");
    EXPECT_EQ(dlg.findChild<QComboBox*>("Port1080")->count(), 0);

    // Unplugged: the next refresh empties the list and the disk buttons
    // have nothing to act on.
    w.sys.unplug("sdc");
    // Hands the tick of timer 1 straight to the window procedure, so the refresh has finished when
    // the call returns.
    dlg.WindowProc(WM_TIMER, 1, 0);
    EXPECT_TRUE(entries(dlg).isEmpty());
    EXPECT_FALSE(dlg.findChild<QPushButton*>("OpenDisk1086")->isEnabled());
    dlg.OnCloseButton();
    EXPECT_FALSE(dlg.HasTimer(1));
}

TEST(SerialPort, OpensTheMountedDiskOfTheSelection)
{
    SerialWorld w;
    ASSERT_TRUE(w.sys.plug({.name = "sdc", .model = "Lumio KXM TFT", .dev = "8:32", .partitions = 1}));
    // mountinfo writes a space in a path as the octal escape \040, which the expected URL shows
    // decoded. Device 8:33 is the first partition of the disk at 8:32.
    ASSERT_TRUE(testsupport::writeFile(w.dir.file("mountinfo"),
                                       "40 22 8:33 / /media/user/KXM\\040DISK rw - vfat /dev/sdc1 rw\n"));
    CSerialPort dlg;
    dlg.OnInitDialog();
    auto* list = dlg.findChild<QListWidget*>("List1035");
    // Undoes the selection that OnInitDialog made.
    list->setCurrentRow(-1);
    dlg.OnOpenDisk();
    EXPECT_TRUE(w.opened.urls.isEmpty()) << "no selection, nothing opens";
    list->setCurrentRow(0);
    dlg.OnOpenDisk();
    EXPECT_EQ(w.opened.urls, QList<QUrl>({QUrl::fromLocalFile("/media/user/KXM DISK")}));

    // A disk that is not mounted has no root to open.
    testsupport::writeFile(w.dir.file("mountinfo"), "");
    // The same dialog sees the emptied file, so the mount point is looked up on each press; the
    // count stays at 1 from the earlier open.
    dlg.OnOpenDisk();
    EXPECT_EQ(w.opened.urls.size(), 1);
}

// The copy button shows the label and the bar, then hides them; the flag
// lives for the program's run.
TEST(SerialPort, CopyButtonTogglesTheStatus)
{
    SerialWorld w;
    // The flag is static and outlives each dialog, so it is set here rather than relying on what
    // ran before. With 1 the next press shows the status.
    CSerialPort::s_bCopyFlag = 1;
    CSerialPort dlg;
    // isVisible() is false for any child of a hidden window, so without this the checks after the
    // first press would fail.
    dlg.show();
    auto* label = dlg.findChild<QLabel*>("Status1091");
    auto* bar = dlg.findChild<QProgressBar*>("Progress1078");
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(bar->isVisible());
    dlg.OnCopyToDisk();
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("正在清除文件..."));
    dlg.OnCopyToDisk();
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("清除成功..."));
    // Two presses make a full cycle and bring the flag back to its starting value.
    EXPECT_EQ(CSerialPort::s_bCopyFlag, 1);
    dlg.OnCloseButton();
}

TEST(SerialPort, EntryKeepsThePickAndGivesItsDevice)
{
    SerialWorld w;
    ASSERT_TRUE(w.sys.plug({.name = "sdc", .model = "Lumio KXM TFT", .dev = "8:32"}));
    ASSERT_TRUE(w.sys.plug({.name = "sdd", .model = "Lumio KXM TFT", .dev = "8:48"}));
    CSerialPort dlg;
    dlg.OnInitDialog();
    dlg.findChild<QListWidget*>("List1035")->setCurrentRow(1);
    // Changing the row in code is enough to update the stored text; no click is needed.
    EXPECT_EQ(dlg.m_strSelText, "Lumio KXM TFT( /dev/sdd )");
    // A third disk may shift the rows, so the refresh has to find the old pick by its text and not
    // by row 1.
    ASSERT_TRUE(w.sys.plug({.name = "sdb", .model = "Lumio KXM TFT", .dev = "8:16"}));
    dlg.RefreshList();
    EXPECT_EQ(dlg.findChild<QListWidget*>("List1035")->currentItem()->text(), "Lumio KXM TFT( /dev/sdd )");
    EXPECT_EQ(CSerialPort::DevicePathOfEntry("Lumio KXM TFT( /dev/sdd )"), "/dev/sdd");
    // Text without the bracketed device part gives an empty path.
    EXPECT_EQ(CSerialPort::DevicePathOfEntry("Lumio KXM TFT"), "");
    dlg.OnCloseButton();
}

#include "test_CSerialPort.moc"

namespace c_serial_port_test {

} // namespace c_serial_port_test
