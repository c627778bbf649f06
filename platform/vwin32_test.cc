/*
 * Exercises the device through its public calls, from opening a handle to closing it, against a
 * disk the fixture supplies as disk_. A Request holds one call's registers, parameter block and
 * data buffer; Send maps the memory, makes the call and leaves the returned registers in the same
 * object for the test to inspect. What was read is checked against the sector number that belongs
 * to the cylinder, head and sector asked for. Faults and pauses are set on disk_ by that same
 * number.
 */
#include "platform/vwin32.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "media/drive_a.h"
#include "testing/fake_sector_source.h"
#include "platform/linear_address.h"
#include "testing/stamped_drive_a.h"
#include "testing/stamped_image.h"

namespace {

// A read-track request built byte by byte, so these tests do not lean on the
// reader's structs.
struct Request {
  std::array<BYTE, 15> block{};
  std::vector<BYTE> buffer;
  std::array<BYTE, 28> regs{};
  // How much of `buffer` Send maps. A test lowers it to present a buffer too short for the
  // request.
  std::size_t bufferMapBytes;

  // A count of 0 still gets a buffer of one sector, so there is memory to map. Members are
  // initialised in the order they are declared, so `bufferMapBytes` must stay below `buffer`,
  // whose size it takes.
  Request(unsigned cylinder, unsigned head, unsigned first, unsigned count)
      : buffer(std::max(count, 1u) * 512, 0xEE), bufferMapBytes(buffer.size()) {
    Put16(&block[1], head);
    Put16(&block[3], cylinder);
    Put16(&block[5], first);
    Put16(&block[7], count);
    Put32(&regs[0], 1);          // EBX: drive A:
    Put32(&regs[8], 0x0861);     // ECX
    Put32(&regs[12], 0x440D);    // EAX
  }
  static void Put16(BYTE* p, unsigned v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
  }
  static void Put32(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
  }
  static DWORD Get32(const BYTE* p) {
    return DWORD{p[0]} | DWORD{p[1]} << 8 | DWORD{p[2]} << 16 | DWORD{p[3]} << 24;
  }
  DWORD Eax() const { return Get32(&regs[12]); }
  DWORD Flags() const { return Get32(&regs[24]); }

