#pragma once
// One graphic element of a page, of whatever kind: the record that page
// files, undo, the clipboard, page packages and the page compiler share.
// The kind (m_elementType, an ElementType code) decides which fields mean
// what. A Touch Key or Virtual Key may own three pop-up children (title,
// window, Chinese tip), which are stored inside its record.
//
// This is the model: the element's window and its drawing are made
// elsewhere and read and write these fields.
#include "fonts/CFontSimulator.h"
#include "fw/archive/CArchive.h"
#include "fw/base/Geometry.h"
#include "fw/base/Lifetime.h"
#include "fw/gfx/CRectTracker.h"
#include "fw/ui/Messages.h"
#include "page/CDibDC.h"
#include "page/ElementType.h"
#include "page/ExportVpInfo.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QDateTime>
#include <QTime>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using COLORREF = uint32_t; // 0x00BBGGRR

class CWorkArea;
struct TachometerRecord;
namespace fw::gfx {
class CDC;
}

// Operation codes of WM_ELEMENT_COMMAND; the value is in page pixels.
enum ElementCommand : int {
    kCmdMoveLeft = 1,
    kCmdMoveRight = 2,
    kCmdMoveUp = 3,
    kCmdMoveDown = 4,
    kCmdDeselect = 256,
    kCmdSelect = 257,
    kCmdSetLeft = 258,
    kCmdSetTop = 259,
    kCmdSetRight = 260,
    kCmdSetBottom = 261,
    kCmdResetTracker = 262,
    kCmdSetCenterX = 263,
    kCmdSetCenterY = 264,
    kCmdMoveCenterYTo = 265,
    kCmdMoveCenterXTo = 266,
    kCmdSetSize = 512, // width x 65536 + height
    kCmdSetWidth = 513,
    kCmdSetHeight = 514,
};

class CPageElement : public CObject {
    VQ_DECLARE_SERIAL(CPageElement)
public:
    static constexpr int kParamCount = 26;
    // The font of new elements, and the one that replaces a font the
    // library does not know: font 51 of the font library.
    static constexpr uint16_t kDefaultFontId = 51;
    // The pop-up title's fixed settings.
    static constexpr int kPipTitlePressType = 127;
    static constexpr const char* kPipTitleAddress = "0x000000-BUFF";

    CPageElement();
    ~CPageElement() override;
    CPageElement(const CPageElement&) = delete;
    CPageElement& operator=(const CPageElement&) = delete;

    // A new element with the defaults, filled by CopyFrom from this one.
    std::unique_ptr<CPageElement> Clone() const;
    // Copies the model state of `source` (nothing for null or itself); the
    // pop-up children are created as needed and copied role by role.
    void CopyFrom(const CPageElement* source);
    // Caption or name and colour of the element's kind, in the current
    // language.
    void InitDefaultNames();
    static QString GetTypeName(int code);
    // m_elementName := the time in the Timer's format.
    void UpdateTimerText();
    void UpdateTimerText(const QTime& now);
    // Squares the page rectangle for the "Icon Center" pivot mode and keeps
    // it on the screen. The window brings its view rectangle up to date.
    void FitIconCenterSquare();
    // Replaces the colour by a contrasting one; returns 1.
    static int ContrastColor(COLORREF& color);

