#pragma once
// The UI texts the properties pane and its property sets name, by their
// slots in the UI text table, in the language in force.
#include "app/core/CCorvaneApp.h"

namespace panetext {
// Property grid area.
enum : int {
    General = 2, None = 5, Target = 10, Call = 12, CallKeyboard = 13, CallOperation = 14, CallKey = 15,
    Setting = 20, Content = 24, VpAddress = 25, CompileAs = 27, Auto = 28, DataType = 29, Signed = 30,
    Unsigned = 31, Attributes = 32, MinValue = 33, MaxValue = 34, BitPosition = 35, BitValue = 36,
    InputLength = 37, TitleValue = 38, ReturnValue = 40, UpPgTpk = 43, DownPgTpk, UpDownPgTpk, UpVpValue,
    DownVpValue, UpDownVpValue, NoFont16 = 54, NoFont24 = 55, InputVpReturn = 57, KbMode = 58, ReInput = 59,
    ModifyEdit = 60, Style = 61, Transparent = 64, True = 65, False = 66, Float = 95,
    GapTransparentColor = 111, TransparentColor = 118, LabelFont = 258, Color = 292, BackgroundImage = 293,
    AutoJump = 294, DelaySec = 295, InternalRadius = 202, RotationCenterX = 217, RotationCenterY = 218,
    MarkingRadius = 220,
};
// Dialog area.
enum : int { DlgWidth = 13, DlgHeight = 14, DlgFont = 35, DlgName = 36, DlgDefault = 48 };
// Output area.
enum : int { OutIdExists = 6, OutIdRange = 65, OutValueTooLarge = 67, OutTargetMissing = 75 };

inline const QString& Grid(int n) { return theApp.m_Multilingual.Grid(n); }
inline const QString& Dialog(int n) { return theApp.m_Multilingual.Dialog(n); }
inline const QString& Output(int n) { return theApp.m_Multilingual.Output(n); }
inline const QString& Keyboard(int n) { return theApp.m_Multilingual.Keyboard(n); }
inline const QString& NoneText() { return Grid(None); }
// The text with its one "%d" or "%s" replaced by the value (the table's
// texts are printf patterns; the value never goes through a format).
inline QString Format(const QString& pattern, const QString& value)
{
    QString out = pattern;
    for (const char* mark : {"%d", "%s"}) {
        const int at = out.indexOf(QLatin1String(mark));
        if (at >= 0)
            return out.replace(at, 2, value);
    }
    return out;
}
inline QString Format(const QString& pattern, long long value) { return Format(pattern, QString::number(value)); }
} // namespace panetext