  // Maps the buffer and the block, then calls the device.
  BOOL Send(HANDLE device) {
    // The buffer is mapped first because its address has to be in the block before the call. Both
    // mappings are locals of Send, so they last until the device has returned.
    LinearMapping bufferMap(buffer.data(), bufferMapBytes);
    Put32(&block[9], bufferMap.Address());
    LinearMapping blockMap(block.data(), block.size());
    // Zero means the test has set no address of its own, as the unmapped-block case does. The
    // address stays in the registers after the call, so the tests build a new Request for each
    // Send.
    if (Get32(&regs[4]) == 0) Put32(&regs[4], blockMap.Address());
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(device, 1, regs.data(), 28, regs.data(), 28, &returned, nullptr);
    if (ok) {
      EXPECT_EQ(returned, 28u);
    }
    return ok;
  }
};

class Vwin32Test : public StampedDriveATest {
 protected:
  static HANDLE Open() { return CreateFileA("\\\\.\\vwin32", 0, 0, nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr); }
};

TEST_F(Vwin32Test, OnlyTheVwin32DeviceOpens) {
  const struct {
    const char* name;
    bool opens;
  } cases[] = {
      {"\\\\.\\vwin32", true}, {"\\\\.\\VWin32", true},   {"vwin32", false},  {"\\\\.\\vwin32x", false},
      {"\\\\.\\vwin3", false}, {"\\\\?\\vwin32", false}, {"", false},        {nullptr, false},
  };
  for (const auto& c : cases) {
    HANDLE h = CreateFileA(c.name, 0, 0, nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << (c.name ? c.name : "(null)");
    // Holds for refused names too: a failed open gives INVALID_HANDLE_VALUE, so comparing the
    // result with null would not detect it.
    EXPECT_NE(h, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(h));
    }
  }
}

TEST_F(Vwin32Test, ReadsTheRequestedSectorsAndClearsCarry) {
  HANDLE device = Open();
  Request one(12, 1, 5, 1);
  Request::Put32(&one.regs[24], 0xFFFFFFFF);  // carry coming in set must go
  ASSERT_TRUE(one.Send(device));
  EXPECT_EQ(one.Flags() & 1, 0u);
  EXPECT_EQ(one.Flags() & ~1u, 0xFFFFFFFEu) << "other flags untouched";
  EXPECT_TRUE(IsStampedSector(one.buffer.data(), DriveASectorNumber(12, 1, 5)));

  // A whole track, the largest request the range check lets through: 0 + 18 is equal to the
  // sectors per track. Checking each sector for its own number would reveal a wrong step through
  // the buffer.
  Request track(3, 0, 0, 18);
  ASSERT_TRUE(track.Send(device));
  EXPECT_EQ(track.Flags() & 1, 0u);
  for (unsigned s = 0; s < 18; ++s) {
    EXPECT_TRUE(IsStampedSector(track.buffer.data() + s * 512, DriveASectorNumber(3, 0, s))) << s;
  }
  EXPECT_TRUE(CloseHandle(device));
}

TEST_F(Vwin32Test, RefusesCallsThatDoNotReachTheDevice) {
  HANDLE device = Open();
  // Larger than the 28-byte block so that the case claiming a 32-byte output describes memory that
  // exists.
  std::array<BYTE, 32> regs{};
  int garbage = 0;
  // Opened while `device` is open, so the two addresses differ. No handle is opened after it is
  // closed, so its address cannot come back into the table as a live one.
  HANDLE closed = Open();
  CloseHandle(closed);
  const struct {
    const char* name;
    HANDLE handle;
    DWORD code;
    void* in;
    DWORD inSize;
    void* out;
    DWORD outSize;
  } cases[] = {
      {"null handle", nullptr, 1, regs.data(), 28, regs.data(), 28},
      {"INVALID_HANDLE_VALUE", INVALID_HANDLE_VALUE, 1, regs.data(), 28, regs.data(), 28},
      {"garbage handle", &garbage, 1, regs.data(), 28, regs.data(), 28},
      {"closed handle", closed, 1, regs.data(), 28, regs.data(), 28},
      {"control code 0", device, 0, regs.data(), 28, regs.data(), 28},
      {"control code 2", device, 2, regs.data(), 28, regs.data(), 28},
      {"short input", device, 1, regs.data(), 27, regs.data(), 28},
      {"long output", device, 1, regs.data(), 28, regs.data(), 32},
      {"no input", device, 1, nullptr, 28, regs.data(), 28},
      {"no output", device, 1, regs.data(), 28, nullptr, 28},
  };
  for (const auto& c : cases) {
    DWORD returned = 0;
    EXPECT_EQ(DeviceIoControl(c.handle, c.code, c.in, c.inSize, c.out, c.outSize, &returned, nullptr), 0) << c.name;
  }
  EXPECT_TRUE(CloseHandle(device));
}

TEST_F(Vwin32Test, FailsBadRequestsTheDosWay) {
  // The request used below reads cylinder 1, so only the two cases that move it to cylinder 7 or 8
  // meet these faults; the others fail for their own reason.
  disk_->FailAlways(DriveASectorNumber(7, 0, 7));
  disk_->FailAlways(DriveASectorNumber(8, 0, 7), SectorStatus::kCrcError);
  const struct {
    const char* name;
    // Changes one thing in an otherwise good request, so that the error can be put down to that
    // change.
    std::function<void(Request&)> spoil;
    WORD error;
  } cases[] = {
      {"AX not 440Dh", [](Request& r) { Request::Put32(&r.regs[12], 0x440C); }, kDosErrorInvalidFunction},
      {"category not 08h", [](Request& r) { Request::Put32(&r.regs[8], 0x4861); }, kDosErrorInvalidFunction},
      {"minor code 41h (write)", [](Request& r) { Request::Put32(&r.regs[8], 0x0841); }, kDosErrorInvalidFunction},
      {"drive B:", [](Request& r) { Request::Put32(&r.regs[0], 2); }, kDosErrorInvalidDrive},
      {"default drive 0", [](Request& r) { Request::Put32(&r.regs[0], 0); }, kDosErrorInvalidDrive},
      {"special functions set", [](Request& r) { r.block[0] = 1; }, kDosErrorInvalidFunction},
      {"block not mapped", [](Request& r) { Request::Put32(&r.regs[4], 0xDEAD0000); }, kDosErrorBadAddress},
      {"buffer mapped too short", [](Request& r) { r.bufferMapBytes = 511; }, kDosErrorBadAddress},
      {"head 2", [](Request& r) { Request::Put16(&r.block[1], 2); }, kDosErrorSectorNotFound},
      {"cylinder 80", [](Request& r) { Request::Put16(&r.block[3], 80); }, kDosErrorSectorNotFound},
      {"sector 18", [](Request& r) { Request::Put16(&r.block[5], 18); }, kDosErrorSectorNotFound},
      {"count 0", [](Request& r) { Request::Put16(&r.block[7], 0); }, kDosErrorSectorNotFound},
      {"past the track's end", [](Request& r) { Request::Put16(&r.block[7], 12); }, kDosErrorSectorNotFound},
      {"sector with no data", [](Request& r) { Request::Put16(&r.block[3], 7); }, kDosErrorSectorNotFound},
      {"sector failing its CRC", [](Request& r) { Request::Put16(&r.block[3], 8); }, kDosErrorCrc},
  };
  HANDLE device = Open();
  for (const auto& c : cases) {
    // Starting at sector 7 is what makes the count of 12 run over the end: 7 + 12 = 19, against 18
    // sectors.
    Request r(1, 0, 7, 1);
    Request::Put32(&r.regs[12], 0xABCD440D);  // DOS looks at AX only
    c.spoil(r);
    // Read after the change, since the AX case rewrites all of EAX and leaves the upper half 0,
    // where the other cases keep 0xABCD. The device must return whichever it was given.
    const DWORD eaxHigh = r.Eax() & 0xFFFF0000;
    ASSERT_NE(r.Send(device), 0) << c.name;
    EXPECT_EQ(r.Flags() & 1, 1u) << c.name;
    EXPECT_EQ(r.Eax(), eaxHigh | c.error) << c.name;
  }
  EXPECT_TRUE(CloseHandle(device));
}

TEST_F(Vwin32Test, WithoutADiskEveryReadFailsNotReadyAndTheHandleKnowsWhy) {
  std::string why;
  HANDLE withDisk = Open();
  EXPECT_TRUE(Vwin32HasDisk(withDisk, &why));
  EXPECT_TRUE(CloseHandle(withDisk));
  // The closed handle is only looked up in the table and never followed as a pointer, so asking
  // about it is well defined.
  EXPECT_FALSE(Vwin32HasDisk(withDisk, &why)) << "closed";
  // From here on drive A: is set to an image that does not exist. Opening the device must still
  // succeed, with the failure showing up in the reads and in the reason, which has to name the
  // image.
  FakeSectorSource::UninstallDriveA();
  ScopedTempDir dir;
  ConfigureDriveA(DriveAImage(dir / "no-such.img"));
  HANDLE device = Open();
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Vwin32HasDisk(device, &why));
  EXPECT_NE(why.find("no-such.img"), std::string::npos) << why;
  EXPECT_FALSE(Vwin32HasDisk(device, nullptr));
  Request r(0, 0, 0, 1);
  ASSERT_NE(r.Send(device), 0);
  EXPECT_EQ(r.Flags() & 1, 1u);
  EXPECT_EQ(r.Eax() & 0xFFFF, kDosErrorNotReady);
  EXPECT_TRUE(CloseHandle(device));
  ConfigureDriveA(DriveAConfig{});
}

