/*
 * Holds the one table that maps an element kind to its property set. Instance fills it at first
 * use through RegisterAllPropertySets, and Find then answers each lookup by kind. The two order
 * lists are kept apart from the table and have to be extended by hand for a new kind.
 */
#include "properties/PropertySets.h"

// Kind 117 stands in neither list: Find turns it into 116, so listing it would run the shared set
// twice.
const int CPropertySetTable::kBuildOrder[32] = {108, 100, 101, 103, 104, 105, 102, 106, 107, 109, 120,
                                               114, 121, 122, 123, 124, 115, 116, 118, 125, 126, 127,
                                               128, 129, 130, 131, 132, 133, 134, 136, 135, 220};
// Unlike the build order, this list leaves out 127, 135, 136 and 220.
const int CPropertySetTable::kRelabelOrder[28] = {108, 100, 101, 103, 120, 125, 121, 122, 109, 107,
                                                 126, 102, 106, 105, 104, 124, 123, 118, 116, 115,
                                                 114, 128, 129, 130, 131, 132, 133, 134};

CPropertySetTable& CPropertySetTable::Instance()
{
    // Registration runs inside this initializer, so a Register function must use the table it is
    // given; calling Instance there would re-enter the initialization.
    static CPropertySetTable table = [] {
        CPropertySetTable t;
        RegisterAllPropertySets(t);
        return t;
    }();
    return table;
}

const CPropertySet* CPropertySetTable::Find(int kind) const
{
    // Both Pop Title kinds share one set and one grid.
    if (kind == 117)
        kind = 116;
    const auto it = m_sets.find(kind);
    return it == m_sets.end() ? nullptr : &it->second;
}

// If two calls register the same kind, the later set replaces the earlier one.
void RegisterAllPropertySets(CPropertySetTable& table)
{
    RegisterPagePropertySet(table);
    RegisterTouchKeyPropertySet(table);
    RegisterVirtualKeyPropertySet(table);
    RegisterPopWindowPropertySet(table);
    RegisterPopTitlePropertySets(table);
    RegisterPipChineseTipPropertySet(table);
    RegisterTpkSliderPropertySets(table);
    RegisterTpkRingPropertySets(table);
    RegisterTpkRepeatPropertySet(table);
    RegisterTpkTogglePropertySet(table);
    RegisterTpkDragPropertySet(table);
    RegisterTachometerPropertySet(table);
    RegisterRtcTachometerPropertySet(table);
    RegisterAnimationPropertySet(table);
    RegisterProgressBarPropertySet(table);
    RegisterBitmapPropertySet(table);
    RegisterDrawPadPropertySet(table);
    RegisterGraphPropertySet(table);
    RegisterStaticIconPropertySet(table);
    RegisterQrCodePropertySet(table);
    RegisterChineseEnglishSwitchPropertySet(table);
    RegisterBitIconPropertySet(table);
    RegisterIndexedIconPropertySet(table);
    RegisterDecimalIconPropertySet(table);
    RegisterStaticStringPropertySet(table);
    RegisterTimerPropertySet(table);
    RegisterRealTimeClockPropertySet(table);
    RegisterStringVariablePropertySet(table);
    RegisterNumberVariablePropertySet(table);
}
