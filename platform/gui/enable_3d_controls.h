// Enable3dControls: on Windows this gave dialogs and controls the
// three-dimensional look. Toolkit controls here always have their own look,
// so it does nothing and always succeeds.
#pragma once

#include "platform/win_types.h"

BOOL Enable3dControls();
