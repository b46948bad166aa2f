// Strict number reading for the score: the whole word must be a finite
// number, so that a typo is an error with a line number, not a silent zero.
#pragma once

#include <string>

namespace synth {

bool parseNumber(const std::string& word, double& out);

}  // namespace synth