    // ---- The element's window ----
    // While its page is shown the element has a window on the page's
    // canvas: a rectangle of the work area (m_viewRect) in the canvas's
    // stacking order, shown or hidden, that the canvas hit-tests and
    // paints; the element itself never paints outside the page drawing.
    // Nothing without a parent.
    virtual void CreateElementWindow(CWorkArea* parent);
    // Removes the window and repaints where it was; the element lives on.
    void DestroyView();
    CWorkArea* GetParentArea() const { return m_pParent; }
    // Forgets the window without repainting: its page's canvas goes.
    void DetachWindow() { m_pParent = nullptr; }
    // Page and view rectangles at a zoom: each coordinate times (or divided
    // by) the zoom, rounded halves away from zero; unchanged at 1.0.
    static CRect PageToViewRect(const CRect& rect, float zoom);
    static CRect ViewToPageRect(const CRect& rect, float zoom);
    // The same at the main window's zoom.
    CRect PageToViewRect(const CRect& rect) const;
    CRect ViewToPageRect(const CRect& rect) const;
    void SetViewRect(const CRect& view);
    void SetPageRect(const CRect& page);
    // Repaints the element's area (5 page pixels around it).
    void Redraw();
    void SetSelected(int selected);
    // ---- Pop-up windows of a Touch Key or Virtual Key ----
    // The page rectangle of a child (113 title, 114 window, 220 tip) of a
    // pop-up of `type` (1 keyboard, 2 menu, 3 number keyboard, 4 clock,
    // 5 Chinese keyboard) on a screen of the size.
    static CRect PipLayoutRect(int kind, int type, int screenWidth, int screenHeight);
    // The pop-up type of a touch action, 0 for any other action.
    static int PipTypeOfAction(const QString& action);
    // Lays the three children out for `type` (their windows made when
    // `createWindows` is set) and shows those the type has; 1.
    int CreatePipWindows(int createWindows, int type);
    // Makes the windows of the title and the window again after an undo; 1.
    int ShowPipWindows();
    // Removes the children's windows; the children stay with the key.
    void CloseChildren();
    // The children follow the selection of their key: shown with it, hidden
    // without it, left as they are while a press on a child is handled.
    void ShowPipChildren(int show);
    // The PIP Window's picture and colour from the page of that name, open
    // or on disk.
    void LoadPipPage(const QString& name);
    // The tracker of the child pressed last is reset when it is selected.
    void ResetChildTracker();
    // A Ctrl-drag inside a PIP Window moves the part of the page it shows
    // (element client coordinates).
    void PanPipPage(CPoint point);
    // Keeps the shown part of the page in place while edge `hit` of the
    // child moves to the new page rectangle.
    void AdjustPipOffsets(int hit, const CRect& newRect);

    // ---- Built-in keyboard previews ----
    // The record (0 number, 1 English, 2 password, 3 clock) a touch action
    // names, -1 for none.
    static int KeyboardOfAction(const QString& action);
    // Each repaints the keyboard's area on the page (nothing without a
    // parent).
    void InvalidateNumberKeyboardArea();
    void InvalidateEnglishKeyboardArea();
    void InvalidatePasswordKeyboardArea();
    void InvalidateRtcKeyboardArea();
    // The faces of one key of an alphanumeric keyboard and of a number pad
    // painted at the key's page rectangle, with the label's font height;
    // 0 for a null context, else 1.
    int DrawKeyFace(fw::gfx::CDC* dc, int fontHeight);
    int DrawNumberKeyFace(fw::gfx::CDC* dc, int fontHeight);
    // The labels the faces show (empty for none; a second label below the
    // first for two-character keys) and whether the key is a function key.
    struct KeyFaceLabel {
        QString upper;
        QString lower;
        int arrow = 0; // 517 left, 518 right: a picture instead of a label
        bool function = false;
    };
    KeyFaceLabel KeyFaceLabelOf(bool numberPad) const;
    // The arrow pictures of the cursor keys (517 left, 518 right), 32 x 15.
    static QImage KeyArrowBitmap(int id);

    // ---- Mouse of the pop-up children and the pan ----
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void ResetTrackerRect();
    // The view rectangle after a drag of handle `hit` that left the
    // tracker at `tracked` (element client coordinates), clamped to the
    // canvas.
    CRect GetTrackedRect(int hit, const CRect& tracked) const;
    // Kinds whose size follows a picture keep it while they are resized.
    virtual CRect FitToImage(const CRect& proposed) const;
    void BringToTop();
    void SendToBottom();
    // Number changes from the properties pane.
    int TakeNumber(int number);
    void ReleaseNumber();
    void ReserveNumber();
    void SetDefaultFont();
    // Selects m_strFont (and the low 16 bits of m_nFontSize as a TrueType
    // size) into the element's font simulator and redraws.
    void ApplyFont();
    // WM_ELEMENT_COMMAND: moves, sizes, selects or deselects the element;
    // always 0.
    LRESULT OnElementCommand(WPARAM code, LPARAM value);

