// The program's resources made known to the platform's dialog templates,
// icons, clip and string table: where the resource folder is, the
// identifiers its templates name controls by, and the file that serves each
// numbered resource. The application object calls this once at start-up.
#pragma once

void RegisterProgramResources();
