#include "properties/CMyColorDialog.h"

#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

namespace {
QColor toQColor(COLORREF_C c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF_C fromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

void fillSwatch(QLabel* label, COLORREF_C c)
{
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, toQColor(c));
    label->setPalette(p);
}

// The screen window of the picker: over the whole desktop, it forwards
// mouse moves and clicks to the dialog and draws nothing.
class CMyScreenWnd : public QWidget {
public:
    explicit CMyScreenWnd(CMyColorDialog* dialog)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_pDialog(dialog)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
        QRect all;
        for (QScreen* s : QGuiApplication::screens())
            all = all.united(s->geometry());
        setGeometry(all);
    }

protected:
    void mouseMoveEvent(QMouseEvent* e) override { m_pDialog->PickAt(e->globalPosition().toPoint()); }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) {
            m_pDialog->PickAt(e->globalPosition().toPoint());
            m_pDialog->EndPicking(true);
        } else {
            m_pDialog->EndPicking(true);
        }
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape)
            m_pDialog->EndPicking(false);
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            m_pDialog->EndPicking(true);
    }

private:
    CMyColorDialog* m_pDialog;
};
} // namespace

QString ColourClipboardText(COLORREF_C c)
{
    return QStringLiteral("RGB(%1, %2, %3)").arg(GetRValue(c)).arg(GetGValue(c)).arg(GetBValue(c));
}

void ColourToHsl(COLORREF_C colour, int* hue, int* saturation, int* luminance)
{
    float h = 0, s = 0, l = 0;
    toQColor(colour).getHslF(&h, &s, &l);
    if (h < 0)
        h = 0;
    *hue = static_cast<int>(h * 255.0f);
    *saturation = static_cast<int>(s * 255.0f);
    *luminance = static_cast<int>(l * 255.0f);
}

COLORREF_C ColourFromHsl(int hue, int saturation, int luminance)
{
    const auto unit = [](int v) { return std::clamp(v, 0, 255) / 255.0f; };
    float h = unit(hue);
    if (h >= 1.0f)
        h = 0.0f; // a full turn is red again
    return fromQColor(QColor::fromHslF(h, unit(saturation), unit(luminance)));
}

// ---- Standard page ----

CMyStandardColorsPropertyPage::CMyStandardColorsPropertyPage(CMyColorDialog* dialog, QWidget* parent)
    : QWidget(parent), m_pDialog(dialog)
{
    // 48 colours of six luminances over eight hues, then 16 greys.
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 8; ++col)
            m_cells[static_cast<size_t>(row * 8 + col)] =
                ColourFromHsl(col * 32, 255, 40 + row * 35);
    for (int i = 0; i < 16; ++i)
        m_cells[static_cast<size_t>(48 + i)] = RGB(i * 17, i * 17, i * 17);
    setMinimumSize(8 * 22 + 8, 8 * 22 + 8);
}

QRect CMyStandardColorsPropertyPage::cellRect(int i) const
{
    const int row = i < 48 ? i / 8 : 6 + (i - 48) / 8;
    const int col = i < 48 ? i % 8 : (i - 48) % 8;
    return QRect(4 + col * 22, 4 + row * 22 + (i < 48 ? 0 : 6), 20, 20);
}

int CMyStandardColorsPropertyPage::cellAt(QPoint p) const
{
    for (int i = 0; i < CellCount(); ++i)
        if (cellRect(i).contains(p))
            return i;
    return -1;
}

void CMyStandardColorsPropertyPage::SetColor(COLORREF_C colour)
{
    m_nSelected = -1;
    for (int i = 0; i < CellCount(); ++i)
        if (m_cells[static_cast<size_t>(i)] == colour)
            m_nSelected = i;
    update();
}

void CMyStandardColorsPropertyPage::ClickCell(int i, bool doubleClick)
{
    if (i < 0 || i >= CellCount())
        return;
    m_nSelected = i;
    m_pDialog->SetNewColor(m_cells[static_cast<size_t>(i)]);
    m_pDialog->SetPageTwo(m_cells[static_cast<size_t>(i)]);
    update();
    if (doubleClick)
        m_pDialog->accept();
}

void CMyStandardColorsPropertyPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < CellCount(); ++i) {
        p.fillRect(cellRect(i), toQColor(m_cells[static_cast<size_t>(i)]));
        p.setPen(i == m_nSelected ? Qt::white : Qt::black);
        p.drawRect(cellRect(i).adjusted(0, 0, -1, -1));
    }
}

void CMyStandardColorsPropertyPage::mousePressEvent(QMouseEvent* e) { ClickCell(cellAt(e->position().toPoint())); }

void CMyStandardColorsPropertyPage::mouseDoubleClickEvent(QMouseEvent* e)
{
    ClickCell(cellAt(e->position().toPoint()), true);
}

// ---- Custom page ----

CMyCustomColorsPropertyPage::CMyCustomColorsPropertyPage(CMyColorDialog* dialog, bool chinese, QWidget* parent)
    : QWidget(parent), m_pDialog(dialog)
{
    static const char* const english[6] = {"Red(&R):", "Green(&G):", "Blue(&B):", "Hue(&H):", "Sat(&S):", "Lum(&L):"};
    static const char* const chinese_[6] = {"红(&R):", "绿(&G):", "蓝(&B):", "色调(&H):", "饱和度(&S):", "亮度(&L):"};
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QString::fromUtf8(chinese ? chinese_[i] : english[i]), this);
        auto* edit = new QSpinBox(this);
        // Up-down 0 to 255; a typed number above 255 is brought down to it.
        edit->setRange(0, 999);
        edit->setObjectName(QStringLiteral("edit%1").arg(i));
        label->setBuddy(edit);
        m_edits[static_cast<size_t>(i)] = edit;
        const int col = i < 3 ? 2 : 0;
        grid->addWidget(label, i % 3, col);
        grid->addWidget(edit, i % 3, col + 1);
        connect(edit, &QSpinBox::valueChanged, this, [this, i] {
            if (i < 3)
                onRgbChanged();
            else
                onHslChanged();
        });
    }
    m_bInitialized = true;
}

void CMyCustomColorsPropertyPage::setValues(COLORREF_C colour)
{
    m_bUpdating = true;
    int h = 0, s = 0, l = 0;
    ColourToHsl(colour, &h, &s, &l);
    const int v[6] = {GetRValue(colour), GetGValue(colour), GetBValue(colour), h, s, l};
    for (int i = 0; i < 6; ++i)
        m_edits[static_cast<size_t>(i)]->setValue(v[i]);
    m_bUpdating = false;
}

void CMyCustomColorsPropertyPage::SetColor(COLORREF_C colour) { setValues(colour); }

void CMyCustomColorsPropertyPage::onRgbChanged()
{
    if (!m_bInitialized || m_bUpdating)
        return;
    m_bUpdating = true;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = m_edits[static_cast<size_t>(i)]->value();
        if (v[i] > 255) {
            v[i] = 255;
            m_edits[static_cast<size_t>(i)]->setValue(255);
        }
    }
    const COLORREF_C c = RGB(v[0], v[1], v[2]);
    int h = 0, s = 0, l = 0;
    ColourToHsl(c, &h, &s, &l);
    m_edits[3]->setValue(h);
    m_edits[4]->setValue(s);
    m_edits[5]->setValue(l);
    m_bUpdating = false;
    m_pDialog->SetNewColor(c);
    m_pDialog->SetPageOne(c);
}

void CMyCustomColorsPropertyPage::onHslChanged()
{
    if (!m_bInitialized || m_bUpdating)
        return;
    m_bUpdating = true;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = m_edits[static_cast<size_t>(3 + i)]->value();
        if (v[i] > 255) {
            v[i] = 255;
            m_edits[static_cast<size_t>(3 + i)]->setValue(255);
        }
    }
    const COLORREF_C c = ColourFromHsl(v[0], v[1], v[2]);
    m_edits[0]->setValue(GetRValue(c));
    m_edits[1]->setValue(GetGValue(c));
    m_edits[2]->setValue(GetBValue(c));
    m_bUpdating = false;
    m_pDialog->SetNewColor(c);
    m_pDialog->SetPageOne(c);
}

