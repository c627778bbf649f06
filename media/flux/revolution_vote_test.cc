#include "media/flux/revolution_vote.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <memory>

#include "media/flux/crc16.h"
#include "media/flux/mfm_track_decoder.h"
#include "media/fixed_random.h"

namespace {

constexpr std::uint8_t kMark = 0xFB;

// A data field of `size` bytes of text followed by its CRC.
std::vector<std::uint8_t> Field(std::size_t size = 512) {
  std::vector<std::uint8_t> f(size);
  const std::string text = "Minutes of the annual meeting of the radio club. ";
  for (std::size_t i = 0; i < size; ++i) f[i] = static_cast<std::uint8_t>(text[i % text.size()]);
  const std::array<std::uint8_t, 4> head{0xA1, 0xA1, 0xA1, kMark};
  const std::uint16_t crc = Crc16Ccitt(f, Crc16Ccitt(head));
  f.push_back(static_cast<std::uint8_t>(crc >> 8));
  f.push_back(static_cast<std::uint8_t>(crc));
  return f;
}

std::vector<std::uint8_t> Flipped(std::vector<std::uint8_t> f, std::initializer_list<std::size_t> bits) {
  for (std::size_t b : bits) f.at(b / 8) ^= static_cast<std::uint8_t>(0x80 >> (b % 8));
  return f;
}

// One revolution's copy as a test states it.
struct Copy {
  std::vector<std::uint8_t> bytes;
  std::uint8_t confidence = kCleanByte;  // of every byte
};

VoteResult Vote(const std::vector<Copy>& copies, bool repair = true) {
  std::vector<std::vector<std::uint8_t>> confidences;
  std::vector<FieldCopy> fields;
  for (const Copy& c : copies) confidences.emplace_back(c.bytes.size(), c.confidence);
  for (std::size_t i = 0; i < copies.size(); ++i) fields.push_back({copies[i].bytes, confidences[i], kMark});
  return VoteAcrossRevolutions(fields, repair);
}

enum class Outcome { kVotedClean, kRepaired, kStillDamaged };

struct Scenario {
  const char* what;
  std::vector<Copy> copies;
  Outcome outcome;
  std::vector<std::uint8_t> expected;  // the voted bytes
  bool repair = true;
};

TEST(RevolutionVoteTest, Scenarios) {
  const auto good = Field();
  const auto bad3 = Flipped(good, {100, 2000, 3001});  // wrong on every copy alike
  const std::vector<Scenario> scenarios = {
      {"one copy misread, the others clean", {{Flipped(good, {77})}, {good}, {good}}, Outcome::kVotedClean, good},
      {"every copy misread, each at other bits",
       {{Flipped(good, {5, 900})}, {Flipped(good, {1234})}, {Flipped(good, {4000, 4100})}},
       Outcome::kVotedClean,
       good},
      {"the more confident copy wins a tie", {{Flipped(good, {64}), 3}, {good, 15}}, Outcome::kVotedClean, good},
      {"confidence outweighs numbers",
       {{Flipped(good, {64}), 2}, {Flipped(good, {64}), 2}, {good, kCleanByte}},
       Outcome::kVotedClean,
       good},
      {"one disputed bit voted wrong two to one is repaired",
       {{Flipped(good, {333})}, {Flipped(good, {333})}, {good}},
       Outcome::kRepaired,
       good},
      {"no repair when it is not asked for",
       {{Flipped(good, {333})}, {Flipped(good, {333})}, {good}},
       Outcome::kStillDamaged,
       Flipped(good, {333}),
       false},
      {"bits wrong on every copy stay wrong", {{bad3}, {bad3}, {bad3}}, Outcome::kStillDamaged, bad3},
      {"a lone copy is its own vote", {{Flipped(good, {10})}}, Outcome::kStillDamaged, Flipped(good, {10})},
      {"a copy of another length is left out",
       {{Flipped(good, {8})}, {std::vector<std::uint8_t>(good.begin(), good.end() - 100)}, {good}, {good}},
       Outcome::kVotedClean,
       good},
      {"no repair where every copy decoded poorly",
       {{Flipped(good, {333}), 4}, {Flipped(good, {333}), 4}, {good, 4}},
       Outcome::kStillDamaged,
       Flipped(good, {333})},
      // The CRC passes one misreading in 65,536: bytes every copy read
      // breaking the MFM rule are not believed for it.
      {"a lone copy that broke the MFM rule, its CRC passing", {{good, 4}}, Outcome::kStillDamaged, good},
      {"copies that broke the rule outvoting one that kept it",
       {{good, 10}, {good, 10}, {Flipped(good, {9}), kRuleKeptByte}},
       Outcome::kStillDamaged,
       good},
      {"a copy that kept the rule backing the vote", {{good, 4}, {good, kRuleKeptByte}}, Outcome::kVotedClean, good},
      {"no repair past the disputed-bit limit",
       {{Flipped(good, {333, 10, 20})}, {Flipped(good, {333, 30, 40})}, {good}},
       Outcome::kStillDamaged,
       Flipped(good, {333})},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    const VoteResult r = Vote(s.copies, s.repair);
    EXPECT_EQ(r.crcOk, s.outcome != Outcome::kStillDamaged);
    EXPECT_EQ(r.repaired, s.outcome == Outcome::kRepaired);
    EXPECT_EQ(r.bytes, s.expected);
    EXPECT_EQ(r.mark, kMark);
  }
}

TEST(RevolutionVoteTest, ABitTheCopiesWeighEquallyGoesTheFirstCopysWay) {
  const auto good = Field();
  const auto other = Flipped(good, {64});
  for (const auto& [first, second] : {std::pair{good, other}, std::pair{other, good}}) {
    const VoteResult r = Vote({{first, 9}, {second, 9}}, false);
    EXPECT_EQ(r.bytes, first);
    EXPECT_EQ(r.contestedBits, 1u);
  }
}

// The single-bit error syndromes (register after a field whose only error
// is the bit `d` bits before its end), as the repair looks them up.
std::vector<std::uint16_t> SingleBitSyndromes(std::size_t bits) {
  std::vector<std::uint16_t> s(bits);
  std::uint16_t crc = 0x1021;
  for (std::size_t d = 0; d < bits; ++d) {
    s[d] = crc;
    crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return s;
}

TEST(RevolutionVoteTest, SingleBitErrorsHaveDistinctSyndromesInEveryRepairableField) {
  // The largest repairable field: mark, 2,048 data bytes and the CRC.
  const auto syndromes = SingleBitSyndromes((1 + 2048 + 2) * 8);
  auto seen = std::make_unique<std::bitset<65536>>();
  for (std::uint16_t s : syndromes) {
    ASSERT_NE(s, 0);
    ASSERT_FALSE(seen->test(s)) << "two single-bit errors look alike";
    seen->set(s);
  }
}

TEST(RevolutionVoteTest, NoTwoWrongBitsLookLikeOneAnywhereInASector) {
  // The repair flips a bit only when the syndrome is that of a single-bit
  // error. CRC-16/CCITT's (x + 1) factor makes every two-bit error's
  // syndrome differ from all of those: checked here for every pair of bits
  // of a 512-byte field, so two residual errors are never "repaired" into
  // three.
  const std::size_t bits = (1 + 512 + 2) * 8;
  const auto syndromes = SingleBitSyndromes(bits);
  auto single = std::make_unique<std::bitset<65536>>();
  for (std::uint16_t s : syndromes) single->set(s);
  std::size_t lookalikes = 0;
  for (std::size_t a = 0; a < bits; ++a) {
    for (std::size_t b = a + 1; b < bits; ++b) lookalikes += single->test(syndromes[a] ^ syndromes[b]);
  }
  EXPECT_EQ(lookalikes, 0u);
}

TEST(RevolutionVoteTest, RepairsEveryDisputedBitAndNoUndisputedOne) {
  const auto good = Field(128);
  const std::size_t bits = good.size() * 8;
  for (std::size_t b = 0; b < bits; ++b) {
    // Voted wrong two to one: disputed, and repaired.
    const auto wrong = Flipped(good, {b});
    const VoteResult disputed = Vote({{wrong}, {wrong}, {good}});
    ASSERT_TRUE(disputed.repaired) << b;
    ASSERT_EQ(disputed.bytes, good) << b;
    // Wrong on every copy: nothing says which bit, so no repair.
    const VoteResult agreed = Vote({{wrong}, {wrong}, {wrong}});
    ASSERT_FALSE(agreed.crcOk) << b;
    ASSERT_EQ(agreed.bytes, wrong) << b;
  }
}

TEST(RevolutionVoteTest, NoRepairOfAWeakBitBesideBitsWrongEverywhere) {
  // Realistic trouble: one or two bits wrong on every copy (a scratch) and a
  // weak bit that the vote got wrong. The field cannot be made right; the
  // vote must say so, never pass a wrong field as clean.
  FixedRandom random(11);
  const auto good = Field();
  const std::size_t bits = good.size() * 8;
  int falseRepairs = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    auto everywhere = good;
    const int scratched = 1 + static_cast<int>(random.Below(2));
    for (int k = 0; k < scratched; ++k) everywhere = Flipped(everywhere, {random.Below(bits)});
    const std::size_t weak = random.Below(bits);
    const auto misread = Flipped(everywhere, {weak});
    const VoteResult r = Vote({{misread}, {misread}, {everywhere}});
    if (r.crcOk && r.bytes != good) ++falseRepairs;
  }
  EXPECT_EQ(falseRepairs, 0);
}

TEST(RevolutionVoteTest, FieldsTooLongForTheCrcToPlaceABitAreNeverRepaired) {
  const auto good = Field(4096);
  const auto wrong = Flipped(good, {1000});
  const VoteResult r = Vote({{wrong}, {wrong}, {good}});
  EXPECT_FALSE(r.crcOk);
  EXPECT_FALSE(r.repaired);
  EXPECT_EQ(r.bytes, wrong);
}

}  // namespace
