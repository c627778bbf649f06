// For the tests only: scrivlet-cli whose drive A: holds up one sector, so
// that a test can signal the real program in the middle of a scan and then
// look at what reached the disk. Configured from the environment:
//   SCRIVLET_GATE_SECTOR=C/H/S  the sector whose first read waits
//   SCRIVLET_GATE_MARK=FILE     created when that read begins to wait
//   SCRIVLET_GATE_OPENS=on-stop the read goes on once the scan is asked to
//                               stop; "never": it waits until killed
// Without SCRIVLET_GATE_SECTOR it is scrivlet-cli itself. SOURCE must be a
// raw image; --profile keeps the defaults.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_program.h"
#include "media/drive_a.h"
#include "media/raw_image_source.h"
#include "recovery/scan_host.h"

namespace {

struct Gate {
  unsigned cylinder = 0, head = 0, sector = 0;
  std::string mark;
  bool opensOnStop = false;
};

class GatedSource : public SectorSource {
 public:
  GatedSource(std::unique_ptr<SectorSource> disk, Gate gate) : disk_(std::move(disk)), gate_(std::move(gate)) {}

  DiskGeometry Geometry() const override { return disk_->Geometry(); }

  SectorStatus ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector, int attempt,
                          std::uint8_t* out) override {
    if (cylinder == gate_.cylinder && head == gate_.head && sector == gate_.sector && attempt == 0) Wait();
    return disk_->ReadSector(cylinder, head, sector, attempt, out);
  }

 private:
  void Wait() const {
    std::ofstream(gate_.mark).close();
    for (;;) {
      if (gate_.opensOnStop && g_pMainDlg != nullptr && g_pMainDlg->StopFlag().load() != 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::unique_ptr<SectorSource> disk_;
  Gate gate_;
};

bool KeepDefaults(RecoverySettings&, std::string*) { return true; }

}  // namespace

int main(int argc, char** argv) {
  Gate gate;
  const char* sector = std::getenv("SCRIVLET_GATE_SECTOR");
  const char* mark = std::getenv("SCRIVLET_GATE_MARK");
  const char* opens = std::getenv("SCRIVLET_GATE_OPENS");
  if (sector != nullptr && mark != nullptr &&
      std::sscanf(sector, "%u/%u/%u", &gate.cylinder, &gate.head, &gate.sector) == 3) {
    gate.mark = mark;
    gate.opensOnStop = opens != nullptr && std::string(opens) == "on-stop";
    SetDriveASourceFactoryForTesting([gate]() -> std::unique_ptr<SectorSource> {
      const DriveAConfig config = DriveAConfiguration();
      std::unique_ptr<SectorSource> disk = OpenRawImage(config.path, config.media, nullptr, nullptr);
      if (disk == nullptr) return nullptr;
      return std::make_unique<GatedSource>(std::move(disk), gate);
    });
  }
  return RunScrivletCli(std::vector<std::string>(argv + 1, argv + argc), KeepDefaults);
}
