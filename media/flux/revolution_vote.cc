#include "media/flux/revolution_vote.h"

#include <algorithm>
#include <array>
#include <map>

#include "media/flux/crc16.h"
#include "media/flux/mfm_track_decoder.h"

namespace {

constexpr std::uint8_t kSyncByte = 0xA1;
constexpr std::uint16_t kPolynomial = 0x1021;
// CRC-16/CCITT's generator is (x + 1) times a primitive polynomial of
// degree 15, so x has order 2^15 - 1 modulo it: the syndromes of single-bit
// errors are all different only within fields shorter than this.
constexpr std::size_t kLongestRepairableBits = 32767;
// A byte no copy decoded better than this lies where every revolution was
// damaged, and may hide more errors than one bit.
constexpr std::uint8_t kPoorByte = kCleanByte / 2;

std::uint8_t ConfidenceOf(const FieldCopy& copy, std::size_t i) {
  return i < copy.confidence.size() ? copy.confidence[i] : kCleanByte;
}

std::uint16_t FieldCrc(std::uint8_t mark, std::span<const std::uint8_t> bytes) {
  const std::array<std::uint8_t, 4> head{kSyncByte, kSyncByte, kSyncByte, mark};
  return Crc16Ccitt(bytes, Crc16Ccitt(head));
}

// The length shared by most copies.
std::size_t CommonLength(std::span<const FieldCopy> copies) {
  std::map<std::size_t, int> counts;
  for (const FieldCopy& c : copies) ++counts[c.bytes.size()];
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

std::uint8_t VoteMark(std::span<const FieldCopy> copies, std::size_t length) {
  std::map<std::uint8_t, int> weights;
  for (const FieldCopy& c : copies) {
    if (c.bytes.size() == length) ++weights[c.mark];
  }
  return std::max_element(weights.begin(), weights.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

// True when some copy of `length` bytes read byte `i` as `value` without
// breaking the MFM rule.
bool ReadWithinTheRule(std::span<const FieldCopy> copies, std::size_t length, std::size_t i, std::uint8_t value) {
  return std::any_of(copies.begin(), copies.end(), [&](const FieldCopy& c) {
    return c.bytes.size() == length && c.bytes[i] == value && ConfidenceOf(c, i) >= kRuleKeptByte;
  });
}

// The bit of the field (counting the mark byte as byte 0, most significant
// bit first) whose single error gives `syndrome`, or -1 when none does.
long SingleBitError(std::uint16_t syndrome, std::size_t fieldBits) {
  // A lone 1 followed by d zero bits leaves this in the register (preset 0).
  std::uint16_t crc = kPolynomial;
  for (std::size_t d = 0; d < fieldBits; ++d) {
    if (crc == syndrome) return static_cast<long>(fieldBits - 1 - d);
    crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ kPolynomial : crc << 1);
  }
  return -1;
}

}  // namespace


VoteResult VoteAcrossRevolutions(std::span<const FieldCopy> copies, bool repair) {
  VoteResult result;
  if (copies.empty()) return result;
  const std::size_t length = CommonLength(copies);
  result.mark = VoteMark(copies, length);
  result.bytes.assign(length, 0);
  std::vector<bool> contested(length * 8, false);
  bool poorEverywhere = false;
  bool ruleKept = true;  // each voted byte as some copy read it with no MFM rule broken
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t best = 0;
    for (const FieldCopy& c : copies) {
      if (c.bytes.size() == length) best = std::max(best, ConfidenceOf(c, i));
    }
    poorEverywhere = poorEverywhere || best <= kPoorByte;
    unsigned value = 0;
    for (int bit = 7; bit >= 0; --bit) {
      int ones = 0, zeros = 0;
      bool first = true, firstValue = false, split = false;
      for (const FieldCopy& c : copies) {
        if (c.bytes.size() != length) continue;
        const bool one = ((c.bytes[i] >> bit) & 1) != 0;
        const int weight = ConfidenceOf(c, i);
        (one ? ones : zeros) += weight;
        if (first) {
          firstValue = one;
          first = false;
        } else if (one != firstValue) {
          split = true;
        }
      }
      const bool one = ones > zeros || (ones == zeros && firstValue);
      value = (value << 1) | (one ? 1u : 0u);
      if (split) {
        contested[i * 8 + static_cast<std::size_t>(7 - bit)] = true;
        ++result.contestedBits;
      }
    }
    result.bytes[i] = static_cast<std::uint8_t>(value);
    ruleKept = ruleKept && ReadWithinTheRule(copies, length, i, result.bytes[i]);
  }
  const std::uint16_t syndrome = FieldCrc(result.mark, result.bytes);
  result.crcOk = syndrome == 0 && ruleKept;
  if (syndrome == 0) return result;
  const std::size_t fieldBits = (length + 1) * 8;  // the mark byte and the field
  if (result.crcOk || !repair || result.contestedBits == 0 || result.contestedBits > kMaxContestedBitsForRepair ||
      poorEverywhere || fieldBits >= kLongestRepairableBits) {
    return result;
  }
  const long bit = SingleBitError(syndrome, fieldBits);
  if (bit < 8) return result;  // none, or in the mark byte, which is not voted bit by bit
  const auto fieldBit = static_cast<std::size_t>(bit) - 8;
  if (!contested[fieldBit]) return result;  // every copy agrees there: not a bit the disk left in doubt
  result.bytes[fieldBit / 8] ^= static_cast<std::uint8_t>(0x80 >> (fieldBit % 8));
  result.crcOk = FieldCrc(result.mark, result.bytes) == 0 && ruleKept &&
                 ReadWithinTheRule(copies, length, fieldBit / 8, result.bytes[fieldBit / 8]);
  result.repaired = result.crcOk;
  if (!result.crcOk) result.bytes[fieldBit / 8] ^= static_cast<std::uint8_t>(0x80 >> (fieldBit % 8));
  return result;
}