// ---- Dialog ----

CMyColorDialog::CMyColorDialog(COLORREF_C current, int templateId, QWidget* parent, void* palette)
    : QDialog(parent), m_currentColor(current), m_newColor(current), m_bChinese(templateId == 476)
{
    (void)palette;
    setWindowTitle(m_bChinese ? QString::fromUtf8("颜色") : QStringLiteral("Colors"));
    auto* layout = new QGridLayout(this);
    m_pSheet = new QTabWidget(this);
    m_pStandard = new CMyStandardColorsPropertyPage(this, m_pSheet);
    m_pCustom = new CMyCustomColorsPropertyPage(this, m_bChinese, m_pSheet);
    m_pSheet->addTab(m_pStandard, m_bChinese ? QString::fromUtf8("标准") : QStringLiteral("Standard"));
    m_pSheet->addTab(m_pCustom, m_bChinese ? QString::fromUtf8("自定义") : QStringLiteral("Custom"));
    layout->addWidget(m_pSheet, 0, 0, 4, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    if (m_bChinese) {
        buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("确定"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消"));
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 0, 1);
    m_pSelect = new QPushButton(m_bChinese ? QString::fromUtf8("选择(&E)...") : QStringLiteral("Select(&E)..."), this);
    connect(m_pSelect, &QPushButton::clicked, this, [this] { OnSelect(); });
    layout->addWidget(m_pSelect, 1, 1);
    layout->addWidget(new QLabel(m_bChinese ? QString::fromUtf8("新的") : QStringLiteral("New"), this), 2, 1);
    m_pNew = new QLabel(this);
    m_pNew->setMinimumSize(60, 24);
    m_pCurrent = new QLabel(this);
    m_pCurrent->setMinimumSize(60, 24);
    auto* preview = new QVBoxLayout;
    preview->setSpacing(0);
    preview->addWidget(m_pNew);
    preview->addWidget(m_pCurrent);
    preview->addWidget(new QLabel(m_bChinese ? QString::fromUtf8("当前") : QStringLiteral("Current"), this));
    layout->addLayout(preview, 3, 1);
    m_pStandard->SetColor(current);
    m_pCustom->SetColor(current);
    updatePreview();
}

CMyColorDialog::~CMyColorDialog() { delete m_pScreenWnd; }

void CMyColorDialog::updatePreview()
{
    fillSwatch(m_pNew, m_newColor);
    fillSwatch(m_pCurrent, m_currentColor);
}

void CMyColorDialog::SetNewColor(COLORREF_C colour)
{
    m_newColor = colour;
    updatePreview();
}

void CMyColorDialog::SetPageOne(COLORREF_C colour) { m_pStandard->SetColor(colour); }

void CMyColorDialog::SetPageTwo(COLORREF_C colour) { m_pCustom->SetColor(colour); }

bool CMyColorDialog::CanPickFromScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows") ||
           platform == QLatin1String("cocoa");
}

void CMyColorDialog::OnSelect()
{
    if (m_bPicking)
        return;
    if (!CanPickFromScreen()) {
        fw::MessageBox(this,
                       m_bChinese ? QString::fromUtf8("此桌面不允许程序读取屏幕上的颜色，请在本对话框中选择颜色。")
                                  : QStringLiteral("This desktop does not let programs read colours from the "
                                                   "screen; please choose the colour in this dialog."),
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_bPicking = true;
    m_colorBeforePick = m_newColor;
    auto* screen = new CMyScreenWnd(this);
    m_pScreenWnd = screen;
    screen->show();
    screen->grabMouse();
    screen->grabKeyboard();
    QEventLoop loop;
    while (m_bPicking)
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    screen->releaseMouse();
    screen->releaseKeyboard();
    m_pScreenWnd = nullptr;
    delete screen;
}

void CMyColorDialog::PickAt(QPoint global)
{
    if (!m_bPicking)
        return;
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        return;
    const QPoint local = global - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    if (pixel.isNull())
        return;
    SetNewColor(fromQColor(QColor(pixel.pixel(0, 0))));
}

void CMyColorDialog::EndPicking(bool keep)
{
    if (!m_bPicking)
        return;
    if (!keep)
        SetNewColor(m_colorBeforePick);
    m_bPicking = false;
    SetPageOne(m_newColor);
    SetPageTwo(m_newColor);
}

void CMyColorDialog::keyPressEvent(QKeyEvent* event)
{
    if ((event->modifiers() & Qt::ControlModifier) &&
        (event->key() == Qt::Key_C || event->key() == Qt::Key_Insert)) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(ColourClipboardText(m_newColor));
    }
    QDialog::keyPressEvent(event);
}

// ---- Pop-up ----

const std::array<COLORREF_C, 40>& CMyColorBar::StandardColours()
{
    static const std::array<COLORREF_C, 40> colours = [] {
        std::array<COLORREF_C, 40> c{};
        static const int rgb[40] = {
            0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333,
            0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,
            0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x999999,
            0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,
            0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF};
        for (int i = 0; i < 40; ++i)
            c[static_cast<size_t>(i)] = RGB((rgb[i] >> 16) & 0xFF, (rgb[i] >> 8) & 0xFF, rgb[i] & 0xFF);
        return c;
    }();
    return colours;
}

CMyColorBar::CMyColorBar(COLORREF_C selected, COLORREF_C automatic, const QString& autoText,
                         const QString& otherText, bool standardDialog, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_bStandardDialog(standardDialog)
{
    auto* layout = new QGridLayout(this);
    layout->setSpacing(2);
    int row = 0;
    if (!autoText.isEmpty()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("automatic"));
        b->setText(autoText);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QToolButton::clicked, this, [this, automatic] {
            if (onChosen)
                onChosen(automatic);
        });
        layout->addWidget(b, row++, 0, 1, 8);
    }
    const auto& colours = StandardColours();
    for (int i = 0; i < 40; ++i) {
        auto* b = new QToolButton(this);
        QPixmap swatch(14, 14);
        swatch.fill(toQColor(colours[static_cast<size_t>(i)]));
        b->setIcon(QIcon(swatch));
        b->setCheckable(true);
        b->setChecked(colours[static_cast<size_t>(i)] == selected);
        const COLORREF_C c = colours[static_cast<size_t>(i)];
        connect(b, &QToolButton::clicked, this, [this, c] {
            if (onChosen)
                onChosen(c);
        });
        layout->addWidget(b, row + i / 8, i % 8);
    }
    row += 5;
    if (!otherText.isEmpty()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("other"));
        b->setText(otherText);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QToolButton::clicked, this, [this] {
            COLORREF_C result = m_selected;
            if (OpenColorDialog(m_selected, result) && onChosen)
                onChosen(result);
        });
        layout->addWidget(b, row, 0, 1, 8);
    }
}

bool CMyColorBar::OpenColorDialog(COLORREF_C colour, COLORREF_C& result)
{
    if (m_bStandardDialog) {
        QColorDialog dialog(toQColor(colour));
        if (fw::DoModal(dialog) != IDOK)
            return false;
        result = fromQColor(dialog.currentColor());
        return true;
    }
    const bool chinese = theApp.m_editorState.m_nLanguage == 1;
    CMyColorDialog dialog(colour, chinese ? 476 : 479);
    if (fw::DoModal(dialog) != IDOK)
        return false;
    result = dialog.GetColor();
    return true;
}

CMyColorPopupMenu::CMyColorPopupMenu(COLORREF_C selected, COLORREF_C automatic, const QString& autoText,
                                     const QString& otherText, bool standardDialog, QWidget* parent)
    : QMenu(parent)
{
    m_pBar = new CMyColorBar(selected, automatic, autoText, otherText, standardDialog, this);
    m_pBar->onChosen = [this](COLORREF_C c) {
        m_bChosen = true;
        m_chosen = c;
        close();
    };
    auto* action = new QWidgetAction(this);
    action->setDefaultWidget(m_pBar);
    addAction(action);
}
