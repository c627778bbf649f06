/*
 * Finds the stream files of one disk, checks each of them, and later decodes single revolutions on
 * request. Open groups a folder's files by name prefix and passes one group to OpenFiles, which
 * parses every stream but keeps only its path and revolution count. ReadRevolution then goes
 * through Load, which reads a file again when it is not in one of two cached slots. The reader
 * given at opening is therefore needed for the image's whole life, and the files must stay in
 * place.
 */
#include "media/flux/kryoflux_image.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/system/path.h"

namespace {

constexpr double kNsPerSecond = 1e9;

// Rounds up, so that a file one byte over the limit is reported as 65 MB and not as the 64 MB that
// is allowed.
std::string TooLarge(std::uint64_t bytes) {
  constexpr std::uint64_t kMegabyte = 1 << 20;
  return "is too large for a KryoFlux stream (" + std::to_string((bytes + kMegabyte - 1) / kMegabyte) +
         " MB; a track's stream is at most " + std::to_string(kLargestKryoFluxStream / kMegabyte) + " MB)";
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* why) {
  std::error_code ec;
  const std::filesystem::path file = PathFromUtf8(path);
  const std::uint64_t size = std::filesystem::file_size(file, ec);
  // `ec` is tested first because a failed file_size returns the largest value, which would
  // otherwise be reported as a file too large.
  if (!ec && size > kLargestKryoFluxStream) {
    if (why != nullptr) *why = TooLarge(size);
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) {
    if (why != nullptr) *why = "cannot be read";
    return false;
  }
  bytes.resize(size);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // A file that shrank after its size was taken gives fewer bytes and is refused.
  if (in.gcount() != static_cast<std::streamsize>(size)) {
    if (why != nullptr) *why = "cannot be read";
    return false;
  }
  return true;
}

std::string Named(const std::string& path, const std::string& what) { return "'" + path + "' " + what; }

// The first file of one kind of trouble, and how many tracks have it.
struct Trouble {
  std::string path;
  int count = 0;
  void Add(const std::string& file) {
    // The count is compared before it grows, so only the first file's path is kept; later ones are
    // just counted.
    if (count++ == 0) path = file;
  }
  std::string Say(const std::string& what) const {
    return Named(path, what + " (" + std::to_string(count) + " track(s) so)");
  }
};

void Join(std::string& out, const std::string& more) { out = out.empty() ? more : out + "; " + more; }

}  // namespace

bool ParseKryoFluxName(const std::string& name, std::string* prefix, std::uint16_t* cylinder, std::uint16_t* head) {
  // <prefix> D D . S . r a w
  constexpr std::size_t kTail = 8;
  if (name.size() < kTail) return false;
  // The tail is found from the end: in "track79.1.raw" (13 characters) `at` is 5, which leaves the
  // prefix "track". Only two digits belong to the cylinder, so "track100.0.raw" is cylinder 0 of
  // the prefix "track1". The length check above keeps the subtraction from wrapping.
  const std::size_t at = name.size() - kTail;
  auto digit = [&](std::size_t k) { return std::isdigit(static_cast<unsigned char>(name[at + k])) != 0; };
  std::string ext = name.substr(at + 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (!digit(0) || !digit(1) || name[at + 2] != '.' || (name[at + 3] != '0' && name[at + 3] != '1') ||
      ext != ".raw") {
    return false;
  }
  // The outputs are set only once the whole name has matched; each may be null.
  if (prefix != nullptr) *prefix = name.substr(0, at);
  if (cylinder != nullptr) *cylinder = static_cast<std::uint16_t>((name[at] - '0') * 10 + (name[at + 1] - '0'));
  if (head != nullptr) *head = static_cast<std::uint16_t>(name[at + 3] - '0');
  return true;
}

std::unique_ptr<KryoFluxImage> KryoFluxImage::Open(const std::string& path, std::string* error,
                                                   std::string* warning) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path given = PathFromUtf8(path);
  const bool isFolder = fs::is_directory(given, ec);
  fs::path folder = isFolder ? given : given.parent_path();
  // A bare file name has an empty parent path, which cannot be listed.
  if (folder.empty()) folder = ".";
  std::string wanted;  // the prefix of the named file, or the commonest in the folder
  // A named file supplies only the prefix; its cylinder and head are not used, and the whole set
  // is opened.
  if (!isFolder && !ParseKryoFluxName(Utf8Path(given.filename()), &wanted, nullptr, nullptr)) {
    if (error != nullptr) *error = Named(path, "is not a KryoFlux stream file (trackNN.S.raw)");
    return nullptr;
  }
  // Names that differ only in the case of the extension share a key here, and the one listed later
  // replaces the other.
  std::map<std::string, std::map<std::pair<std::uint16_t, std::uint16_t>, std::string>> byPrefix;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string prefix;
    std::uint16_t cylinder = 0, head = 0;
    if (!entry.is_regular_file(ec) ||
        !ParseKryoFluxName(Utf8Path(entry.path().filename()), &prefix, &cylinder, &head)) {
      continue;
    }
    byPrefix[prefix][{cylinder, head}] = Utf8Path(entry.path());
  }
  if (isFolder) {
    std::size_t most = 0;
    for (const auto& [prefix, files] : byPrefix) {
      // With equal counts the prefix that sorts first wins, since the map runs in order and only a
      // larger group replaces it.
      if (files.size() > most) {
        most = files.size();
        wanted = prefix;
      }
    }
  }
  auto files = byPrefix.find(wanted);
  if (ec || files == byPrefix.end()) {
    if (error != nullptr) *error = Named(path, "holds no KryoFlux stream files (trackNN.S.raw)");
    return nullptr;
  }
  return OpenFiles(std::move(files->second), ReadFile, error, warning);
}

