// media/layout.txt: the numbers of layout.h as plain text, for shader authors.
#pragma once
#include <string>

namespace meshgen {

std::string layoutText();

}  // namespace meshgen
