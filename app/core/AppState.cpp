/*
 * Routes each value through the pointer installed for it in g_link, or to a constant or integer
 * kept here when that pointer is null. Each pointer is tested separately, so a link may be partly
 * filled.
 */
#include "app/core/AppState.h"

namespace {

// Constant-initialised, so that the application object may install its
// members before any dynamic initialisation of this file.
constinit AppStateLink g_link{};
constinit int g_originalProjectVersion = 0;
constinit int g_singleSelection = 0;
constinit int g_multiSelection = 0;

} // namespace

// Swaps pointers only: values set earlier stay where they were written.
void SetAppState(const AppStateLink& link) { g_link = link; }

QString ProductName()
{
    return g_link.productName ? *g_link.productName : QString::fromUtf8(kProductName);
}

int FileVersionStamp() { return g_link.fileVersionStamp ? *g_link.fileVersionStamp : kFileVersionStamp; }

void SetOriginalProjectVersion(int version)
{
    *(g_link.originalProjectVersion ? g_link.originalProjectVersion : &g_originalProjectVersion) = version;
}

void SetSingleSelection(int selected)
{
    *(g_link.singleSelection ? g_link.singleSelection : &g_singleSelection) = selected;
}

void SetMultiSelection(int selected)
{
    *(g_link.multiSelection ? g_link.multiSelection : &g_multiSelection) = selected;
}