std::unique_ptr<KryoFluxImage> KryoFluxImage::OpenFiles(
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::string> files, FileReader reader, std::string* error,
    std::string* warning) {
  std::unique_ptr<KryoFluxImage> image(new KryoFluxImage());
  image->reader_ = std::move(reader);
  Trouble cutShort, noRevolution, badTransfer;
  for (const auto& [where, path] : files) {
    // Stands when a reader fails without giving a reason.
    std::string why = "cannot be read";
    if (!image->reader_(path, image->bytes_, &why)) {
      if (error != nullptr) *error = Named(path, why);
      return nullptr;
    }
    // The reader may be any function, so the limit is checked here as well as in ReadFile.
    if (image->bytes_.size() > kLargestKryoFluxStream) {
      if (error != nullptr) *error = Named(path, TooLarge(image->bytes_.size()));
      return nullptr;
    }
    // Slot 0 serves as scratch space while opening. Its track stays {-1, -1}, so Load cannot take
    // it for a cached track.
    KryoFluxStream& stream = image->loaded_[0].stream;
    if (!ParseKryoFluxStream(image->bytes_, stream, &why)) {
      if (error != nullptr) *error = Named(path, "is a corrupt KryoFlux stream: " + why);
      return nullptr;
    }
    Track track{path, stream.Revolutions()};
    if (!stream.ended) cutShort.Add(path);
    if (track.revolutions == 0) noRevolution.Add(path);
    if (stream.hardwareStatus != 0) badTransfer.Add(path);
    image->tracks_[where] = track;
    // The count is the highest cylinder plus one, gaps included: files for cylinders 0 and 79
    // alone give 80, and the missing ones report no revolutions.
    image->cylinders_ = std::max<std::uint16_t>(image->cylinders_, static_cast<std::uint16_t>(where.first + 1));
    if (where.second == 1) image->heads_ = 2;
  }
  if (image->tracks_.empty()) {
    if (error != nullptr) *error = "no KryoFlux stream files were given";
    return nullptr;
  }
  if (warning != nullptr) {
    warning->clear();
    if (cutShort.count > 0) Join(*warning, cutShort.Say("was cut short: it ends without a StreamEnd block"));
    if (noRevolution.count > 0) {
      Join(*warning, noRevolution.Say("holds no whole revolution") + "; its sectors cannot be read");
    }
    if (badTransfer.count > 0) Join(*warning, badTransfer.Say("was not transferred whole by the KryoFlux board"));
  }
  image->bytes_ = {};  // only the tracks being read are kept
  image->loaded_[0] = {};
  return image;
}

int KryoFluxImage::Revolutions(std::uint16_t cylinder, std::uint16_t head) const {
  const auto it = tracks_.find({cylinder, head});
  return it == tracks_.end() ? 0 : it->second.revolutions;
}

// The pointer returned is good until the next call, which may swap or overwrite the slots.
KryoFluxImage::Loaded* KryoFluxImage::Load(std::uint16_t cylinder, std::uint16_t head) {
  const std::pair<int, int> wanted{cylinder, head};
  if (loaded_[0].track == wanted) return &loaded_[0];
  // Brings the older slot to the front, either to be returned or to be overwritten, while the
  // newer one survives behind it. Reading tracks A, B, A, C leaves C and A; B is dropped.
  std::swap(loaded_[0], loaded_[1]);
  if (loaded_[0].track == wanted) return &loaded_[0];
  Loaded& slot = loaded_[0];
  // The slot is unnamed before it is overwritten, so a failed read cannot leave broken data under
  // the old track's name.
  slot.track = {-1, -1};
  const auto it = tracks_.find({cylinder, head});
  if (it == tracks_.end() || !reader_(it->second.path, slot.bytes, nullptr) ||
      slot.bytes.size() > kLargestKryoFluxStream || !ParseKryoFluxStream(slot.bytes, slot.stream, nullptr)) {
    return nullptr;
  }
  slot.track = wanted;
  return &slot;
}

bool KryoFluxImage::ReadRevolution(std::uint16_t cylinder, std::uint16_t head, int revolution, double followNs,
                                   TrackRevolution& out) {
  if (revolution < 0 || revolution >= Revolutions(cylinder, head)) return false;
  const Loaded* loaded = Load(cylinder, head);
  // The file was read anew and may have changed since opening, so its own revolution count is
  // checked too.
  if (loaded == nullptr || revolution >= loaded->stream.Revolutions()) return false;
  const auto r = static_cast<std::size_t>(revolution);
  const KryoFluxMark& begin = loaded->stream.indexes[r];
  // A revolution runs from one index to the next: marks at transitions 0, 3 and 5 give revolution
  // 1 two transitions.
  const std::size_t count = loaded->stream.indexes[r + 1].transition - begin.transition;
  if (count > kMostFluxPerRevolution) return false;
  out.kind = TrackRevolution::Kind::kFlux;
  out.tickNs = kNsPerSecond / loaded->stream.sampleClock;
  out.flux.clear();
  // The time to follow is turned into sample clocks: at 24 MHz a tick is about 41.67 ns, so 1e6 ns
  // are 24000 ticks.
  ReadKryoFluxTransitions(loaded->bytes, begin, count, followNs / out.tickNs, out.flux);
  out.own = std::min(count, out.flux.size());
  return true;
}
