#include "platform/linear_address.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace {

constexpr std::uint64_t kFirstAddress = 0x00100000;  // above the first megabyte
constexpr std::uint64_t kAddressLimit = 0x100000000;  // end of the 32-bit space
constexpr std::uint64_t kPage = 0x1000;

struct Slot {
  bool live = false;
  std::uint64_t start = 0;
  std::uint64_t span = 0;  // addresses reserved, a whole number of pages
  std::byte* memory = nullptr;
  std::size_t size = 0;  // bytes that resolve
};

// Live mappings. Slots are reused, so once the table has grown to the largest
// number of mappings alive at once, mapping allocates nothing.
class MappingTable {
 public:
  DWORD Map(void* memory, std::size_t size) {
    if (memory == nullptr && size != 0) return 0;
    const std::uint64_t wanted = size == 0 ? 1 : static_cast<std::uint64_t>(size);
    if (wanted > kAddressLimit - kFirstAddress) return 0;
    const std::uint64_t span = (wanted + kPage - 1) / kPage * kPage;

    std::lock_guard<std::mutex> lock(mutex_);
    const std::uint64_t start = FindRoom(span);
    if (start == 0) return 0;
    next_ = start + span;
    Slot& slot = FreeSlot();
    slot = Slot{true, start, span, static_cast<std::byte*>(memory), size};
    return static_cast<DWORD>(start);
  }

  void Unmap(DWORD address) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Slot& slot : slots_) {
      if (slot.live && slot.start == address) {
        slot.live = false;
        return;
      }
    }
  }

  void* Resolve(DWORD address, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Slot& slot : slots_) {
      if (!slot.live || address < slot.start) continue;
      const std::uint64_t offset = address - slot.start;
      if (offset >= slot.span) continue;
      if (offset > slot.size || size > slot.size - offset) return nullptr;
      return slot.memory + offset;
    }
    return nullptr;
  }

 private:
  // The lowest free start at or after next_ (wrapping round once) where
  // `span` addresses collide with no live mapping; 0 when there is none.
  std::uint64_t FindRoom(std::uint64_t span) const {
    std::uint64_t candidate = next_;
    bool wrapped = false;
    for (;;) {
      if (candidate + span > kAddressLimit) {
        if (wrapped) return 0;
        wrapped = true;
        candidate = kFirstAddress;
      }
      const Slot* hit = Collision(candidate, span);
      if (hit == nullptr) return candidate;
      candidate = hit->start + hit->span;  // always moves forward
    }
  }

  const Slot* Collision(std::uint64_t start, std::uint64_t span) const {
    for (const Slot& slot : slots_) {
      if (slot.live && start < slot.start + slot.span && slot.start < start + span) return &slot;
    }
    return nullptr;
  }

  Slot& FreeSlot() {
    for (Slot& slot : slots_) {
      if (!slot.live) return slot;
    }
    return slots_.emplace_back();
  }

  std::mutex mutex_;
  std::vector<Slot> slots_;
  std::uint64_t next_ = kFirstAddress;
};

MappingTable& Table() {
  static MappingTable table;
  return table;
}

}  // namespace

LinearMapping::LinearMapping(void* memory, std::size_t size) : address_(Table().Map(memory, size)) {}

LinearMapping::~LinearMapping() {
  if (address_ != 0) Table().Unmap(address_);
}

void* ResolveLinearAddress(DWORD address, std::size_t size) {
  if (address == 0) return nullptr;
  return Table().Resolve(address, size);
}

WORD CurrentStackSelector() { return kFlatStackSelector; }
