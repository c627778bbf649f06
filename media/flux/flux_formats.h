// The flux image formats drive A: can read, as rows of the format table
// (media/image_format.h): SuperCard Pro (scp), HxC (hfe) and KryoFlux
// stream sets (kryoflux). Each opens as a FluxSectorSource.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "media/image_format.h"

// "SCP" at the start.
bool RecogniseScp(const std::string& path, std::span<const std::uint8_t> head);
std::unique_ptr<SectorSource> OpenScp(const std::string& path, const MediaOptions& options, std::string* error,
                                      std::string* warning);

// "HXCPICFE" or "HXCHFEV3" at the start.
bool RecogniseHfe(const std::string& path, std::span<const std::uint8_t> head);
std::unique_ptr<SectorSource> OpenHfe(const std::string& path, const MediaOptions& options, std::string* error,
                                      std::string* warning);

// A folder holding stream files named <prefix>NN.S.raw, or such a file
// beginning with an out-of-band block.
bool RecogniseKryoFlux(const std::string& path, std::span<const std::uint8_t> head);
std::unique_ptr<SectorSource> OpenKryoFlux(const std::string& path, const MediaOptions& options,
                                           std::string* error, std::string* warning);

inline constexpr ImageFormat kScpFormat{"scp", "SuperCard Pro flux image", RecogniseScp, OpenScp};
inline constexpr ImageFormat kHfeFormat{"hfe", "HxC floppy emulator image", RecogniseHfe, OpenHfe};
inline constexpr ImageFormat kKryoFluxFormat{"kryoflux", "KryoFlux stream files", RecogniseKryoFlux, OpenKryoFlux};
