#include "platform/gui/control_style.h"

void ApplyControlStyle() {}
