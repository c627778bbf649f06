/*
 * Reads, queries and writes ddrescue mapfiles. Load fetches the text of a file and hands it to
 * Parse, which goes line by line and stores blocks in ascending order without overlap. FromSectors
 * builds the same kind of list from one status per sector. IsRescued relies on that order for its
 * binary search, and Serialize prints the list back as text.
 */
#include "media/ddrescue_mapfile.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "platform/system/file.h"

namespace {

// Positions and sizes stay within 63 bits, so the sum of two of them cannot wrap in 64 bits.
constexpr std::uint64_t kMaxValue = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
constexpr std::size_t kMaxMapfileBytes = 64u << 20;

// Counting '\r' as space is what makes CR LF lines work; '\n' is absent because Parse has already
// split on it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The whitespace-separated fields of `line` up to a '#' that starts a field.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    // A '#' inside a field does not end the line: "+#x" is one field, while "+ #x" is the field
    // "+" and a comment.
    if (i == line.size() || line[i] == '#') break;
    const std::size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  // A hex letter under base 10 has a value of 10 or more and is refused here like any other
  // character.
  return v < base ? v : -1;
}

// "0x1F" or "31"; nullopt for anything else or a value past 2^63 - 1.
std::optional<std::uint64_t> ParseNumber(std::string_view text) {
  int base = 10;
  // A bare "0x" is too short for this test, so it is read as decimal and refused at the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    // Tests for overflow before multiplying. In decimal, 922337203685477580 may still take a 7,
    // giving 2^63 - 1, but not an 8.
    if (value > (kMaxValue - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) {
      return std::nullopt;
    }
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  return value;
}

bool IsStatus(std::string_view field, std::string_view allowed) {
  return field.size() == 1 && allowed.find(field[0]) != std::string_view::npos;
}

}  // namespace

// The first line with fields must be the status line; it is checked but its values are not kept.
// Each later one is a block. Parsing stops at the first fault, and the number reported counts
// blank and comment lines too.
std::optional<DdrescueMapfile> DdrescueMapfile::Parse(std::string_view text, std::string* error) {
  DdrescueMapfile map;
  bool sawStatusLine = false;
  std::uint64_t end = 0;  // end of the previous block
  std::size_t lineNumber = 0;
  auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = "line " + std::to_string(lineNumber) + ": " + what;
    return std::nullopt;
  };
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    // A last line without a newline uses up the rest of the text, which ends the loop.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.empty()) continue;

    if (!sawStatusLine) {
      if (fields.size() < 2 || fields.size() > 3) {
        return fail("expected the status line \"current_pos current_status [current_pass]\"");
      }
      if (!ParseNumber(fields[0])) return fail("bad current position '" + std::string(fields[0]) + "'");
      if (!IsStatus(fields[1], "?*/-FG+")) return fail("bad current status '" + std::string(fields[1]) + "'");
      if (fields.size() == 3 && !ParseNumber(fields[2])) {
        return fail("bad current pass '" + std::string(fields[2]) + "'");
      }
      sawStatusLine = true;
      continue;
    }

    if (fields.size() != 3) return fail("expected a block \"pos size status\"");
    const std::optional<std::uint64_t> pos = ParseNumber(fields[0]);
    if (!pos) return fail("bad position '" + std::string(fields[0]) + "'");
    const std::optional<std::uint64_t> size = ParseNumber(fields[1]);
    if (!size) return fail("bad size '" + std::string(fields[1]) + "'");
    if (!IsStatus(fields[2], "?*/-+")) return fail("bad block status '" + std::string(fields[2]) + "'");
    // Compared by subtraction so that the check itself cannot overflow.
    if (*size > kMaxValue - *pos) return fail("block runs past the largest position");
    // A block may start exactly at the end of the last one or leave a gap after it.
    if (*pos < end) return fail("block overlaps or precedes the one before it");
    end = *pos + *size;
    // An empty block is checked for order and moves `end`, but is not stored, so each stored block
    // covers at least one byte.
    if (*size != 0) map.blocks_.push_back(Block{*pos, *size, fields[2][0]});
  }
  if (!sawStatusLine) {
    if (error != nullptr) *error = "no status line";
    return std::nullopt;
  }
  return map;
}

