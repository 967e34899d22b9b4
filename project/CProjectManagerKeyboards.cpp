// The built-in keyboard pages of the build.
#include "project/CProjectManager.h"

void CProjectManager::BuildKeyboardImage1() {}
void CProjectManager::BuildKeyboardImage2() {}
void CProjectManager::BuildKeyboardImage3() {}
void CProjectManager::BuildKeyboardImage4() {}
