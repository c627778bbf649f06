/*
 * Drives ReadSectors against a simulated drive A: and checks both the call it sends to the VWIN32
 * device and the bytes it brings back. The fixture tests work on a stamped disk reached through
 * `disk_`, where a sector's content shows which sector it is and the attempts made on it can be
 * counted. The image tests configure drive A: from a file instead and put the default
 * configuration back at the end. A test opens the device, reads, and closes it, while hooks
 * installed beforehand watch the call or decide its outcome.
 */
#include "floppy/sector_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "media/drive_a.h"
#include "testing/fake_sector_source.h"
#include "platform/linear_address.h"
#include "testing/stamped_drive_a.h"
#include "testing/stamped_image.h"
#include "platform/vwin32.h"

namespace {

// Each byte is widened to DWORD before its shift, so a top byte of 0x80 or more does not shift
// into the sign bit of an int. The bytes 0D 44 00 00 give 0x440D.
DWORD Le32(const BYTE* p) { return DWORD{p[0]} | DWORD{p[1]} << 8 | DWORD{p[2]} << 16 | DWORD{p[3]} << 24; }

using SectorReaderTest = StampedDriveATest;

// Reads the last sector of the disk while a hook copies the request, then checks the parameter
// block, the registers and the data in turn.
TEST_F(SectorReaderTest, SendsTheDosReadTrackCallForDriveA) {
  struct Seen {
    Vwin32CallForTesting call;
    void* buffer = nullptr;
    void* block = nullptr;
  };
  std::optional<Seen> seen;
  // The addresses are resolved inside the hook because the mappings last only as long as the call;
  // the end of the test checks that they are gone. The block spans 15 bytes: 9 of leading fields,
  // a 4-byte buffer address and a 2-byte selector.
  SetVwin32HookForTesting([&](const Vwin32CallForTesting& call) {
    Seen s{call, nullptr, nullptr};
    s.block = ResolveLinearAddress(Le32(call.registers.data() + 4), 15);
    s.buffer = ResolveLinearAddress(Le32(call.block.data() + 9), 512);
    seen = s;
    return Vwin32HookAnswer::kCarryOut;
  });
  HANDLE device = OpenVwin32();
  std::array<BYTE, 512> buffer{};
  ASSERT_TRUE(ReadSectors(device, buffer.data(), /*cylinder=*/79, /*head=*/1, /*firstSector=*/17, /*count=*/1));
  CloseHandle(device);

  ASSERT_TRUE(seen.has_value());
  ASSERT_TRUE(seen->call.hasBlock);
  // One zero byte, then little-endian words: head 1, cylinder 0x4F = 79, first sector 0x11 = 17,
  // count 1.
  const std::array<BYTE, 9> blockStart = {0x00, 0x01, 0x00, 0x4F, 0x00, 0x11, 0x00, 0x01, 0x00};
  EXPECT_TRUE(std::equal(blockStart.begin(), blockStart.end(), seen->call.block.begin()));
  EXPECT_EQ(seen->buffer, buffer.data()) << "BufferAddress must map to the caller's buffer";
  EXPECT_EQ(seen->call.block[13] | seen->call.block[14] << 8, CurrentStackSelector());

  const BYTE* regs = seen->call.registers.data();
  const DWORD blockAddress = Le32(regs + 4);
  EXPECT_NE(blockAddress, 0u);
  EXPECT_NE(seen->block, nullptr) << "EDX must map to the parameter block";
  // The second field, EDX, varies from run to run, so it is compared with itself here; the checks
  // above cover it by requiring a nonzero address that resolves.
  const std::array<DWORD, 7> expected = {1, blockAddress, 0x0861, 0x440D, 0, 0, 0};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Le32(regs + 4 * i), expected[i]) << "field " << i;

  // The last sector of the disk arrived, and nothing stays mapped.
  EXPECT_TRUE(IsStampedSector(buffer.data(), DriveASectorNumber(79, 1, 17)));
  EXPECT_EQ(ResolveLinearAddress(blockAddress, 1), nullptr);
  EXPECT_EQ(ResolveLinearAddress(Le32(seen->call.block.data() + 9), 1), nullptr);
}

// Success takes both a nonzero return from the call and a clear carry flag; the last two cases
// break one condition each. The sector asked for lies within the disk, so the hook's answer alone
// decides the result.
TEST_F(SectorReaderTest, ResultFollowsTheCallAndTheCarryFlag) {
  const struct {
    const char* name;
    Vwin32HookAnswer answer;
    bool expected;
  } cases[] = {
      {"call carried out, carry clear", Vwin32HookAnswer::kCarryOut, true},
      {"call returns 0 with carry clear", Vwin32HookAnswer::kFailCall, false},
      {"call returns nonzero with carry set", Vwin32HookAnswer::kSetCarry, false},
  };
  HANDLE device = OpenVwin32();
  for (const auto& c : cases) {
    SetVwin32HookForTesting([&](const Vwin32CallForTesting&) { return c.answer; });
    std::array<BYTE, 512> buffer{};
    EXPECT_EQ(ReadSectors(device, buffer.data(), 3, 0, 4, 1), c.expected) << c.name;
  }
  CloseHandle(device);
}