    // ---- Mouse on the element's window (element client coordinates) ----
    // Selects, moves or resizes the element; the move or resize runs as a
    // drag of the canvas that ends with the release.
    void OnLButtonDown(UINT flags, CPoint point);
    // The submenu of the canvas menu to open: 1 a key's, 4 another
    // element's (this element owns its commands), 0 the page's, -1 none.
    int OnRButtonDown(UINT flags, CPoint point, CPoint screenPoint);
    // The commands of the element menus; they act on the page's first
    // selected element.
    void OnCommand(UINT id);
    // Drags the multi-selection from the point; `done` (when given) runs
    // once the drag ends, or at once when there is nothing to drag.
    void TrackSelection(UINT flags, CPoint point, std::function<void()> done = {});

    // ---- Drawing on the page canvas (page pixels) ----
    // 1 when drawn; 0 without a canvas or a parent, or when the element
    // lies wholly off the canvas.
    virtual int Draw(fw::gfx::CDC* dc);
    // The resize handles of a selected element.
    virtual int DrawTracker(fw::gfx::CDC* dc);
    // Frees the pictures kept from the last drawing (the faint box, the
    // memory and alpha canvases, the QR symbol), its pop-up children's
    // too, for a page that is not shown; the next drawing makes them again.
    void DropDrawingCaches();

    // ---- Texts ----
    // Draws the element's text (by kind) into the context, the element's
    // page rectangle giving the text box; other kinds draw nothing.
    void DrawTextContent(fw::gfx::CDC* dc);
    // The same with another text box: the element's own memory canvas
    // draws the text at (0, 0).
    void DrawTextContent(fw::gfx::CDC* dc, const CRect& box);
    // m_elementName := the local date and time in the form of a
    // RtcFormatCode code.
    void FormatClockText(int code);
    void FormatClockText(int code, const QDateTime& now);
    // The time a Timer or clock shows; the current local time unless a
    // fixed one is set (tests, previews of a moment).
    static QDateTime PreviewNow();
    static void SetPreviewNow(const QDateTime& fixed);
    // One character cell of the element's font; a TrueType font or a name
    // the library does not know gives (m_nFontSize / 2, m_nFontSize), with
    // m_nFontSize set to 32 first when it is 0.
    CSize GetFontCellSize();
    // The view rectangle of a text kind with the height of its font's cell
    // at the zoom, moved up to end at the zoomed screen height when it would
    // reach below; other kinds get m_viewRect.
    CRect GetTextRect();
    CRect GetTextRect(float zoom, int screenHeight);
    // ---- Gauges: Tachometer (127), TPK Ring (129), RTC Tachometer (135) ----
    // Draws a gauge kind's preview on the page canvas: 1 when drawn, 0
    // when the element has nothing to show and gets the placeholder.
    int DrawGauge(fw::gfx::CDC* dc);
    // The clock faces at a given time, straight onto the page canvas.
    void DrawRtcFace(fw::gfx::CDC* dc, const QTime& now);
    void DrawRtcPictureHands(fw::gfx::CDC* dc, const QTime& now);
    void DrawTpkRing(fw::gfx::CDC* dc);
    // Style 4: the frame of the value from the needle frame generator.
    void DrawBlendedNeedle(fw::gfx::CDC* dc);
    // Styles 0 to 3 into the element's memory canvas.
    void DrawTachometerStyle0(fw::gfx::CDC* dc, const TachometerRecord& rec);
    void DrawTachometerStyle1(fw::gfx::CDC* dc, const TachometerRecord& rec);
    void DrawTachometerPicture(fw::gfx::CDC* dc, const TachometerRecord& rec);
    // The record of styles 0 to 3; clamps m_nPreviewValue to the range.
    TachometerRecord MakeTachometerRecord();
    // Defaults of a style, of the clock, and the pivots at picture centres.
    void InitTachometerStyle0();
    void InitTachometerStyle1();
    void InitTachometerStyle4();
    void CenterPivotOnIcon();
    void InitRtcTachometer();
    void CenterClockHandPivots();
    // Radii and pivot of styles 0 and 1 from the width and the ratios.
    void UpdateGaugeGeometry();
    // The icons folder and the picture file of an icon name; empty when
    // the name is none or unknown.
    static QString GaugePicturePath(const QString& iconName);

