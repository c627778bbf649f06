#include "platform/reg_file.h"

#include <string_view>

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kEol = "\r\n";
constexpr std::size_t kMaxLineLength = 80;
constexpr const char* kHexDigits = "0123456789abcdef";

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\0\r\n", 3)) != s.npos; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads up to `maxDigits` hex digits (at least one), all of `s`.
bool ParseHexNumber(std::string_view s, std::size_t maxDigits, std::uint32_t& value) {
  if (s.empty() || s.size() > maxDigits) return false;
  value = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(d);
  }
  return true;
}

// "xx,xx,...": two hex digits a byte; blanks around a byte are allowed.
bool ParseHexList(std::string_view s, std::string& bytes) {
  s = Trim(s);
  if (s.empty()) return true;
  for (;;) {
    const std::size_t comma = s.find(',');
    const std::string_view token = Trim(s.substr(0, comma));
    std::uint32_t byte = 0;
    if (token.size() != 2 || !ParseHexNumber(token, 2, byte)) return false;
    bytes += static_cast<char>(byte);
    if (comma == s.npos) return true;
    s.remove_prefix(comma + 1);
  }
}

// A quoted name or string beginning at s[pos]; "\\" and "\"" are the only
// escapes. Leaves `pos` after the closing quote.
bool ParseQuoted(std::string_view s, std::size_t& pos, std::string& out) {
  ++pos;
  while (pos < s.size()) {
    const char c = s[pos++];
    if (c == '"') return true;
    if (c == '\0') return false;
    if (c == '\\') {
      if (pos == s.size() || (s[pos] != '\\' && s[pos] != '"')) return false;
      out += s[pos++];
    } else {
      out += c;
    }
  }
  return false;
}