TEST_F(Vwin32Test, EachHandleHoldsTheDiskUntilClosed) {
  HANDLE first = Open();
  HANDLE second = Open();
  EXPECT_NE(first, second);
  // Each CreateFileA opens a source of its own, so the number of shares follows the number of open
  // handles.
  EXPECT_EQ(disk_->OpenShares(), 2);
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_EQ(disk_->OpenShares(), 1);
  // The first close erased the table entry, so the second finds nothing and must not take the
  // share that belongs to the other handle.
  EXPECT_FALSE(CloseHandle(first)) << "closing twice";
  Request r(0, 0, 0, 1);
  EXPECT_NE(r.Send(second), 0) << "the other handle still works";
  EXPECT_EQ(r.Flags() & 1, 0u);
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_EQ(disk_->OpenShares(), 0);
  int garbage = 0;
  EXPECT_FALSE(CloseHandle(&garbage));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(CloseHandle(nullptr));
}

TEST_F(Vwin32Test, OutputBlockMayDifferFromTheInputBlock) {
  HANDLE device = Open();
  Request r(2, 1, 3, 1);
  // Mapped by hand because Send passes one array as both input and output, and this test needs
  // two.
  LinearMapping bufferMap(r.buffer.data(), r.buffer.size());
  Request::Put32(&r.block[9], bufferMap.Address());
  LinearMapping blockMap(r.block.data(), r.block.size());
  Request::Put32(&r.regs[4], blockMap.Address());
  std::array<BYTE, 28> out;
  // The fill makes an unwritten block noticeable: its flags would read 0x55555555, which has the
  // carry bit set, and its EAX would not be 0x440D.
  out.fill(0x55);
  // The null in place of the returned-byte count is allowed; the device then skips storing it.
  ASSERT_NE(DeviceIoControl(device, 1, r.regs.data(), 28, out.data(), 28, nullptr, nullptr), 0);
  EXPECT_EQ(Request::Get32(&out[24]) & 1, 0u);
  EXPECT_EQ(Request::Get32(&out[12]), 0x440Du) << "the registers come back in the output block";
  EXPECT_TRUE(IsStampedSector(r.buffer.data(), DriveASectorNumber(2, 1, 3)));
  CloseHandle(device);
}