    // ---- Icons (page pixels; the position is relative to m_rect) ----
    // Icon `id` of the project's icon table (no library) or of `library`
    // at the position; the x advances by the icon's width when asked.
    // 1 when the icon's picture file exists (drawn, or only measured when
    // `draw` is 0); 0 when the icon or its file is missing or the canvas
    // cannot be clipped.
    int DrawIconImage(fw::gfx::CDC* dc, int id, const QString& library, CPoint* position, int advance, int draw);
    // A Decimal Icon's value as a row of digit icons, aligned "Left",
    // "Center" or "Right" in the element.
    void DrawDecimalIcon(fw::gfx::CDC* dc, QString alignment);
    // The part `source` of a full-size picture copied to (0, 0) of the
    // target, or the fallback colour there when the file is missing; 0 for
    // a null target.
    int DrawPictureCutout(fw::gfx::CDC* target, CRect source, const QString& path, COLORREF fallback);

    // ---- Sizes from pictures, icons and QR symbols ----
    // The picture file of an icon of the icon table or of a library.
    QString IconPicturePath(const QString& icon, const QString& library) const;
    // Static, Indexed and Bit Icon: sized to the icon's picture, kept on
    // the screen; a missing picture empties `icon` and clears the picture.
    void FitToIcon(QString& icon, const QString& library);
    // Sized to the picture of m_strIcon (not kept on the screen); 0 when
    // the file is missing (m_strIcon "None", m_bShowImage 0).
    int FitToIconPicture();
    // A Static Icon's drawing: sized to the picture of m_strIcon, then the
    // picture drawn; 0, as FitToIconPicture, when the file is missing.
    // Within an IconsOfPaint, what one Static Icon found for its icon is
    // used by the others of the same icon.
    int FitAndDrawStaticIcon(fw::gfx::CDC* dc);
    // One paint of a page: while it lives, the icons folder and the file
    // the icon table names are asked once per icon for all the Static
    // Icons drawn, and each picture is looked up once.
    class IconsOfPaint {
    public:
        IconsOfPaint();
        ~IconsOfPaint();
        IconsOfPaint(const IconsOfPaint&) = delete;
        IconsOfPaint& operator=(const IconsOfPaint&) = delete;
        // Counts the drawings that used a picture found earlier in the
        // paint and wrote nothing of their element after the common set-up
        // of a drawing: one whose count moved over its drawing shows what
        // it is.
        quint64 DrawsThatChangedNothing() const { return m_unchanged; }

    private:
        friend class CPageElement;
        struct Found {
            QString path;
            QImage picture;
            quint64 letGo = 0;
        };
        QHash<QString, Found> m_found;
        IconsOfPaint* m_outer = nullptr;
        quint64 m_unchanged = 0;
    };
    // The height follows the picture of m_strIcon; 0 when it is missing.
    int FitHeightToIcon();
    // The largest width and height of the Indexed Icon's range of icons.
    void FitToIconRange();
    // The larger sizes of the two state pictures m_strIcon and m_strTitle.
    void FitToPicture();
    static CSize GetAnimationSize(const QString& name);
    // Width and height of a VP bitmap area; (0, 0) when unknown.
    static CSize GetBitmapAreaSize(const QString& name);
    // The point count of the VP array m_strAddress names; -1 when unknown.
    int GetArrayWidth() const;
    // A square of (modules + 2) x scale pixels, kept on the screen; 1.
    int FitQrCode(int modules, int scale);
    // The same square at the element's corner when it fits the screen (1);
    // otherwise a warning line and 0 with the element unchanged.
    int CheckQrCodeFits(int modules, int scale);
    // m_BkgColor from the corners of the icon's picture.
    void DetectTransparentColor();
    // The compile's pressed look of a key: the icon number of an icon
    // ("DI..."), or of a new icon cut out of the compiled page picture the
    // name's first six characters name, at the element's rectangle, written
    // as "DI%04d.bin" into the module output folder under a number the
    // project reserves. The same picture and rectangle are cut once per
    // build. -1 when the compiled picture is missing or unreadable, no
    // number is left or the icon cannot be written.
    int GetPressIconId(const QString& picture) const;

