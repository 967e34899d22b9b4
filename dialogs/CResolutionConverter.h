#pragma once
// A copy of a project for another screen size: every page's element
// rectangles scaled, every background stretched to the new screen, every
// icon, icon-library icon and animation frame scaled by the same factors,
// the fonts, user files, sounds, the tree file and the other resource files
// copied, and the project file written with the new name and size (and the
// new sizes of the frames and library icons).
//
// The new folder is built under a hidden staging name beside its place and
// appears under its own name in one rename once every file in it is
// durable, so a failure, a cancel or a kill never leaves part of a project
// under that name. The open project is only read: everything the worker
// needs of it is taken into a plan on the user-interface thread first.
#include "fw/base/Geometry.h"
#include "fw/gfx/ImageIO.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>

class CProjectManager;

struct ResolutionConversionPlan {
    struct Animation {
        QString folder;     // "ANI%03d"
        QStringList frames; // file names in the animation's folder
    };
    struct IconLibrary {
        QString folder;    // "ICO%03d"
        QStringList icons; // file names in the library's folder ("LDI%04d" and an extension)
    };

    QString sourceDir;   // the open project's working folder, ends in "/"
    QString projectName; // the open project's name
    QString newName;
    QString targetDir;   // the new project folder, ends in "/"
    int oldWidth = 0, oldHeight = 0;
    int newWidth = 0, newHeight = 0, newRotation = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    uint32_t projectVersion = 0;    // the stamp the open project's pages are read with
    uint32_t newProjectVersion = 0; // the stamp of the new project file and its pages

    QStringList globalPages;      // "GPG%03d"
    QStringList pages;            // "PG%04d"
    QStringList backgroundImages; // file names without ".bmp"
    QStringList icons;            // file names without ".bmp"
    QList<Animation> animations;
    QList<IconLibrary> iconLibraries;
    QStringList userFiles;  // names in "Resource/USRBIN/"
    QStringList sounds;     // names in "Resource/Wave/"
    QStringList luaScripts; // not carried: the new project starts without them
    QByteArray projectFile; // the new "<new name>.vz9"

    // How many pictures are resampled at once; 0 for one per core.
    int threads = 0;
};

// The new project folder: `outputPath` + `newName` with one "/" between
// them, whether or not `outputPath` ends in one; it ends in "/".
QString ResolutionTargetDir(const QString& outputPath, const QString& newName);

// The plan for converting the open project `project` to the new size into
// ResolutionTargetDir(outputPath, newName). Reads the project's tables and
// builds the new project file; changes nothing of the project.
ResolutionConversionPlan PlanResolutionConversion(CProjectManager& project, const QString& outputPath,
                                                  const QString& newName, int width, int height, int rotation);

class CResolutionConverter {
public:
    explicit CResolutionConverter(ResolutionConversionPlan plan) : m_plan(std::move(plan)) {}

    // Runs every step; `keepGoing` is read before each step and each item,
    // `progress` is told the percentage done (0 to 100, never more) each
    // time it grows. True when the whole project was written and moved to
    // the target folder; otherwise nothing of it is left and Error() says
    // why (empty for a cancel).
    bool Run(const std::atomic<bool>& keepGoing, const std::function<void(int)>& progress = {});
    const QString& Error() const { return m_error; }
    const ResolutionConversionPlan& Plan() const { return m_plan; }

    // A page rectangle scaled by the factors, each edge rounded with halves
    // away from zero (an edge beyond an int's range at its nearest end).
    static CRect ScaleRect(const CRect& rect, float scaleX, float scaleY);
    // True when every edge of the scaled rectangle is an int, without
    // being cut to one.
    static bool FitsScaled(const CRect& rect, float scaleX, float scaleY);
    // The size a picture of `size` takes: each side scaled and rounded, at
    // least one pixel (a side beyond an int's range is INT_MAX).
    static QSize ScaleSize(const QSize& size, float scaleX, float scaleY);
    // Why a new project name cannot be taken, or an empty text when it can:
    // a plain file name without control characters (a line break in it
    // would reach every file and line that names the project).
    static QString NewNameProblem(const QString& name);

    // One page file or one picture of the conversion, by the plan's
    // factors and stamps: read from `source`, written to `target` (a new
    // file). A picture is scaled to `fixedSize` or, when that is empty, by
    // the factors; `frame` for an animation frame; written as `format`.
    // False with the reason in `error`.
    bool ConvertPage(const QString& source, const QString& target, QString* error) const
    {
        return convertPage(source, target, error);
    }
    bool ConvertPicture(const QString& source, const QString& target, const QSize& fixedSize, bool frame,
                        QString* error, fw::gfx::SaveFormat format = fw::gfx::SaveFormat::Bmp) const;
    // A 32-bit BMP file resampled to `size` by the integer bilinear rule:
    // the source's headers with the new width, height and sizes, then the
    // new pixels; the fourth byte of each pixel is 0 unless it is 255. An
    // empty result and `error` for a file that is no uncompressed 32-bit
    // BMP.
    static QByteArray ScaleBitmap32(const QByteArray& bmp, const QSize& size, QString* error = nullptr);

private:
    struct Picture {
        QString source, target;
        QSize fixedSize; // the new screen for backgrounds; empty: scale the picture's own size
        bool frame = false;
        // The file written: a BMP, or for a library icon the format its
        // name's extension says (the compile reads it by that extension).
        fw::gfx::SaveFormat format = fw::gfx::SaveFormat::Bmp;
    };
    // The memory a picture is read and decoded into, handed on to the next
    // picture of the same pass.
    struct Scratch;

    // A step's result: failed too when the conversion was asked to stop.
    bool step(bool ok) const { return ok && m_keepGoing->load(); }
    void advance(int items = 1);
    bool makeFolders();
    bool convertTreeFile();
    bool forEachInParallel(qsizetype count, const std::function<bool(qsizetype, QString*)>& work);
    bool convertPages(const QStringList& keys, const QString& folder);
    bool convertPage(const QString& source, const QString& target, QString* error) const;
    bool convertPictures(const QList<Picture>& pictures);
    bool convertPicture(const Picture& picture, Scratch& scratch, QString* error) const;
    static bool writeNewFile(const QString& path, const QByteArray& bytes, QString* error);
    bool copyFonts();
    bool copyListed(const QString& folder, const QStringList& names, const QString& index);
    bool writeProjectFile();
    void copyRemainingResourceFiles();
    bool copyFile(const QString& source, const QString& target);
    bool writeFile(const QString& path, const QByteArray& bytes);
    int countTotal() const;
    // The project's entry `relative` (below its folder) under the name it
    // has there, in whatever case; and the same entry of the new project,
    // which takes the project's names as they are.
    QString sourceOf(const QString& relative) const;
    QString targetOf(const QString& source) const;
    // The files of the plan's sounds in "Resource/Wave/".
    QStringList soundFiles() const;

    ResolutionConversionPlan m_plan;
    QString m_stage; // the staging folder standing in for the target, ends in "/"
    QStringList m_written;
    QString m_error;
    int m_total = 0;
    std::atomic<int> m_done{0};
    int m_shown = -1;
    std::function<void(int)> m_progress;
    const std::atomic<bool>* m_keepGoing = nullptr; // Run's, read by every step and item
};
