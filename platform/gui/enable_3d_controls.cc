/*
 * Reports success as a constant 1 and keeps no state, so repeated calls are harmless.
 */
#include "platform/gui/enable_3d_controls.h"

BOOL Enable3dControls() { return 1; }
