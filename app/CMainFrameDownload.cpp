// What the download command adds to the main frame.
#include "app/CMainFrame.h"

// The download dialog's module search (its 500 ms timer and the search
// that shows it) is not there yet: a compile for the download ends with
// its output in place and nothing more.
void CMainFrame::StartModuleSearch() {}
