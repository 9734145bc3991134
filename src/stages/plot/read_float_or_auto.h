// The number field of the plot's range dialogs: a Float field that may be
// left empty, so that the dialog takes its automatic value instead.
#pragma once

#include "platform/base/float.h"

// Reads one number at the cursor with the rules of ReadFloatField. entered is
// true when a valid number was typed and stored in value; it is false, with
// value unchanged, for Enter alone, for a field that starts at the window's
// last column, and for a text that reached that column without Enter. A wrong
// entry shows " Error!!!;Unsuitable data form !" with "Retry ? ;Quit ? " and
// the field is read again.
void ReadFloatOrAuto(Float& value, bool& entered);
