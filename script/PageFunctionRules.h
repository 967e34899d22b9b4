#pragma once
// The rules of the page function editor that need no window: the
// operations it offers, what each asks of its VP and value, and the value
// range that a VP's area gives a function.
#include <QString>
#include <QStringList>

class CPageEvent;

// The VP areas an operation's VP list offers; the list shows them in this
// order, after "None".
enum PageFunctionVpArea : unsigned {
    kPageFunctionStringVps = 1u,
    kPageFunctionN32Vps = 2u,
    kPageFunctionN64Vps = 4u,
    kPageFunctionN16Vps = 8u,
};

struct PageFunctionFields {
    unsigned vpAreas = 0;       // 0: the list holds "None" only, disabled
    bool valueEditable = false; // the "Value" row takes a typed text
};

// What the operation of the action code asks for.
PageFunctionFields PageFunctionFieldsOfCode(int actionCode);

// The fixed keys of the operations offered, in the order shown; the bit-n
// operation only for a bit-N model.
QStringList PageFunctionCallKeys(bool bitNModel);

// The function's VP becomes the address text ("None" for none). A VP of the
// 16-bit, 32-bit or 64-bit area sets the function's value range to that of
// the area; a string VP and "None" keep the range.
void SetPageFunctionVp(CPageEvent& function, const QString& address);

// Whether the value of a function of the operation (its action code) on
// the VP (its address text) is a number: for the arithmetic, byte, bit and
// XOR operations, and for "VP := Value" on a number VP. It is a text for
// "VP := Concatenate(VP,Value)" and for "VP := Value" on a string VP or on
// none yet.
bool PageFunctionValueIsNumber(int actionCode, const QString& vpAddress);
