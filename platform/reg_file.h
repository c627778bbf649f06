// RegFile: the contents of a Windows registry export file ("REGEDIT4"), as
// registry keys holding named values, read from and written back to text.
//
// Reading is forgiving: a line that is not a well-formed key or value is
// skipped; a value name given twice in one key (the key may itself appear
// more than once) keeps the last well-formed value, at the place of its first
// appearance. Key and value names match without regard to ASCII case, as in
// the registry. Comments are not kept.
//
// Writing produces a clean file: the "REGEDIT4" line, a blank line, then each
// key as "[name]", its values one to a line and a blank line; lines end with
// CR LF. A string of printable ASCII bytes (0x20..0x7E) is written between
// double quotes with '\' as "\\" and '"' as "\""; any other string is written
// as hex(1): its bytes and a terminating 00. Long hex lines are continued
// with a trailing backslash so that no line is longer than 80 characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One named value of a key.
struct RegValue {
  enum class Kind {
    kString,  // REG_SZ given between quotes or as hex(1)
    kDword,   // dword:xxxxxxxx
    kHex,     // hex:... or hex(type):... other than hex(1)
    kDelete,  // "name"=- (an instruction to remove the value on import)
  };

  static RegValue String(std::string text);
  static RegValue Dword(std::uint32_t value);

  Kind kind = Kind::kString;
  std::uint32_t dword = 0;
  std::uint32_t hexType = 3;  // kHex: the registry type number (3, binary, is "hex:")
  std::string bytes;          // kString: the text, without terminator; kHex: the data

  bool operator==(const RegValue&) const = default;
};

class RegFile {
 public:
  // Replaces the contents with those of `text`. Returns false, leaving the
  // contents empty, when `text` does not begin with the "REGEDIT4" line.
  bool Parse(const std::string& text);
  // The file's text.
  std::string Serialize() const;

  // The value `name` of `key` ("" is the key's default value, "@"), or null.
  const RegValue* Find(const std::string& key, const std::string& name) const;
  // Adds or replaces the value. Returns false, changing nothing, when the key
  // name is empty or the key or value name holds a NUL, CR or LF byte, or
  // a string value holds a NUL byte.
  bool Set(const std::string& key, const std::string& name, const RegValue& value);

 private:
  struct Entry {
    std::string name;
    RegValue value;
  };
  struct Key {
    std::string name;
    std::vector<Entry> entries;
  };

  Key* FindKey(const std::string& key);
  Key& AddKey(const std::string& key);
  static void Put(Key& key, const std::string& name, const RegValue& value);

  std::vector<Key> keys_;
};
