#pragma once
// Messages of the file engine: a translated format filled with its arguments. A bad format
// (a broken translation) gives "Format error: " and the format instead of raising.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/runtime/format/Format.h"

std::wstring FormatEngineText(std::wstring_view fmt, std::initializer_list<rtl::FormatArg> args);
