// The kinds of disk image drive A: can read, each recognised by its content
// (or chosen by name with --format) and opened as a SectorSource.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "media/disk_geometry.h"
#include "media/sector_source.h"

// How drive A:'s source is to be read; the same for every format.
struct MediaOptions {
  // --geometry=C/H/S: the layout of a raw image, overriding the one its
  // size gives. Formats that record their own layout ignore it.
  std::optional<DiskGeometry> geometry;
  // --damaged-sectors=keep: the user wants the data of damaged sectors
  // (those that fail their CRC on every attempt); a format that holds
  // several reads of a sector may use it to choose among them.
  bool keepDamaged = false;
};

// One kind of image.
struct ImageFormat {
  // The --format name ("raw") and a few words for --help and messages
  // ("raw sector image").
  const char* name;
  const char* description;
  // True when the file at `path` is of this kind, judged by `head`, its
  // first bytes (at most kRecogniseBytes; fewer for a short file, none for a
  // directory). Never true for a file of another kind's signature.
  bool (*recognise)(const std::string& path, std::span<const std::uint8_t> head);
  // Opens the image at `path`. Null when it cannot be opened or is
  // truncated or corrupt; then `error` says why in one line naming the file.
  // A condition worth the user's knowing that does not stop the read (an
  // image read with a guessed layout) goes to `warning`, also one line.
  std::unique_ptr<SectorSource> (*open)(const std::string& path, const MediaOptions& options, std::string* error,
                                        std::string* warning);
};

// The name of the raw sector image, the kind any file can be read as and
// the only one a block device is.
inline constexpr char kRawFormatName[] = "raw";

// How many leading bytes `recognise` is shown.
inline constexpr std::size_t kRecogniseBytes = 4096;

// Every format, in the order they are tried when recognising a file; the raw
// image, which any file can be, comes last.
std::span<const ImageFormat> ImageFormats();

// The format named `name`, or null.
const ImageFormat* FindImageFormat(const std::string& name);