    // Storage with the version gates of the archive's version stamp.
    void Serialize(CArchive& ar) override;

    // Code tables (setting texts to module codes).
    static int AlignmentCode(const QString& align);
    static int RtcFormatCode(const QString& format);
    QString FormatNumberPattern() const;
    uint16_t GetNumberDataType() const;
    int GetVpWidth() const;
    int GetVpBitsFromAddress() const;
    static QString GetVpAreaType(const QString& address);
    static int PageNumberOf(const QString& pageName);
    static uint16_t FontIndexOf(const QString& fontName);

    // Appends a row for every VP role field that holds an address.
    void ExportVpUsage(const QString& pageName, QList<ExportVpInfo>& rows) const;

    // The pop-up children; the owner owns them.
    CPageElement* PipTitle() const { return m_pPipTitle.get(); }
    CPageElement* PipWindow() const { return m_pPipWindow.get(); }
    CPageElement* PipTip() const { return m_pPipTip.get(); }
    void SetPipTitle(std::unique_ptr<CPageElement> child) { m_pPipTitle = std::move(child); }
    void SetPipWindow(std::unique_ptr<CPageElement> child) { m_pPipWindow = std::move(child); }
    void SetPipTip(std::unique_ptr<CPageElement> child) { m_pPipTip = std::move(child); }
    bool HasPipChildren() const { return m_bPIPAlive != 0; }
    // A pop-up child of the role `type` with its defaults and this
    // element's number, for an owner whose child is missing.
    std::unique_ptr<CPageElement> MakeDefaultChild(int type) const;

    // Stored fields, in storage order where it matters (the Serialize
    // source gives the order and the version gates).
    QString m_elementName;
    int m_elementID = 0;
    int m_elementType = kTypeNone;
    CRect m_rect;
    COLORREF m_elementColor = 0x3232FF;
    COLORREF m_BkgColor = 0xFFFFFF;
    COLORREF m_FontColor = 0;
    int16_t m_bTransBkg = 0; // true is -1
    int16_t m_bLoop = 0;
    int16_t m_bUnfixedChar = 0; // true is -1
    int m_uValue = 0;
    int m_uPressType = 0;
    QString m_strCallKey;
    QString m_strFont;
    QString m_strAlign;
    QString m_strImage;
    QString m_strIcon;
    QString m_strTitle;
    QString m_strTarget;
    QString m_strAddress;
    QString m_strAddressType;
    QString m_strNumberInteger;
    QString m_strNumberDecimal;
    QString m_strDateFormat;
    QString m_strImageDataFormat;
    int m_bShowImage = 0;
    int m_DotWidth = 1;
    int m_DotHeight = 1;
    int m_iMinValue = 0;
    int m_iMaxValue = 0x7FFF;
    int64_t m_i64MaxValue = 0x7FFF;
    int64_t m_i64MinValue = 0;
    COLORREF m_ColorA = 0;
    COLORREF m_ColorB = 0x00FF00;
    COLORREF m_ColorGap = 0xFFFFFF;
    int m_bLocked = 0;
    int m_nReturnFlag = 0;
    QString m_strMask;
    QString m_strVPKAddress;
    QString m_strVPKValue;
    uint16_t m_wVPMode = 0;
    int m_bPIPAlive = 0;
    int64_t m_i64Param1 = 0;
    int64_t m_i64Param2 = 0;
    int64_t m_i64Param3 = 0;
    std::array<int32_t, kParamCount> m_nParam{};
    int m_dwZOrder = 0;
    QString m_strAddressEnableVP;
    QString m_strAddressFg1VP;
    QString m_strAddressFg2VP;
    QString m_strAddressBgVP;
    QString m_strAddressTspVP;
    QString m_strAddressFontVP;
    QString m_strAddressICON0VP;
    QString m_strAddressICON1VP;
    QString m_strAddressAniVP;
    QString m_strAddressYmaxVP;
    QString m_strAddressYminVP;
    QString m_strAddressRule1VP;
    QString m_strAddressRule2VP;
    QString m_strCharSpacing;
    QString m_strReserved1;
    QString m_strIconLibrary;
    QString m_strIconPackVP;
    QString m_strFirstIcon;
    QString m_strReserved2;
    QString m_strReserved3;
    QString m_strReserved4;
    QString m_strReserved5;
    QString m_strReserved6;
    int m_nFontSize = 24;

