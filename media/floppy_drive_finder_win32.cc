// Windows: drive A: is the raw volume \\.\A:, a floppy drive or a USB
// floppy drive, whenever the system has a drive A:.
#include "media/floppy_drive_finder.h"

#include <windows.h>

std::string FindSystemFloppyDrive() { return ::GetDriveTypeW(L"A:\\") == DRIVE_NO_ROOT_DIR ? "" : "\\\\.\\A:"; }

std::string NoSystemFloppyDrive() { return "this computer has no drive A:"; }
