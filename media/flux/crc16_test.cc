#include "media/flux/crc16.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace {

std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Crc16Test, MatchesTheStandardCheckValue) {
  // CRC-16/IBM-3740 (CCITT, preset FFFF): the catalogue's check of "123456789".
  EXPECT_EQ(Crc16Ccitt(Bytes("123456789")), 0x29B1);
}

TEST(Crc16Test, AnIdFieldFollowedByItsCrcGivesZero) {
  // A1 A1 A1 FE, cylinder 0, head 0, record 1, size 2 (512 bytes).
  std::array<std::uint8_t, 10> id{0xA1, 0xA1, 0xA1, 0xFE, 0, 0, 1, 2, 0, 0};
  const std::uint16_t crc = Crc16Ccitt(std::span(id).first(8));
  EXPECT_EQ(crc, 0xCA6F);  // the value every PC controller writes there
  id[8] = static_cast<std::uint8_t>(crc >> 8);
  id[9] = static_cast<std::uint8_t>(crc);
  EXPECT_EQ(Crc16Ccitt(id), 0);
}

TEST(Crc16Test, ContinuesFromAGivenRegister) {
  EXPECT_EQ(Crc16Ccitt(Bytes("6789"), Crc16Ccitt(Bytes("12345"))), Crc16Ccitt(Bytes("123456789")));
}

}  // namespace
