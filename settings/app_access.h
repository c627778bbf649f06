// AfxGetApp: how the engine reaches the one set of recovery settings of the
// process. The desktop program's application object registers itself (it is a
// RecoverySettings); scrivlet-cli and tests register a plain record.
#pragma once

#include "settings/recovery_settings.h"

RecoverySettings* AfxGetApp();
// Makes `app` the process's application object (null to clear).
void AfxSetApp(RecoverySettings* app);