std::optional<DdrescueMapfile> DdrescueMapfile::Load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = what;
    return std::nullopt;
  };
  ReadOnlyFile file;
  FileInfo info;
  std::string reason;
  if (!file.Open(path, &reason) || !file.Describe(info, &reason)) {
    return fail("mapfile " + CannotOpenMessage(path, reason));
  }
  // Directories, devices and pipes are turned away before any read.
  if (info.kind == FileKind::kDirectory) return fail("mapfile '" + path + "' is a directory");
  if (info.kind != FileKind::kRegular) return fail("mapfile '" + path + "' is not a regular file");
  std::string text;
  char chunk[65536];
  for (;;) {
    // The text gathered so far is also the next file offset, so short reads simply continue where
    // they stopped.
    const std::int64_t got = file.ReadAt(chunk, sizeof chunk, text.size(), &reason);
    if (got < 0) return fail("cannot read mapfile '" + path + "': " + reason);
    if (got == 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
    // Checked after each chunk, so memory use passes the limit by at most one chunk; a file of
    // exactly 64 MiB is accepted.
    if (text.size() > kMaxMapfileBytes) return fail("mapfile '" + path + "' is too large");
  }
  std::string why;
  std::optional<DdrescueMapfile> map = Parse(text, &why);
  if (!map) return fail("mapfile '" + path + "': " + why);
  return map;
}

bool DdrescueMapfile::IsRescued(std::uint64_t offset, std::uint64_t length) const {
  if (length == 0) return true;
  const std::uint64_t stop = offset + length;
  // Skips the blocks that end at or before `offset`. The binary search works because the blocks
  // are in order and do not overlap.
  auto it = std::partition_point(blocks_.begin(), blocks_.end(),
                                 [&](const Block& b) { return b.pos + b.size <= offset; });
  std::uint64_t covered = offset;
  for (; it != blocks_.end(); ++it) {
    // Walks on while '+' blocks join up. With blocks 0x800-0xA00 and 0xA00-0xE00, the range
    // 0x900-0xD00 is covered to 0xA00, then to 0xE00, and succeeds. A block starting past
    // `covered` means a gap.
    if (it->pos > covered || it->status != '+') return false;
    covered = it->pos + it->size;
    if (covered >= stop) return true;
  }
  return false;
}

DdrescueMapfile DdrescueMapfile::FromSectors(std::string_view statuses, std::uint32_t bytesPerSector) {
  DdrescueMapfile map;
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    const std::uint64_t pos = std::uint64_t{i} * bytesPerSector;
    // "++-" with 512-byte sectors gives {0, 1024, '+'} and {1024, 512, '-'}.
    if (!map.blocks_.empty() && map.blocks_.back().status == statuses[i]) {
      map.blocks_.back().size += bytesPerSector;
    } else {
      map.blocks_.push_back(Block{pos, bytesPerSector, statuses[i]});
    }
  }
  return map;
}

std::string DdrescueMapfile::Serialize(const std::vector<std::string>& comments) const {
  std::string text;
  for (const std::string& comment : comments) text += "# " + comment + "\n";
  char line[96];
  text += "# current_pos  current_status  current_pass\n";
  // The status line is fixed: position 0, finished, pass 1. Eight digits is a minimum width, so
  // larger values print in full and still fit the buffer.
  std::snprintf(line, sizeof line, "0x%08" PRIX64 "     +               1\n", std::uint64_t{0});
  text += line;
  text += "#      pos        size  status\n";
  for (const Block& b : blocks_) {
    std::snprintf(line, sizeof line, "0x%08" PRIX64 "  0x%08" PRIX64 "  %c\n", b.pos, b.size, b.status);
    text += line;
  }
  return text;
}
