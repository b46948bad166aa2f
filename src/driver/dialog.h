// The start-up dialog on the console: full screen or not, and the resolution.
#pragma once
#include <cstdint>
#include <iostream>

#include "common/screenconfig.h"

// Thrown when the console reaches end of input before a question is answered.
struct ConsoleClosed {};

ScreenConfig askScreenConfig(std::istream& in = std::cin, std::ostream& out = std::cout);
bool askChoice(char yes, char no, std::istream& in = std::cin, std::ostream& out = std::cout);
int32_t askNumber(std::istream& in = std::cin, std::ostream& out = std::cout);
