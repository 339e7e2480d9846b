#pragma once
// Owner drawing for pop-up menus: one draw and one measure handler for every item at any depth.
// The core library's helper is the one implementation; dialogs include it under this name.
#include "suite/core/CvUtils.h"  // SetPopupMenuOwnerDraw
