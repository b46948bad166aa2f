// Strict number reading for the score (see number.h).
#include "number.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace synth {

bool parseNumber(const std::string& word, double& out) {
  if (word.empty() || word.size() > 64) return false;
  // strtod also accepts "inf", "nan" and hex floats; a score has no use for them.
  for (char c : word) {
    const bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    if (!ok) return false;
  }
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (end != word.c_str() + word.size() || errno == ERANGE || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace synth