// Everything right of "name=", continuation lines already joined.
bool ParseValue(std::string_view s, RegValue& value) {
  s = Trim(s);
  if (s == "-") {
    value.kind = RegValue::Kind::kDelete;
    return true;
  }
  if (!s.empty() && s[0] == '"') {
    std::size_t pos = 0;
    value.kind = RegValue::Kind::kString;
    return ParseQuoted(s, pos, value.bytes) && pos == s.size();
  }
  if (StartsWithNoCase(s, "dword:")) {
    value.kind = RegValue::Kind::kDword;
    const std::string_view digits = Trim(s.substr(6));
    return digits.size() == 8 && ParseHexNumber(digits, 8, value.dword);
  }
  if (!StartsWithNoCase(s, "hex")) return false;
  s.remove_prefix(3);
  value.kind = RegValue::Kind::kHex;
  value.hexType = 3;
  if (!s.empty() && s[0] == '(') {
    const std::size_t close = s.find(')');
    if (close == s.npos || !ParseHexNumber(s.substr(1, close - 1), 8, value.hexType)) return false;
    s.remove_prefix(close + 1);
  }
  if (s.empty() || s[0] != ':' || !ParseHexList(s.substr(1), value.bytes)) return false;
  // A string stored as bytes reads as a string when it is whole: its one NUL
  // byte is the terminator. Four bytes of type 4 are a dword.
  if (value.hexType == 1 && !value.bytes.empty() && value.bytes.find('\0') + 1 == value.bytes.size()) {
    value.bytes.pop_back();
    value.kind = RegValue::Kind::kString;
  } else if (value.hexType == 4 && value.bytes.size() == 4) {
    value.kind = RegValue::Kind::kDword;
    value.dword = 0;
    for (int i = 3; i >= 0; --i) value.dword = value.dword << 8 | static_cast<unsigned char>(value.bytes[i]);
    value.bytes.clear();
  }
  return true;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == text.npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

bool IsPrintableAscii(std::string_view s) {
  for (char c : s) {
    if (c < 0x20 || c > 0x7E) return false;  // char may be signed: 0x80..0xFF are negative
  }
  return true;
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string HexByte(unsigned char b) { return {kHexDigits[b >> 4], kHexDigits[b & 0xF]}; }

// head then the bytes "xx,xx,..."; a line that would pass the limit is
// broken after a comma with a backslash, and continued indented by two.
std::string HexLines(std::string head, std::string_view data) {
  std::string out = std::move(head);
  std::size_t lineLength = out.size();
  for (std::size_t i = 0; i < data.size(); ++i) {
    const bool last = i + 1 == data.size();
    const std::string token = HexByte(static_cast<unsigned char>(data[i])) + (last ? "" : ",");
    // A line that is not the last also needs room for its backslash.
    if (i > 0 && lineLength + token.size() + (last ? 0 : 1) > kMaxLineLength) {
      out += "\\\r\n  ";
      lineLength = 2;
    }
    out += token;
    lineLength += token.size();
  }
  return out.append(kEol);
}

std::string EntryText(const std::string& name, const RegValue& value) {
  std::string head = name.empty() ? "@=" : Quote(name) + "=";
  switch (value.kind) {
    case RegValue::Kind::kString:
      if (IsPrintableAscii(value.bytes)) return head + Quote(value.bytes) + std::string(kEol);
      return HexLines(head + "hex(1):", value.bytes + '\0');
    case RegValue::Kind::kDword: {
      std::string digits(8, '0');
      for (int i = 0; i < 8; ++i) digits[7 - i] = kHexDigits[(value.dword >> (4 * i)) & 0xF];
      return head + "dword:" + digits + std::string(kEol);
    }
    case RegValue::Kind::kHex: {
      std::string type;
      for (std::uint32_t t = value.hexType; t != 0; t >>= 4) type.insert(type.begin(), kHexDigits[t & 0xF]);
      return HexLines(head + (value.hexType == 3 ? "hex:" : "hex(" + type + "):"), value.bytes);
    }
    case RegValue::Kind::kDelete:
      return head + "-" + std::string(kEol);
  }
  return {};
}

}  // namespace

RegValue RegValue::String(std::string text) {
  RegValue v;
  v.kind = Kind::kString;
  v.bytes = std::move(text);
  return v;
}

RegValue RegValue::Dword(std::uint32_t value) {
  RegValue v;
  v.kind = Kind::kDword;
  v.dword = value;
  return v;
}

bool RegFile::Parse(const std::string& text) {
  keys_.clear();
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.empty() || Trim(lines[0]) != kHeader) return false;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t current = kNone;  // index of the key the lines belong to
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      current = kNone;
      if (line.size() < 3 || line.back() != ']') continue;  // its values go nowhere
      const std::string name(line.substr(1, line.size() - 2));
      if (name.find('\0') != name.npos) continue;
      Key* key = FindKey(name);
      current = static_cast<std::size_t>((key != nullptr ? key : &AddKey(name)) - keys_.data());
      continue;
    }
    std::string name;
    std::size_t pos = 1;
    if (line[0] == '"') {
      pos = 0;
      if (!ParseQuoted(line, pos, name)) continue;
    } else if (line[0] != '@') {
      continue;
    }
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos == line.size() || line[pos] != '=') continue;
    std::string valueText(TrimLeft(line.substr(pos + 1)));
    bool whole = true;
    if (StartsWithNoCase(valueText, "hex")) {
      while (whole && !valueText.empty() && valueText.back() == '\\') {
        valueText.pop_back();
        // A continuation holds bytes; anything else means the value was cut short.
        const std::string_view next = i + 1 < lines.size() ? Trim(lines[i + 1]) : std::string_view();
        whole = !next.empty() && std::string_view("[\"@;").find(next[0]) == std::string_view::npos;
        if (whole) {
          valueText += next;
          ++i;
        }
      }
    }
    RegValue value;
    if (current != kNone && whole && ParseValue(valueText, value)) Put(keys_[current], name, value);
  }
  return true;
}

std::string RegFile::Serialize() const {
  std::string out = std::string(kHeader) + std::string(kEol) + std::string(kEol);
  for (const Key& key : keys_) {
    out += "[" + key.name + "]" + std::string(kEol);
    for (const Entry& entry : key.entries) out += EntryText(entry.name, entry.value);
    out += kEol;
  }
  return out;
}

const RegValue* RegFile::Find(const std::string& key, const std::string& name) const {
  for (const Key& k : keys_) {
    if (!SameName(k.name, key)) continue;
    for (const Entry& e : k.entries) {
      if (SameName(e.name, name)) return &e.value;
    }
    return nullptr;
  }
  return nullptr;
}

bool RegFile::Set(const std::string& key, const std::string& name, const RegValue& value) {
  if (key.empty() || HasLineBreakOrNul(key) || HasLineBreakOrNul(name)) return false;
  if (value.kind == RegValue::Kind::kString && value.bytes.find('\0') != std::string::npos) return false;
  Key* k = FindKey(key);
  Put(k != nullptr ? *k : AddKey(key), name, value);
  return true;
}

RegFile::Key* RegFile::FindKey(const std::string& key) {
  for (Key& k : keys_) {
    if (SameName(k.name, key)) return &k;
  }
  return nullptr;
}

RegFile::Key& RegFile::AddKey(const std::string& key) {
  keys_.push_back({key, {}});
  return keys_.back();
}

void RegFile::Put(Key& key, const std::string& name, const RegValue& value) {
  for (Entry& e : key.entries) {
    if (SameName(e.name, name)) {
      e.value = value;
      return;
    }
  }
  key.entries.push_back({name, value});
}
