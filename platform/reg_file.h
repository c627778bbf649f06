// RegFile: the contents of a Windows registry export file, as registry keys
// holding named values, read from and written back to the file's bytes in
// the form they came in (see platform/reg_file_form.h for the forms).
//
// Reading is forgiving: a line that is not a well-formed key or value is
// skipped; a value name given twice in one key (the key may itself appear
// more than once) keeps the last well-formed value, at the place of its first
// appearance. Key and value names match without regard to ASCII case, as in
// the registry. Comments are not kept. Names and strings are held as UTF-8.
// Reading, finding and setting a name take time that grows with the
// logarithm of the number of keys or values, so a file is read in time
// close to linear in its size.
//
// Writing produces a clean file in the form that was read (a "REGEDIT4" file
// in Windows-1252 when nothing was): the header line, a blank line, then
// each key as "[name]", its values one to a line and a blank line; lines end
// with CR LF. Under "REGEDIT4" a string of printable ASCII characters
// (0x20..0x7E) is written between double quotes, any other as hex(1): bytes;
// under "Version 5.00" a string without control characters is written
// between quotes. Between quotes '\' is "\\" and '"' is "\"". Long hex
// lines are continued with a trailing backslash so that no line is longer
// than 80 characters. Every value that was read is written back as the same
// registry type with the same data.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/reg_file_form.h"

// One named value of a key.
struct RegValue {
  enum class Kind {
    kString,  // REG_SZ given between quotes or as hex(1)
    kDword,   // dword:xxxxxxxx
    kHex,     // hex:... or hex(type):... that is not a whole string or dword
    kDelete,  // "name"=- (an instruction to remove the value on import)
  };

  static RegValue String(std::string text);
  static RegValue Dword(std::uint32_t value);

  Kind kind = Kind::kString;
  std::uint32_t dword = 0;
  std::uint32_t hexType = 3;  // kHex: the registry type number (3, binary, is "hex:")
  std::string bytes;          // kString: the text in UTF-8, without terminator; kHex: the data

  bool operator==(const RegValue&) const = default;
};

class RegFile {
 public:
  // Replaces the contents and the form with those of the file `bytes`.
  // Returns false, leaving the contents empty and `problem` (if given)
  // saying why in a phrase for the user, when the file is in no form this
  // class reads.
  bool Parse(const std::string& bytes, std::string* problem = nullptr);
  // The file's bytes, in its form.
  std::string Serialize() const;
  RegFileForm Form() const { return form_; }

  // The value `name` of `key` ("" is the key's default value, "@"), or null.
  const RegValue* Find(const std::string& key, const std::string& name) const;
  // Adds or replaces the value. Returns false, changing nothing, when the key
  // name is empty, a name holds a NUL, CR or LF byte, a name or string is not
  // UTF-8 or holds a character the file's form cannot carry, or a string
  // holds a NUL.
  bool Set(const std::string& key, const std::string& name, const RegValue& value);

  bool operator==(const RegFile&) const = default;

 private:
  struct Entry {
    std::string name;
    RegValue value;
    bool operator==(const Entry&) const = default;
  };
  // Names in the form they match in (ASCII letters in lower case), to the
  // index of what they name.
  using NameIndex = std::map<std::string, std::size_t>;
  struct Key {
    std::string name;
    std::vector<Entry> entries;
    NameIndex entryIndex;  // of `entries`
    bool operator==(const Key&) const = default;
  };

  void ParseBody(const std::string& body);
  bool ParseValue(std::string_view text, RegValue& value) const;
  std::string EntryText(const std::string& name, const RegValue& value) const;
  bool CanWriteString(const std::string& text) const;
  const Key* FindKey(const std::string& key) const;
  Key& FindOrAddKey(const std::string& key);
  static void Put(Key& key, std::string name, RegValue value);

  RegFileForm form_;
  std::vector<Key> keys_;  // in the order of their first appearance
  NameIndex keyIndex_;     // of `keys_`
};
