// Windows: the system's controls are the ones the dialog templates were
// laid out for; they need no style of their own, and a group box's label
// already stands in from the frame's corner.
#include "platform/gui/control_style.h"

void ApplyControlStyle() {}

void IndentGroupBoxLabel(wxStaticBox* /*box*/) {}
