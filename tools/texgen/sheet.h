// The contact sheet: every generated texture, as the files on disk decode,
// on one labelled PNG for looking at them side by side.
#pragma once
#include <string>

// Reads the textures from mediaDir and writes the sheet to outPath. A file
// that cannot be read gets a red "missing" tile; the sheet is still
// written, the call then returns false and names the files in *error.
bool writeContactSheet(const std::string& mediaDir, const std::string& fontPath, const std::string& outPath,
                       std::string* error);
