/*
 * Checks address mapping through LinearMapping and ResolveLinearAddress: range limits, separation
 * of live mappings, refusals, wrapping and use from several threads. The tests share one
 * process-wide table whose search resumes where the last mapping ended. They therefore compare
 * addresses with each other or with 0, never with a fixed value.
 */
#include "platform/linear_address.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Half-open ranges, so touching ones do not overlap. The 64-bit sizes keep an end at 2^32 from
// wrapping to 0.
bool Overlap(DWORD a, std::uint64_t aSize, DWORD b, std::uint64_t bSize) {
  return a < b + bSize && b < a + aSize;
}

TEST(LinearAddressTest, ResolvesOnlyRangesInsideALiveMapping) {
  std::array<std::byte, 512> memory{};
  DWORD address = 0;
  {
    LinearMapping map(memory.data(), memory.size());
    address = map.Address();
    ASSERT_NE(address, 0u);
    // The empty range at offset 512 resolves because it ends exactly at the mapping's end. Offset
    // 600 is inside the reserved 4096-byte page but past the 512 mapped bytes, so it must fail.
    const struct {
      DWORD offset;
      std::size_t size;
      bool resolves;
    } cases[] = {
        {0, 512, true},   {0, 1, true},    {511, 1, true},  {100, 412, true}, {512, 0, true},
        {0, 513, false},  {511, 2, false}, {512, 1, false}, {600, 1, false},
    };
    for (const auto& c : cases) {
      void* got = ResolveLinearAddress(address + c.offset, c.size);
      if (c.resolves) {
        EXPECT_EQ(got, memory.data() + c.offset) << c.offset << "+" << c.size;
      } else {
        EXPECT_EQ(got, nullptr) << c.offset << "+" << c.size;
      }
    }
    EXPECT_EQ(ResolveLinearAddress(address - 1, 1), nullptr);
    EXPECT_EQ(ResolveLinearAddress(0, 0), nullptr);
  }
  EXPECT_EQ(ResolveLinearAddress(address, 1), nullptr) << "gone with the mapping";
}

TEST(LinearAddressTest, LiveMappingsNeverShareAddresses) {
  std::vector<std::vector<std::byte>> memory;
  const std::size_t sizes[] = {0, 1, 15, 512, 4096, 4097, 9216, 1 << 20};
  // The extra byte gives size 0 a non-null pointer to compare with.
  for (std::size_t size : sizes) memory.emplace_back(size + 1);
  std::vector<std::unique_ptr<LinearMapping>> maps;
  for (std::size_t i = 0; i < memory.size(); ++i) {
    maps.push_back(std::make_unique<LinearMapping>(memory[i].data(), sizes[i]));
  }
  for (std::size_t i = 0; i < maps.size(); ++i) {
    ASSERT_NE(maps[i]->Address(), 0u);
    EXPECT_EQ(ResolveLinearAddress(maps[i]->Address(), sizes[i]), memory[i].data());
    for (std::size_t j = i + 1; j < maps.size(); ++j) {
      // An empty mapping still reserves addresses, so it counts as one byte here.
      EXPECT_FALSE(Overlap(maps[i]->Address(), std::max<std::size_t>(sizes[i], 1), maps[j]->Address(),
                           std::max<std::size_t>(sizes[j], 1)))
          << sizes[i] << " and " << sizes[j];
    }
  }
}

TEST(LinearAddressTest, NothingToMapGivesAddressZero) {
  LinearMapping nullMemory(nullptr, 512);
  EXPECT_EQ(nullMemory.Address(), 0u);
  std::byte b{};
  if constexpr (sizeof(std::size_t) > 4) {
    LinearMapping tooLarge(&b, std::size_t{1} << 32);
    EXPECT_EQ(tooLarge.Address(), 0u);
  }
}

// The address space wraps round: once the top is taken, a new mapping goes
// into room freed lower down, never onto a live one.
TEST(LinearAddressTest, WrapsRoundWithoutCollidingWithLiveMappings) {
  // One byte can back gigabytes here because the mapped memory is never touched, only its
  // addresses are compared.
  std::byte b{};
  const std::size_t gb = std::size_t{1} << 30;
  auto low = std::make_unique<LinearMapping>(&b, 2 * gb);
  LinearMapping high(&b, gb);
  ASSERT_NE(low->Address(), 0u);
  ASSERT_NE(high.Address(), 0u);
  // Of the 4095 MB above the first megabyte, 3072 are taken, so 1536 cannot fit in the 1023 left.
  LinearMapping noRoom(&b, gb + gb / 2);
  EXPECT_EQ(noRoom.Address(), 0u);
  low.reset();
  // Too large for the space above high, so the search must wrap into what low gave back.
  LinearMapping wrapped(&b, gb + gb / 2);
  ASSERT_NE(wrapped.Address(), 0u);
  EXPECT_FALSE(Overlap(wrapped.Address(), gb + gb / 2, high.Address(), gb));
}

TEST(LinearAddressTest, ThreadsMapAndResolveTheirOwnMemory) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&wrong] {
      std::array<std::byte, 512> buffer{};
      for (int i = 0; i < 2000; ++i) {
        LinearMapping map(buffer.data(), buffer.size());
        // 7 + 505 = 512, so the range ends exactly at the buffer's end.
        if (map.Address() == 0 || ResolveLinearAddress(map.Address() + 7, 505) != buffer.data() + 7) ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
