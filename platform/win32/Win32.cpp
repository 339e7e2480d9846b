// The handle and COM owners are header-only; this unit keeps the library a real archive.
#include "platform/win32/Com.h"
#include "platform/win32/Handles.h"
