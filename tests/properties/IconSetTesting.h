#pragma once
// What the tests of the icon kinds' sets share: the pane of
// PropertySetTesting.h over a project in a temporary folder that holds
// icons of known pictures and one icon library, on a model with or without
// icon libraries.
#include "PropertySetTesting.h"

#include "TestSupport.h"

#include <QDir>
#include <QImage>

#include <optional>

namespace settest {

// Models of the model table: one with icon libraries, one without.
inline const char* const kLibraryModel = "LM800x480-12";
inline const char* const kNoLibraryModel = "LM800x480-01";

class IconSetTest : public SetTest {
protected:
    void SetUp() override
    {
        SetTest::SetUp();
        CProjectManager& project = theApp.m_projectManager;
        project.m_strLocation = folder.path();
        project.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
        ASSERT_TRUE(QDir().mkpath(project.GetIconsDir()));
        ASSERT_TRUE(QDir().mkpath(project.GetIconLibraryDir()));
        setModel(kLibraryModel);
    }
    void TearDown() override
    {
        CProjectManager& project = theApp.m_projectManager;
        project.m_iconTable.RemoveAll();
        while (!project.GetIconLibraryList().isEmpty())
            project.DeleteIconLibrary(project.GetIconLibraryList().first()->GetName());
        project.m_config.m_strDeviceModel.clear();
        SetTest::TearDown();
    }
    void setModel(const char* model)
    {
        theApp.m_projectManager.m_config.m_strDeviceModel = QString::fromLatin1(model);
        pane.reset(); // the grids are built for the model
    }
    // A project icon of one colour, with corners of another when `corner`
    // is given; its name ("DI%04d-title").
    QString addIcon(QSize size, QRgb fill, const char* title = "pic", std::optional<QRgb> corner = {})
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(fill);
        if (corner)
            for (QPoint p : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                             QPoint(size.width() - 1, size.height() - 1)})
                picture.setPixel(p, *corner);
        const QString source = folder.file(QString::fromLatin1(title) + QStringLiteral(".png"));
        EXPECT_TRUE(picture.save(source));
        const int id = theApp.m_projectManager.m_iconTable.AddImage(source);
        EXPECT_GE(id, 0);
        return theApp.m_projectManager.m_iconTable.GetEntryNameById(id);
    }
    // The icon's picture file in the project's icon folder.
    QString iconFile(const QString& name)
    {
        CProjectManager& project = theApp.m_projectManager;
        return project.GetIconsDir() + project.GetIconBmpFileName(name);
    }
    // A library ("ICO%03d") holding the icons LDI%04d of these numbers, each
    // a picture of `size`.
    QString addLibrary(std::initializer_list<int> icons, QSize size)
    {
        CProjectManager& project = theApp.m_projectManager;
        const int id = project.NewIconLibrary();
        EXPECT_GT(id, 0);
        ClibIconPackage* library = project.GetIconLibraryList().last();
        for (int n : icons) {
            const QString path = library->GetFolder() + QString::asprintf("LDI%04d.bmp", n);
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(Qt::green);
            EXPECT_TRUE(picture.save(path, "BMP"));
            library->AddIcon(n, size.width(), size.height(), path);
        }
        return library->GetName();
    }

    testsupport::TempFolder folder;
};

} // namespace settest
