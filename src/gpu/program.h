// Building GLSL programs from source texts, and the one link diagnostic.
#pragma once
#include <cstdint>
#include <string>

struct ProgramNames {
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    uint32_t program = 0;
};

ProgramNames buildProgram(const std::string& vertexText, const std::string& fragmentText);

// True when linked. Otherwise the program is deleted and its log is written to
// standard output, each character followed by a blank.
bool checkLinkStatus(uint32_t program);