TEST_F(SectorReaderTest, InvalidHandlesFail) {
  HANDLE closed = OpenVwin32();
  ASSERT_TRUE(CloseHandle(closed));
  int notAHandle = 0;
  // No handle is opened after `closed` is released, since Windows may give the same value out
  // again and make it valid.
  const HANDLE handles[] = {nullptr, INVALID_HANDLE_VALUE, &notAHandle, closed};
  std::array<BYTE, 512> buffer{};
  for (HANDLE h : handles) EXPECT_FALSE(ReadSectors(h, buffer.data(), 0, 0, 0, 1)) << h;
  // The request itself is a good one, so zero attempts shows that the handle stopped it before it
  // reached the disk.
  EXPECT_EQ(disk_->TotalAttempts(), 0);
}

// Indexes start at 0 and a read must end within its track: first 17 with count 1 ends at 18 and
// passes, while count 2 would need a nineteenth sector and fails.
TEST_F(SectorReaderTest, ReadsWithinOneTrackOnly) {
  const struct {
    WORD cylinder, head, first, count;
    bool expected;
  } cases[] = {
      {0, 0, 0, 1, true},    {79, 1, 17, 1, true}, {5, 1, 0, 18, true},  {80, 0, 0, 1, false},
      {0, 2, 0, 1, false},   {0, 0, 18, 1, false}, {0, 0, 17, 2, false}, {0, 0, 0, 0, false},
      {0, 0, 0, 19, false},
  };
  HANDLE device = OpenVwin32();
  for (const auto& c : cases) {
    // At least one sector is allocated even for count 0, because an empty vector may return a null
    // data() and the case would then fail for its buffer, not its count.
    std::vector<BYTE> buffer(std::max<std::size_t>(c.count, 1) * 512);
    const bool ok = ReadSectors(device, buffer.data(), c.cylinder, c.head, c.first, c.count);
    EXPECT_EQ(ok, c.expected) << "c" << c.cylinder << " h" << c.head << " s" << c.first << " n" << c.count;
    for (WORD i = 0; ok && i < c.count; ++i) {
      EXPECT_TRUE(IsStampedSector(buffer.data() + i * 512, DriveASectorNumber(c.cylinder, c.head, c.first + i)));
    }
  }
  EXPECT_FALSE(ReadSectors(device, nullptr, 0, 0, 0, 1)) << "a null buffer fails instead of crashing";
  CloseHandle(device);
}

// The first two attempts fail and the third succeeds. Three calls leaving exactly three attempts
// shows that ReadSectors does not retry by itself; repeating is up to its caller.
TEST_F(SectorReaderTest, UnreadableSectorFailsUntilItReads) {
  const std::uint32_t sector = DriveASectorNumber(40, 1, 9);
  disk_->FailTimes(sector, 2);
  HANDLE device = OpenVwin32();
  std::array<BYTE, 512> buffer{};
  EXPECT_FALSE(ReadSectors(device, buffer.data(), 40, 1, 9, 1));
  EXPECT_FALSE(ReadSectors(device, buffer.data(), 40, 1, 9, 1));
  EXPECT_TRUE(ReadSectors(device, buffer.data(), 40, 1, 9, 1));
  EXPECT_TRUE(IsStampedSector(buffer.data(), sector));
  EXPECT_EQ(disk_->Attempts(sector), 3);
  CloseHandle(device);
}

// Through a real image file: every sector of the disk, in head, cylinder,
// sector order, lands in the buffer with its own bytes.
TEST(SectorReaderImageTest, ReadsEverySectorOfAnImageFile) {
  ScopedTempDir dir;
  const std::string image = dir / "disk.img";
  WriteWholeFile(image, StampedImage(ByteCount(kHighDensity1440)));
  ConfigureDriveA(DriveAImage(image));

  HANDLE device = OpenVwin32();
  std::array<BYTE, 512> buffer{};
  // Failures are counted over the 2 * 80 * 18 = 2880 reads, so a broken reader gives one failed
  // check instead of thousands.
  int wrong = 0;
  for (WORD head = 0; head < 2; ++head) {
    for (WORD cylinder = 0; cylinder < 80; ++cylinder) {
      for (WORD sector = 0; sector < 18; ++sector) {
        // Overwrites the previous sector's bytes, so a read that reports success without filling
        // the buffer is counted as wrong.
        buffer.fill(0xEE);
        if (!ReadSectors(device, buffer.data(), cylinder, head, sector, 1) ||
            !IsStampedSector(buffer.data(), DriveASectorNumber(cylinder, head, sector))) {
          ++wrong;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(CloseHandle(device));
  // The configuration is not tied to any object in this test, so it is put back by hand for the
  // tests that follow.
  ConfigureDriveA(DriveAConfig{});
}

// A missing image shows up at the read, not at the open: the device still opens and closes
// normally, and both the first and the last sector fail.
TEST(SectorReaderImageTest, WithoutADiskTheHandleIsUsableButEveryReadFails) {
  ScopedTempDir dir;
  ConfigureDriveA(DriveAImage(dir / "missing.img"));
  HANDLE device = OpenVwin32();
  EXPECT_NE(device, INVALID_HANDLE_VALUE);
  std::array<BYTE, 512> buffer{};
  EXPECT_FALSE(ReadSectors(device, buffer.data(), 0, 0, 0, 1));
  EXPECT_FALSE(ReadSectors(device, buffer.data(), 79, 1, 17, 1));
  EXPECT_TRUE(CloseHandle(device));
  ConfigureDriveA(DriveAConfig{});
}

}  // namespace
