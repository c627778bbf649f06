/*
 * Turns the text of a registry export into ordered keys and values, and back into a file. Parse
 * has DecodeRegFile find the form and convert the bytes to UTF-8, then ParseBody joins continued
 * lines, hands what follows "=" to ParseValue and stores the result through Put. Serialize goes
 * the other way, through EntryText and EncodeRegFile. Both directions depend on form_, which must
 * be set before the body is read because it decides how hex(1) bytes become a string. The name
 * indexes hold positions in keys_ and entries, so an index and its vector must change together.
 */
#include "platform/reg_file.h"

#include <string_view>
#include <utility>

#include "platform/unicode_text.h"

namespace {

constexpr std::string_view kEol = "\r\n";
constexpr std::size_t kMaxLineLength = 80;
constexpr const char* kHexDigits = "0123456789abcdef";

// Only ASCII letters are folded. Bytes of 0x80 and up pass through, so a multi-byte UTF-8
// character is not damaged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// The form of a key or value name that equal names share.
std::string MatchForm(std::string_view name) {
  std::string form(name);
  for (char& c : form) c = Lower(c);
  return form;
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

// The length is given because the set starts with a NUL; as a plain C string it would be empty and
// match nothing.
bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\0\r\n", 3)) != s.npos; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads up to `maxDigits` hex digits (at least one), all of `s`.
bool ParseHexNumber(std::string_view s, std::size_t maxDigits, std::uint32_t& value) {
  // Callers allow at most 8 digits, which fill the 32 bits exactly, so the shift below loses
  // nothing. "2a" gives 2, then 2 * 16 + 10 = 42.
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
    // Exactly two digits are needed, so a comma at the end of the list fails on the empty token
    // after it.
    if (token.size() != 2 || !ParseHexNumber(token, 2, byte)) return false;
    bytes += static_cast<char>(byte);
    if (comma == s.npos) return true;
    s.remove_prefix(comma + 1);
  }
}

// A quoted name or string beginning at s[pos]; "\\" and "\"" are the only
// escapes. Leaves `pos` after the closing quote.
bool ParseQuoted(std::string_view s, std::size_t& pos, std::string& out) {
  // The caller has checked that s[pos] is the opening quote. Text is appended to `out`, which may
  // be partly filled when this returns false.
  ++pos;
  for (;;) {
    const std::size_t special = s.find_first_of(std::string_view("\"\\\0", 3), pos);
    if (special == s.npos) return false;
    out.append(s.substr(pos, special - pos));
    pos = special + 1;
    if (s[special] == '"') return true;
    if (s[special] == '\0') return false;
    if (pos == s.size() || (s[pos] != '\\' && s[pos] != '"')) return false;
    out += s[pos++];
  }
}

// Cuts at LF and drops one CR before it, so "a\r\nb\n" gives "a" and "b", with no empty line after
// the last LF. The views point into `text`, which must outlive them.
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
    // The last byte has neither comma nor backslash after it. With the 8 characters of "V"=hex: as
    // head, 23 bytes bring the line to 77; a 24th with its comma and backslash would make 81, so
    // the line is broken, but as the last byte it makes 79 and stays.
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

// The registry type number as written in "hex(N):", in lower-case hex.
std::string HexTypeText(std::uint32_t type) {
  std::string digits;
  // The body runs before the test so that type 0 gives "0" and not an empty number, which
  // ParseHexNumber refuses.
  do {
    digits.insert(digits.begin(), kHexDigits[type & 0xF]);
    type >>= 4;
  } while (type != 0);
  return digits;
}

// C0 controls, DEL and the C1 controls (U+0080..U+009F, C2 80..C2 9F in UTF-8).
bool HasControlCharacter(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x20 || b == 0x7F) return true;
    // In valid UTF-8 the byte after C2 is 80..BF, so the upper bound alone picks out C1; C2 A0,
    // the no-break space, is not a control.
    if (b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) return true;
  }
  return false;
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

bool RegFile::Parse(const std::string& bytes, std::string* problem) {
  keys_.clear();
  keyIndex_.clear();
  form_ = RegFileForm{};
  std::string body;
  std::string why;
  if (!DecodeRegFile(bytes, form_, body, &why)) {
    // DecodeRegFile may have set the encoding before it failed.
    form_ = RegFileForm{};
    if (problem != nullptr) *problem = why;
    return false;
  }
  ParseBody(body);
  return true;
}

void RegFile::ParseBody(const std::string& body) {
  const std::vector<std::string_view> lines = SplitLines(body);
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t current = kNone;  // index of the key the lines belong to
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      current = kNone;
      if (line.size() < 3 || line.back() != ']') continue;  // its values go nowhere
      // The name is what stands between the outer brackets, blanks included. A deletion such as
      // "[-Name]" keeps its minus as part of the name and so is written back unchanged.
      const std::string name(line.substr(1, line.size() - 2));
      if (name.find('\0') != name.npos) continue;
      current = static_cast<std::size_t>(&FindOrAddKey(name) - keys_.data());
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
          // A line that was not joined is not skipped, so it is still read as a key or value of
          // its own.
          ++i;
        }
      }
    }
    RegValue value;
    // Checked after the joining, so that the continuation lines of a dropped value are passed over
    // with it. A malformed repeat leaves the earlier value in place.
    if (current != kNone && whole && ParseValue(valueText, value)) Put(keys_[current], std::move(name), std::move(value));
  }
}

