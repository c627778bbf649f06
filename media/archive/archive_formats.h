// The sector archive formats drive A: can read, as rows of the format table
// (media/image_format.h): ImageDisk (imd), TeleDisk (td0) and CopyQM (cqm).
// Each opens as an ArchiveSectorSource.
#pragma once

#include "media/archive/cqm_reader.h"
#include "media/archive/imd_reader.h"
#include "media/archive/td0_reader.h"
#include "media/image_format.h"

inline constexpr ImageFormat kImageDiskFormat{"imd", "ImageDisk sector archive", RecogniseImd, OpenImd};
inline constexpr ImageFormat kTeleDiskFormat{"td0", "TeleDisk sector archive", RecogniseTd0, OpenTd0};
inline constexpr ImageFormat kCopyQmFormat{"cqm", "CopyQM sector archive", RecogniseCqm, OpenCqm};
