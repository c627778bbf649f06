// The forms a Windows registry export file comes in, and the conversion of a
// whole file between its bytes and UTF-8 text.
//
// Windows' registry editor writes "REGEDIT4" files in the ANSI code page
// (Windows-1252 here) and "Windows Registry Editor Version 5.00" files in
// UTF-16LE with a byte-order mark; editors also save either in UTF-8, with
// or without a byte-order mark. The header line may be preceded by blank
// lines and is matched without regard to ASCII case. A file without a
// byte-order mark is ANSI under "REGEDIT4" and UTF-8 under "Version 5.00".
//
// The two headers also differ in how a string value is given as bytes
// (hex(1):...): in the ANSI code page with one 00 byte at the end under
// "REGEDIT4", in UTF-16LE with 00,00 at the end under "Version 5.00".
#pragma once

#include <string>
#include <string_view>

struct RegFileForm {
  enum class Header { kRegedit4, kVersion5 };
  enum class Encoding { kAnsi, kUtf8, kUtf8WithBom, kUtf16LeWithBom };

  Header header = Header::kRegedit4;
  Encoding encoding = Encoding::kAnsi;

  bool operator==(const RegFileForm&) const = default;
};

// Reads the form of the file `bytes` and its text after the header line, as
// UTF-8. False, with `problem` saying why in a phrase for the user ("it is
// not UTF-8 text"), for a file in none of the forms above.
bool DecodeRegFile(std::string_view bytes, RegFileForm& form, std::string& body, std::string* problem);

// The bytes of a file of form `form` whose text after the header line is
// `body` (UTF-8 that CanEncode allows): byte-order mark, header line, CR LF,
// body.
std::string EncodeRegFile(const RegFileForm& form, std::string_view body);

// True when the UTF-8 text `utf8` can be written in the form's encoding.
bool CanEncode(const RegFileForm& form, std::string_view utf8);

// The hex(1) bytes of the string `utf8`, terminator included. False when the
// string cannot be given so under the form's header.
bool StringToHexBytes(const RegFileForm& form, std::string_view utf8, std::string& bytes);
// The string whose hex(1) bytes are `bytes`. False when they are not one
// whole string: no terminator at the end, a terminator before it, or (under
// "Version 5.00") not UTF-16.
bool HexBytesToString(const RegFileForm& form, std::string_view bytes, std::string& utf8);