// Everything right of "name=", continuation lines already joined.
bool RegFile::ParseValue(std::string_view s, RegValue& value) const {
  // `value` must come in new, since bytes are appended to it; on false it may be half filled and
  // must not be stored.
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
  // A string stored as bytes reads as a string when it is whole. Four bytes
  // of type 4 are a dword.
  std::string text;
  if (value.hexType == 1 && HexBytesToString(form_, value.bytes, text)) {
    // Replaced whole, so hexType goes back to 3 and the value equals the same string read from
    // quotes; == compares that field too.
    value = RegValue::String(std::move(text));
  } else if (value.hexType == 4 && value.bytes.size() == 4) {
    std::uint32_t dword = 0;
    // The lowest byte comes first in the data: 2a,00,00,00 gives 42. The cast keeps a byte of 0x80
    // and up from sign-extending over the higher bits.
    for (int i = 3; i >= 0; --i) dword = dword << 8 | static_cast<unsigned char>(value.bytes[i]);
    value = RegValue::Dword(dword);
  }
  return true;
}

std::string RegFile::Serialize() const {
  std::string body(kEol);
  for (const Key& key : keys_) {
    body += "[" + key.name + "]" + std::string(kEol);
    for (const Entry& entry : key.entries) body += EntryText(entry.name, entry.value);
    body += kEol;
  }
  return EncodeRegFile(form_, body);
}

std::string RegFile::EntryText(const std::string& name, const RegValue& value) const {
  std::string head = name.empty() ? "@=" : Quote(name) + "=";
  switch (value.kind) {
    case RegValue::Kind::kString: {
      const bool quoted = form_.header == RegFileForm::Header::kRegedit4
                              ? IsPrintableAscii(value.bytes)
                              : !HasControlCharacter(value.bytes) && CanEncode(form_, value.bytes);
      std::string bytes;
      if (!quoted && StringToHexBytes(form_, value.bytes, bytes)) return HexLines(head + "hex(1):", bytes);
      return head + Quote(value.bytes) + std::string(kEol);  // Set made sure the file can carry it
    }
    case RegValue::Kind::kDword: {
      std::string digits(8, '0');
      // i = 0 is the lowest digit and goes rightmost: 42 puts 'a' in digits[7] and '2' in
      // digits[6].
      for (int i = 0; i < 8; ++i) digits[7 - i] = kHexDigits[(value.dword >> (4 * i)) & 0xF];
      return head + "dword:" + digits + std::string(kEol);
    }
    case RegValue::Kind::kHex:
      return HexLines(head + (value.hexType == 3 ? "hex:" : "hex(" + HexTypeText(value.hexType) + "):"),
                      value.bytes);
    case RegValue::Kind::kDelete:
      return head + "-" + std::string(kEol);
  }
  return {};
}

// Every string can be written as hex(1) bytes under "Version 5.00"; under
// "REGEDIT4" one with a character beyond Windows-1252 must go between quotes,
// which needs a file in UTF-8 or UTF-16 and a string without a line break.
bool RegFile::CanWriteString(const std::string& text) const {
  // A NUL has no place in either spelling: ParseQuoted stops at it, and HexBytesToString takes it
  // for a terminator before the end.
  if (!IsUtf8(text) || text.find('\0') != text.npos) return false;
  std::string bytes;
  if (StringToHexBytes(form_, text, bytes)) return true;
  return CanEncode(form_, text) && text.find('\n') == text.npos;
}

const RegValue* RegFile::Find(const std::string& key, const std::string& name) const {
  const Key* k = FindKey(key);
  if (k == nullptr) return nullptr;
  const auto found = k->entryIndex.find(MatchForm(name));
  // The pointer goes into `entries`, so a later Set or Parse can leave it dangling.
  return found == k->entryIndex.end() ? nullptr : &k->entries[found->second].value;
}

bool RegFile::Set(const std::string& key, const std::string& name, const RegValue& value) {
  // An empty value name passes, as it stands for the default value. A line break cannot be escaped
  // in a name and would split its line.
  if (key.empty() || HasLineBreakOrNul(key) || HasLineBreakOrNul(name)) return false;
  if (!CanEncode(form_, key) || !CanEncode(form_, name)) return false;
  // Other kinds are written in ASCII, which all the encodings carry. The checks come before
  // FindOrAddKey so that a refusal does not leave an empty key behind.
  if (value.kind == RegValue::Kind::kString && !CanWriteString(value.bytes)) return false;
  Put(FindOrAddKey(key), name, value);
  return true;
}

const RegFile::Key* RegFile::FindKey(const std::string& key) const {
  const auto found = keyIndex_.find(MatchForm(key));
  return found == keyIndex_.end() ? nullptr : &keys_[found->second];
}

RegFile::Key& RegFile::FindOrAddKey(const std::string& key) {
  // The size is the position the new key is about to take; for a known name try_emplace ignores it
  // and the first spelling stays.
  const auto [it, added] = keyIndex_.try_emplace(MatchForm(key), keys_.size());
  if (added) keys_.push_back({key, {}, {}});
  return keys_[it->second];
}

void RegFile::Put(Key& key, std::string name, RegValue value) {
  const auto [it, added] = key.entryIndex.try_emplace(MatchForm(name), key.entries.size());
  if (added) {
    key.entries.push_back({std::move(name), std::move(value)});
  } else {
    // Only the value changes: "Count" followed by "COUNT" stays one entry named "Count", at its
    // first place, with the later value.
    key.entries[it->second].value = std::move(value);
  }
}
