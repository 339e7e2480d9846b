#pragma once
// Replacing a file's whole content so that a failure part-way (disk full, lost share, killed
// process) never leaves a truncated file: the bytes go to a temporary file beside the target,
// are flushed, and only then take the target's place.
#include <string>
#include <string_view>

namespace rtl {

// Raises EInOutError (with the Windows code) when the content cannot be put in place; the
// previous file is then unchanged and no temporary file is left. A read-only target is refused;
// the other attributes of an existing target are kept.
void ReplaceFileContent(const std::wstring& path, std::string_view bytes);

}  // namespace rtl
