// The function files "function.1" .. "function.20": a blank, then the text of
// the function broken into lines of at most 76 characters after a delimiter,
// each line ended with CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Characters of a text read from a file (the rest is dropped).
inline constexpr size_t kMaxFileTextLength = 5097;

// The lines of the listing of the first n characters of text (the first line
// starts with the blank). A line but the last ends after the last delimiter
// among its next 76 characters; a stretch of 76 without one is cut after 76.
std::vector<std::string> FunctionListingLines(const std::string& text, size_t n);

// dir + "/" + name ("/" not doubled after the root); name alone when dir is empty.
std::string PathInDirectory(const std::string& dir, const std::string& name);

// The text of a function file: the lines joined without separators, a CR
// directly before a LF dropped with it (so CR LF and LF files read alike), the
// blank in front that saving adds taken off, ending at a Ctrl-Z or after
// kMaxFileTextLength characters. False when the file cannot be read.
bool ReadFunctionFile(const std::string& name, std::string& text);
