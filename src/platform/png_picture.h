// A picture of palette colours as a PNG file (4 bits a pixel with the
// picture's 16-colour palette), for the printer.
#pragma once

#include <string>

#include "platform/printer.h"

namespace printer {

// The bytes of the PNG file; empty when the picture cannot be encoded.
std::string PngBytes(const Picture& picture);

}  // namespace printer
