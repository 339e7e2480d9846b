/*
 * Reads the user of the process's own token and spells the security identifier out part by part:
 * revision, authority, then the sub-authorities, joined by hyphens. A failed call or an invalid
 * identifier gives an empty string.
 */
#include "programs/helpers/shared/UserSid.h"

#include <windows.h>

#include <array>
#include <cstdint>

#include "platform/win32/Handles.h"

std::wstring GetUserSidString() {
    w32::Handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return {};
    // The identifier that User.Sid points to lies in this same buffer, behind the TOKEN_USER, so
    // the buffer must live until the text is built.
    alignas(TOKEN_USER) std::array<BYTE, 4096> buffer{};
    DWORD size = 0;
    if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &size))
        return {};
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    if (!IsValidSid(sid)) return {};
    const SID_IDENTIFIER_AUTHORITY* authority = GetSidIdentifierAuthority(sid);
    // All six bytes, so that an authority above 255 is not cut; user accounts have 5.
    std::uint64_t authorityValue = 0;
    for (BYTE b : authority->Value) authorityValue = (authorityValue << 8) | b;
    std::wstring text = L"S-" + std::to_wstring(static_cast<unsigned>(static_cast<SID*>(sid)->Revision)) + L"-" +
                        std::to_wstring(authorityValue);
    const UCHAR count = *GetSidSubAuthorityCount(sid);
    for (UCHAR i = 0; i < count; ++i)
        text += L"-" + std::to_wstring(static_cast<unsigned long>(*GetSidSubAuthority(sid, i)));
    return text;
}
