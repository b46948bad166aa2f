// Whole-file text reader for shader sources. Owns nothing beyond the call:
// the file is opened, read line by line and closed again.
#include "assets/textfile.h"

#include <fstream>
#include <iostream>

#include "assets/fileobserver.h"

namespace {

// No line break and no flush: whatever is printed next continues on the same
// console line.
void reportUnreadable() { std::cout << "Unable to open file."; }

}  // namespace

std::string readText(std::string path) {
    reportFileOpen(AssetKind::Text, path);
    std::ifstream theFile(path);
    if (!theFile.is_open()) {
        reportUnreadable();
        return std::string();
    }
    std::string line;
    std::string allLines;
    bool readAnything = false;
    while (std::getline(theFile, line)) {
        readAnything = true;
        // Shader files written on Windows end their lines with CR LF, which a
        // text-mode stream there reads as LF alone. Do the same here so every
        // platform hands the compiler the same text. Only a CR that the LF
        // really followed goes: a lone CR before the end of the file stays.
        if (!theFile.eof() && !line.empty() && line.back() == '\r') line.pop_back();
        allLines += line;
        allLines += '\n';
    }
    // A directory opens like a file but fails on the first read; it is as
    // unreadable as a missing file. A read error later on just ends the text.
    if (!readAnything && theFile.bad()) {
        reportUnreadable();
        return std::string();
    }
    theFile.close();
    // Shader sources reach OpenGL as zero-terminated texts, so a NUL byte in
    // the file ends the text here already.
    return std::string(allLines.c_str());
}
