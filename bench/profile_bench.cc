// Reading and saving the settings with a profile file that holds many other
// values (a registry export of a whole key tree, or a file grown by other
// programs): the cost must grow with the file's size, not with its square.
// Each benchmark's argument is the number of values the file holds besides
// the settings.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "settings/recovery_settings.h"
#include "platform/reg_file.h"
#include "platform/registry_profile.h"

namespace {

// A REGEDIT4 file of `values` string values, half of them in the settings'
// own key and half in keys of two values each, about 100 bytes a value.
std::string ProfileText(std::int64_t values) {
  RegistryProfile names;
  names.SetRegistryKey(kProfileCompany);
  names.SetProfileName(kProfileName);
  const std::string settingsKey = names.KeyName(kSettingsSection);
  std::string text = "REGEDIT4\r\n\r\n[" + settingsKey + "]\r\n";
  for (std::int64_t i = 0; i < values / 2; ++i) {
    text += "\"Recently used value number " + std::to_string(i) + "\"=\"a string such as a program keeps, " +
            std::to_string(i) + "\"\r\n";
  }
  for (std::int64_t i = values / 2; i < values; i += 2) {
    text += "\r\n[" + settingsKey + "\\Other " + std::to_string(i) + "]\r\n\"First\"=dword:0000002a\r\n" +
            "\"Second\"=\"a string such as a program keeps, " + std::to_string(i) + "\"\r\n";
  }
  return text;
}

class ProfileFile {
 public:
  explicit ProfileFile(std::int64_t values) {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    const std::string text = ProfileText(values);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    bytes_ = static_cast<std::int64_t>(text.size());
    profile_.SetRegistryKey(kProfileCompany);
    profile_.SetProfileName(kProfileName);
    profile_.SetFilePath(path_);
  }
  ~ProfileFile() { ::unlink(path_.c_str()); }
  RegistryProfile& Profile() { return profile_; }
  std::int64_t Bytes() const { return bytes_; }

 private:
  std::string path_ = "/tmp/scrivlet-bench-profile-" + std::to_string(::getpid()) + ".reg";
  std::int64_t bytes_ = 0;
  RegistryProfile profile_;
};

void BM_ParseProfileText(benchmark::State& state) {
  const std::string text = ProfileText(state.range(0));
  for (auto _ : state) {
    RegFile file;
    benchmark::DoNotOptimize(file.Parse(text));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseProfileText)->Arg(1000)->Arg(32000)->Arg(150000)->Unit(benchmark::kMillisecond);

// What the desktop program and scrivlet-cli --profile do at start.
void BM_LoadSettings(benchmark::State& state) {
  ProfileFile file(state.range(0));
  for (auto _ : state) {
    RecoverySettings settings;
    LoadRecoverySettings(file.Profile(), settings);
    benchmark::DoNotOptimize(settings);
  }
  state.SetBytesProcessed(state.iterations() * file.Bytes());
}
BENCHMARK(BM_LoadSettings)->Arg(150000)->Unit(benchmark::kMillisecond);

// What the desktop program does when its settings change.
void BM_SaveSettings(benchmark::State& state) {
  ProfileFile file(state.range(0));
  RecoverySettings settings;
  for (auto _ : state) {
    ++settings.MaxWordSize;
    SaveRecoverySettings(file.Profile(), settings);
  }
  state.SetBytesProcessed(state.iterations() * file.Bytes());
}
BENCHMARK(BM_SaveSettings)->Arg(150000)->Unit(benchmark::kMillisecond);

}  // namespace
