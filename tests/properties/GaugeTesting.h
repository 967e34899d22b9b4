#pragma once
// What the gauge sets' tests share: a model with the new controls on a
// 1024 x 600 screen, a project folder with icons of given sizes, and the
// icon table emptied again at the end.
#include "PropertySetTesting.h"

#include "resources/Image32Buffer.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace settest {

class GaugeTest : public SetTest {
protected:
    void SetUp() override
    {
        SetTest::SetUp();
        CProjectManager& project = theApp.m_projectManager;
        savedModel = project.m_config.m_strDeviceModel;
        project.m_config.m_strDeviceModel = QStringLiteral("LM1024x600-02"); // has the new controls
        project.m_nScreenWidth = 1024;
        project.m_nScreenHeight = 600;
        project.m_strLocation = folder.path();
        project.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
        ASSERT_TRUE(QDir().mkpath(project.GetIconsDir()));
    }
    void TearDown() override
    {
        CProjectManager& project = theApp.m_projectManager;
        project.m_iconTable.RemoveAll();
        project.m_config.m_strDeviceModel = savedModel;
        project.m_strLocation.clear();
        project.m_strWorkFolderName.clear();
        ClearBitmap32Cache();
        SetTest::TearDown();
    }
    // An icon of the project whose picture is w x h pixels; its name.
    QString icon(int w, int h)
    {
        CProjectManager& project = theApp.m_projectManager;
        const QString source = folder.file(QStringLiteral("source%1.png").arg(++made));
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        EXPECT_TRUE(picture.save(source));
        const int id = project.m_iconTable.AddImage(source);
        EXPECT_GE(id, 0);
        const QString file = iconFile(project.m_iconTable.GetEntryNameById(id));
        EXPECT_TRUE(picture.save(file, "BMP"));
        return project.m_iconTable.GetEntryNameById(id);
    }
    QString iconFile(const QString& name)
    {
        CProjectManager& project = theApp.m_projectManager;
        return project.GetIconsDir() + project.GetIconBmpFileName(name);
    }
    // Marks the icon's bitmap file as transparent with the key colour
    // (red, green, blue) in its header's reserved bytes.
    void markTransparent(const QString& name, int red, int green, int blue)
    {
        QFile f(iconFile(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        bytes[6] = char(green);
        bytes[7] = char(blue);
        bytes[8] = 1;
        bytes[9] = char(red);
        f.seek(0);
        f.write(bytes);
    }

    testsupport::TempFolder folder;
    QString savedModel;
    int made = 0;
};

} // namespace settest
