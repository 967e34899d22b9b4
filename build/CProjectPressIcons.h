#pragma once
// The pressed looks of a compiled build: icons cut out of the compiled page
// pictures by the element model (CPageElement::GetPressIconId), written
// into the project's module output folder under numbers the project
// reserves. Every page builder uses one unless another maker is set.
#include "build/CPageRecordBuilder.h"

class CProjectPressIcons : public CPressIconMaker {
public:
    int MakePressIcon(const CPageElement& element, const QString& icon) override;
};
