// Whole-file text reader: the only way shader sources enter the program.
#pragma once
#include <string>

// The file's text with every line ended by exactly one "\n". A file that
// cannot be opened prints "Unable to open file." (no line break) to standard
// output and gives an empty text.
std::string readText(std::string path);
