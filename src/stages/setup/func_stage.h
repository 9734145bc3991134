// The "Func" stage: the texts of the nf user functions, each from the
// keyboard, from the copy in "LAST", from the function file of the user
// directory or from any file; checked, compiled, listed, offered for saving in
// the user directory and copied to "LAST".
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "expr/instruction.h"
#include "matrix/index_set.h"

// Compiles functions 1..nf into CompiledFunctions and fills function_params.
// True when all compiled; false when the user gave the stage up with Esc (the
// functions before the current one then hold their new compiled forms).
// d and r bound the references; user_dir may be set by the directory dialogs.
bool EnterFunctions(int d, int nf, int r, std::array<IndexSet, kMaxFunctions + 1>& function_params,
                    std::string& user_dir);

// Writes the first n characters of text in the function-file form to the file
// name, or to the screen when name is "CON". False when the file could not be
// written (it is then left as it was; `error` gets the system's reason).
bool WriteExpressionListing(const std::string& name, const std::string& text, size_t n,
                            std::string* error = nullptr);
