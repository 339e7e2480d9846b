#pragma once
// Marks a text for the catalogues whose translation is looked up later (a table's entry, a caption
// the form layer translates when it makes the window); the text itself is returned unchanged.
constexpr const wchar_t* N_(const wchar_t* msgid) { return msgid; }
