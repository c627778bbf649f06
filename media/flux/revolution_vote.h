// The vote across revolutions: when no revolution reads a sector's data
// field cleanly, its copies are combined bit by bit, each weighed by how
// cleanly it decoded, and the result is checked with the field's CRC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// One revolution's copy of a data field: its bytes followed by the two CRC
// bytes, the confidence of each (see DecodedSector; none given: all clean),
// and its mark.
struct FieldCopy {
  std::span<const std::uint8_t> bytes;
  std::span<const std::uint8_t> confidence;
  std::uint8_t mark = 0;
};

struct VoteResult {
  std::vector<std::uint8_t> bytes;  // the voted field, CRC bytes last
  std::uint8_t mark = 0;
  bool crcOk = false;         // the voted field (after any repair) passes its CRC
  bool repaired = false;      // one bit was changed to make it pass
  std::size_t contestedBits = 0;  // bits on which the copies disagreed
};

// The most bits the copies may disagree on for a one-bit repair to be
// tried; see VoteAcrossRevolutions.
inline constexpr std::size_t kMaxContestedBitsForRepair = 4;

// Votes across `copies` (at least one; those of another length than the
// most common one are left out). Each bit of each byte goes the way of the
// larger total confidence, a tie to the first copy. When the voted field
// fails its CRC, `repair` is set, the copies disagreed on at most
// kMaxContestedBitsForRepair bits, no byte decoded poorly on every copy,
// and the CRC's syndrome points at one of the disputed bits, that bit is
// flipped. The CRC settles which bit without ambiguity for fields shorter
// than 32,767 bits (data fields up to 2,048 bytes); longer fields are never
// repaired. A one-bit repair is never wrong when the voted field held one
// or two wrong bits; with three or more wrong bits, all but the disputed
// one wrong on every copy, it can be, about once in 32,768 such fields per
// disputed bit. A result is crcOk only when its bytes pass the CRC and
// each of them is one that some copy read without breaking the MFM rule
// (confidence kRuleKeptByte or more): the CRC alone passes one misreading
// in 65,536.
VoteResult VoteAcrossRevolutions(std::span<const FieldCopy> copies, bool repair);
