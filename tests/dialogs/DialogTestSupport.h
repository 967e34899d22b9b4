#pragma once
// What the resource dialog tests share: a stand-in project, a dialog hook
// that answers file dialogs and modal dialogs from a script, the output
// lines, and picture files written in a test folder.
#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"

#include "../resources/FakeResourceHost.h"
#include "KeyboardSupport.h"
#include "TestSupport.h"

#include <QDialog>
#include <QImage>

#include <functional>

struct ScriptedDialogs {
    ScriptedDialogs()
    {
        theApp.m_Multilingual.SetLanguage(0);
        theApp.SetOutputSink([this](const QString& line) { lines << line; });
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            fw::DialogAnswer a;
            switch (r.kind) {
            case fw::DialogKind::OpenFiles: a.paths = files; break;
            case fw::DialogKind::OpenFile: a.path = files.value(0); break;
            case fw::DialogKind::MessageBox:
                boxes << r.text;
                a.result = IDOK;
                break;
            case fw::DialogKind::Modal:
                a.result = modal ? modal(r.dialog) : IDCANCEL;
                break;
            default: break;
            }
            return a;
        });
    }
    ~ScriptedDialogs()
    {
        fw::SetDialogHook({});
        theApp.SetOutputSink({});
    }
    QStringList files;                  // what the open dialogs choose
    std::function<int(QDialog*)> modal; // answers a modal dialog
    QStringList lines, boxes;
};

using testsupport::pasteInto;

inline QString writePicture(const QString& path, int w, int h, QRgb colour = qRgb(40, 80, 120))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    const QByteArray format = path.endsWith(".png") ? "PNG" : path.endsWith(".jpg") ? "JPEG" : "BMP";
    return image.save(path, format.constData()) ? path : QString();
}
