// For the Windows implementations of the seam: this program's UTF-8 paths
// and texts to and from the UTF-16 of Windows' wide calls, and the
// system's words for an error.
#pragma once

#include <string>
#include <string_view>

// UTF-16 of UTF-8 text; a byte that is not UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
// UTF-8 of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// The system's message for error `code` (a GetLastError value) as a
// phrase, without the closing full stop and line break: "Access is denied".
std::string SystemErrorText(unsigned long code);
