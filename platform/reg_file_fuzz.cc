// libFuzzer entry point for the registry export reader and writer and for
// the profile that loads and saves through them. Built with SCRIVLET_FUZZ
// (see tools/fuzz.sh); by hand:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     platform/reg_file_fuzz.cc platform/reg_file.cc platform/reg_file_form.cc \
//     platform/unicode_text.cc platform/cp1252.cc platform/registry_profile.cc \
//     platform/atomic_file.cc -o reg_file_fuzz
//   mkdir -p corpus && ./reg_file_fuzz -max_total_time=600 \
//     -dict=platform/reg_file_fuzz.dict corpus platform/reg_file_fuzz_seeds
// Besides crashes, it stops on a broken promise: a file that was read must
// be written back in its own form and read back the same; a value saved to
// any profile must read back as saved; a profile that could not be read
// must survive the save, moved aside. The profile's part writes files and
// runs some hundred inputs a second; SCRIVLET_FUZZ_PARSER_ONLY=1 in the
// environment leaves it out, for many thousands a second on the parser.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "platform/reg_file.h"
#include "platform/registry_profile.h"

namespace {

void Require(bool promise, const char* what) {
  if (!promise) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of this process's own for the profile, on a RAM disk when there
// is one; removed when the process exits.
class ProfileFolder {
 public:
  ProfileFolder() {
    const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    path_ = base + "/reg-file-fuzz-" + std::to_string(::getpid());
  }
  ~ProfileFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ProfileFolder(const ProfileFolder&) = delete;
  ProfileFolder& operator=(const ProfileFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void CheckRoundTrip(const std::string& input) {
  RegFile file;
  if (!file.Parse(input)) return;
  const std::string written = file.Serialize();
  RegFile again;
  Require(again.Parse(written), "a written file reads");
  Require(again == file, "a written file reads back the same");
  Require(again.Serialize() == written, "writing is stable");

  // A value set like the profile sets one is written in the file's form.
  const std::string key = "HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet\\Options";
  const std::string text = input.substr(0, 64);
  if (file.Set(key, "Fuzzed", RegValue::String(text))) {
    Require(again.Parse(file.Serialize()), "a file with a new value reads");
    const RegValue* value = again.Find(key, "Fuzzed");
    Require(value != nullptr && *value == RegValue::String(text), "a new value reads back");
  }
}

void CheckProfile(const std::string& input) {
  static const ProfileFolder folder;
  const std::string path = folder.path() + "/Scrivlet.reg";
  std::filesystem::remove_all(folder.path());
  std::filesystem::create_directories(folder.path());
  std::ofstream(path, std::ios::binary).write(input.data(), static_cast<std::streamsize>(input.size()));

  RegistryProfile profile;
  profile.SetRegistryKey("Halvorn");
  profile.SetProfileName("Scrivlet");
  profile.SetFilePath(path);
  profile.SetNoticeHandler([](const std::string&) {});
  profile.GetProfileInt("Options", "Alphabet", 1);
  profile.GetProfileString("Options", "MoreValid", "");
  const ProfileFileState found = profile.FileState();
  // Bytes from the input as a setting's string, NUL bytes and all.
  const std::string setting = input.substr(input.size() / 2, 40);
  Require(profile.WriteProfileString("Options", "IgnoreChars", setting), "a plain file takes a save");
  Require(profile.GetProfileString("Options", "IgnoreChars", "?") == setting.substr(0, setting.find('\0')),
          "a saved string reads back");
  Require(profile.WriteProfileInt("Options", "Alphabet", 7) && profile.GetProfileInt("Options", "Alphabet", 1) == 7,
          "a saved integer reads back");
  Require(profile.WriteProfileValues("Options", {{"Numeric", 3}, {"MoreValid", setting}}), "several values take a save");
  std::vector<RegistryProfile::Value> read = {{"NUMERIC", 0}, {"morevalid", std::string("?")}};
  profile.GetProfileValues("Options", read);
  Require(std::get<int>(read[0].data) == 3 && std::get<std::string>(read[1].data) == setting.substr(0, setting.find('\0')),
          "several values read back, by their names in any case");
  if (found == ProfileFileState::kNotUnderstood) {
    Require(ReadAll(path + ".unreadable") == input, "a file that could not be read is kept");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  static const bool parserOnly = std::getenv("SCRIVLET_FUZZ_PARSER_ONLY") != nullptr;
  CheckRoundTrip(input);
  if (!parserOnly) CheckProfile(input);
  return 0;
}
