// The user directory: the dialogs that ask for it, the rules of its name, the
// creation of missing directories, and the check of a file before it is read.
//
// Paths use "/" between directories; a typed "\" is read as "/". A leading
// "/" is the root; drive letters do not exist here and are refused.
#pragma once

#include <string>

// Every letter becomes upper case, then the letters after the last "/" become
// lower case (the whole text when there is none); "\" is read as "/".
void NormalizeFileCase(std::string& path);

// The name rules of a directory: at most 78 characters; the first a name
// character or the root "/"; every component an 8.3 name of the name
// characters (letters, digits and ! # $ % & ( ) @ ^ _ ~); no ":".
bool ValidDosPath(const std::string& path);

// Walks the path, creating every directory that is missing. True when the user
// must enter the name again (a file stands in the way, a directory cannot be
// created, an existing directory cannot be written or was not accepted).
bool CheckDirectory(const std::string& path);

// Asks for the directory to write to until a usable name is given (created
// when missing; the folder "LAST" is refused); dir := that name, in the letter
// case typed.
void EnterUserDirectory(std::string& dir);

// Asks for the directory to read from until an existing directory is given
// (restart false, dir := the name as typed; it need not be writable) or the
// user chooses to repeat the whole stage (restart true, dir := empty).
void EnterSourceDirectory(std::string& dir, bool& restart);

// False (after a message) when the name is empty, the file does not exist,
// is a directory or cannot be opened for reading; "Quit ?" in that message
// asks to end the program.
bool FileAvailable(const std::string& name);

// Reads one typed line of at most max_len characters; the mouse pointer is
// hidden during the read when the cursor stands on the window's last line
// (the line end then scrolls the window).
std::string ReadTypedLine(int max_len);

// True when the directory is the folder "LAST" of the current directory, in
// whatever spelling ("LAST/", "./last", a link to it).
bool IsLastFolder(const std::string& dir);