    // Memory only.
    CFontSimulator m_fontSimulator;
    CRect m_rectBeforeEdit;
    CPoint m_ptPanStart;
    int m_bSelected = 0;
    int m_bInPipClick = 0;
    int m_bPanning = 0;
    int m_bVisible = 1;
    int m_nActivePipChild = 0; // 0 none, 1 title, 2 window, 3 tip
    int m_nPreviewValue = 0;
    CPageElement* m_pipParent = nullptr; // owner of a pop-up child; not owned
    CRect m_viewRect;
    float m_fRadiusRatio = 1.0f;
    float m_fPivotXRatio = 1.0f;
    float m_fPivotYRatio = 1.0f;
    QString m_strCaption;
    fw::gfx::CMyRectTracker m_tracker; // element client coordinates
    int m_blend = 127; // constant alpha of the element's last blend
    CDibDC m_dibDC;    // alpha canvas of one drawing
    // Watched by those that hold the element without owning it (the
    // properties pane).
    fw::CLifetime m_lifetime;

private:
    void moveRectTo(const CRect& page);
    // The end of a plain press: selected, redrawn, the clock running again.
    void endPlainPress();
    bool applyCommand(int code, LPARAM value, uint32_t distance);
    // The press on a pop-up child (the rest of OnLButtonDown).
    void onPipChildPress(UINT flags, CPoint point);
    // A press on a key that calls a built-in keyboard shows its preview
    // and hides the others.
    void keyboardPreviewPress(UINT flags);
    // The area of the keyboard this key calls, when it calls one.
    void invalidateOwnKeyboardArea();
    void invalidateKeyboardArea(int index);
    // The child's window in the owner's parent, hidden, above the others.
    void createChildWindow(CPageElement* child);
    // The faint box of the kind's colour with the caption, made once for
    // its size, caption and colour.
    const QImage& placeholder();
    // The faint box with `text`, alpha-blended at the element's corner.
    void drawCaptionBox(fw::gfx::CDC* dc, const QString& text);
    // The QR symbol of the element's text, rendered once per text, scale
    // and version.
    const QImage& qrPicture();
    // The end of a drawing: the handles where the page does not draw them
    // afterwards, the alpha canvas blended, the clip of before back.
    int endDrawing(fw::gfx::CDC* dc);
    // The element's rectangle, keeping its size, moved onto the screen.
    void takeRectOnScreen(CRect r);

    // The file `name` of `folder` as fw::FileIn finds it; within a paint,
    // the path an earlier paint found under that very name while the
    // picture cache still holds it as a file, so that a repaint looks up
    // no file.
    QString pictureFileIn(const QString& folder, const QString& name) const;

    CWorkArea* m_pParent = nullptr; // the page whose canvas shows the element
    // What pictureFileIn found under the names asked for.
    struct PictureFile {
        QString folder, name, path;
    };
    mutable std::vector<PictureFile> m_pictureFiles;
    // `file` with ".bmp" after it, made again only for another file.
    const QString& bmpFileName(const QString& file) const;
    mutable QString m_bmpBase, m_bmpName;
    QImage m_placeholder;
    QImage m_memCanvas; // the element-size memory canvas, reused
    QImage m_qrPicture;
    QByteArray m_qrKey;
    QString m_placeholderText;
    COLORREF m_placeholderColor = 0;

    void serializeRecord(CArchive& ar, bool isChild);
    void serializeChildren(CArchive& ar);
    void copyModelFields(const CPageElement& s);

    std::unique_ptr<CPageElement> m_pPipWindow;
    std::unique_ptr<CPageElement> m_pPipTitle;
    std::unique_ptr<CPageElement> m_pPipTip;
};

// The offsets (x m_iMaxValue, y m_iMinValue) of the PIP Window whose pan is
// in progress, as they were when it began.
extern CPoint g_panOrigin;

// The module's action code of a key's touch action text.
int TouchActionCode(const QString& action);
