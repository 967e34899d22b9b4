#pragma once
// The one registration point of the property sets: each element kind's
// set (builder, loader, applier, relabeler, and whether the pane builds
// its grid again at each show) registers itself here, and the properties
// pane dispatches by looking the kind up. A new kind's set is one
// Register...PropertySet function and one line in RegisterAllPropertySets.
#include "fw/ui/Messages.h"

#include <functional>
#include <map>

class CPropertiesWnd;
class CPageElement;

struct CPropertySet {
    enum class Rebuild {
        Never,       // the loader alone runs at a show (also with a null element)
        WithElement, // with an element: emptied, built again, loaded; the grid is shown either way
        Always,      // emptied, built again and loaded at every show
        NeedElement, // as Always, and nothing is shown without an element
    };
    // Builds the grid's properties once (BuildAllPropertyGrids).
    std::function<void(CPropertiesWnd&)> build;
    // The builder of a show that rebuilds, chosen by the element (the
    // element is null for Always kinds without one); `build` when empty.
    std::function<void(CPropertiesWnd&, CPageElement*)> buildForElement;
    // Grid from element (or page); the element may be null.
    std::function<void(CPropertiesWnd&, CPageElement*)> load;
    // One changed property back to the element: grid control ID, property.
    std::function<void(CPropertiesWnd&, WPARAM, LPARAM)> apply;
    // The texts of the current language.
    std::function<void(CPropertiesWnd&)> relabel;
    Rebuild rebuild = Rebuild::Never;
};

class CPropertySetTable {
public:
    // The table with every set registered (RegisterAllPropertySets runs
    // once, at the first use).
    static CPropertySetTable& Instance();
    void Register(int kind, CPropertySet set) { m_sets[kind] = std::move(set); }
    // Null for a kind without a set.
    const CPropertySet* Find(int kind) const;

    // The order in which BuildAllPropertyGrids and RelabelAllPropertyGrids
    // run the sets of the kinds.
    static const int kBuildOrder[32];
    static const int kRelabelOrder[28];

private:
    std::map<int, CPropertySet> m_sets;
};

// Every kind's registration, in one place.
void RegisterAllPropertySets(CPropertySetTable& table);
void RegisterPagePropertySet(CPropertySetTable& table);
void RegisterTouchKeyPropertySet(CPropertySetTable& table);
void RegisterVirtualKeyPropertySet(CPropertySetTable& table);
void RegisterPopWindowPropertySet(CPropertySetTable& table);
void RegisterPopTitlePropertySets(CPropertySetTable& table);
void RegisterPipChineseTipPropertySet(CPropertySetTable& table);
void RegisterTpkSliderPropertySets(CPropertySetTable& table);
void RegisterTpkRingPropertySets(CPropertySetTable& table);
void RegisterTpkRepeatPropertySet(CPropertySetTable& table);
void RegisterTpkTogglePropertySet(CPropertySetTable& table);
void RegisterTpkDragPropertySet(CPropertySetTable& table);
void RegisterTachometerPropertySet(CPropertySetTable& table);
void RegisterRtcTachometerPropertySet(CPropertySetTable& table);
void RegisterAnimationPropertySet(CPropertySetTable& table);
void RegisterProgressBarPropertySet(CPropertySetTable& table);
void RegisterBitmapPropertySet(CPropertySetTable& table);
void RegisterDrawPadPropertySet(CPropertySetTable& table);
void RegisterGraphPropertySet(CPropertySetTable& table);
void RegisterStaticIconPropertySet(CPropertySetTable& table);
void RegisterQrCodePropertySet(CPropertySetTable& table);
void RegisterChineseEnglishSwitchPropertySet(CPropertySetTable& table);
void RegisterBitIconPropertySet(CPropertySetTable& table);
void RegisterIndexedIconPropertySet(CPropertySetTable& table);
void RegisterDecimalIconPropertySet(CPropertySetTable& table);
void RegisterStaticStringPropertySet(CPropertySetTable& table);
void RegisterTimerPropertySet(CPropertySetTable& table);
void RegisterRealTimeClockPropertySet(CPropertySetTable& table);
void RegisterStringVariablePropertySet(CPropertySetTable& table);
void RegisterNumberVariablePropertySet(CPropertySetTable& table);
