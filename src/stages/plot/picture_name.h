// The names of the picture files: "plot001.bmp", "plot002.bmp", ...
#pragma once

#include <string>

// "plot" + i with at least three digits (leading zeros) + ".bmp".
std::string PictureName(int i);

// The path of the next picture: the first name whose number is free, in the
// user directory (the current directory when it is empty). A number is taken
// by a file of that name in the current directory or in the user directory
// (a directory of that name elsewhere does not count), and by anything at the
// path itself, where a directory could not be replaced by the file.
std::string NextPicturePath(const std::string& user_dir);