TEST_F(Vwin32Test, CloseWhileAReadIsBlockedLetsTheReadFinish) {
  const std::uint32_t sector = DriveASectorNumber(0, 0, 1);
  // Set before the reader starts, since otherwise the read could be over before the handle is
  // closed.
  disk_->Block(sector);
  HANDLE device = Open();
  Request r(0, 0, 1, 1);
  BOOL result = 0;
  std::thread reader([&] { result = r.Send(device); });
  // Once the sector read is blocked, the call has already found its Device. Closing any earlier
  // could remove the handle before the lookup, and the call would return 0.
  ASSERT_TRUE(disk_->WaitUntilBlocked(sector, std::chrono::seconds(10)));
  EXPECT_TRUE(CloseHandle(device));
  // The table has dropped its share, and the one held inside DeviceIoControl keeps the source
  // open.
  EXPECT_EQ(disk_->OpenShares(), 1) << "the disk stays open for the read in progress";
  disk_->Release(sector);
  // The join makes the thread's writes to `result` and the buffer visible here. It also means
  // DeviceIoControl has returned and given up the last share, so the count below must be 0.
  reader.join();
  EXPECT_NE(result, 0);
  EXPECT_TRUE(IsStampedSector(r.buffer.data(), sector));
  EXPECT_EQ(disk_->OpenShares(), 0);
}

}  // namespace
