// Whole-file text reader for shader sources. Owns nothing beyond the call:
// the file is opened, read line by line and closed again.
#include "assets/textfile.h"

#include <fstream>
#include <iostream>

std::string readText(std::string path) {
    std::ifstream theFile(path);
    if (!theFile.is_open()) {
        // No line break and no flush: whatever is printed next continues on
        // the same console line.
        std::cout << "Unable to open file.";
        return std::string();
    }
    std::string line;
    std::string allLines;
    while (std::getline(theFile, line)) {
        // Shader files written on Windows end their lines with CR LF, which a
        // text-mode stream there reads as LF alone. Do the same here so every
        // platform hands the compiler the same text. Only a CR that the LF
        // really followed goes: a lone CR before the end of the file stays.
        if (!theFile.eof() && !line.empty() && line.back() == '\r') line.pop_back();
        allLines += line;
        allLines += '\n';
    }
    theFile.close();
    // Shader sources reach OpenGL as zero-terminated texts, so a NUL byte in
    // the file ends the text here already.
    return std::string(allLines.c_str());
}
