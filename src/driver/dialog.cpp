// The start-up dialog: two questions on the console before any window exists.
//
// Answers are read with the same semantics as the console conventions our
// viewers know: one non-blank character per choice (the rest of the line stays
// for the next read) and one whole line per number. End of input ends the
// dialog with ConsoleClosed instead of asking forever.
#include "driver/dialog.h"

#include <cctype>
#include <climits>
#include <string>

namespace {

// Reads a leading decimal integer the way the standard string-to-int
// conversion does: white space skipped, optional sign, digits, rest ignored.
// False when there is no digit or the value does not fit 32 bits.
bool parseLeadingInt(const std::string& text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t firstDigit = i;
    int64_t magnitude = 0;
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit) return false;
        ++i;
    }
    if (i == firstDigit) return false;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace

bool askChoice(char yes, char no, std::istream& in, std::ostream& out) {
    char c = '0';
    for (;;) {
        if (!(in >> c)) throw ConsoleClosed{};
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == yes) return true;
        if (c == no) return false;
        out << "Write either " << yes << " or " << no << std::endl;
    }
}

int32_t askNumber(std::istream& in, std::ostream& out) {
    std::string input;
    for (;;) {
        if (!std::getline(in, input)) throw ConsoleClosed{};
        int32_t value = 0;
        if (parseLeadingInt(input, value)) return value;
        // The answer line of the previous question usually leaves an empty
        // remainder behind; that one is skipped without a word.
        if (!input.empty()) out << "Invalid number" << std::endl;
    }
}

ScreenConfig askScreenConfig(std::istream& in, std::ostream& out) {
    ScreenConfig screen;
    out << "Do you want to play the demo Fullscreen? (y/n)" << std::endl;
    screen.fullscreen = askChoice('y', 'n', in, out);
    screen.width = 1920;
    screen.height = 1080;
    out << "Default resolution is 1920x1080. Accept (a) or change (c)" << std::endl;
    if (askChoice('c', 'a', in, out)) {
        out << "Give width in pixels:" << std::endl;
        screen.width = askNumber(in, out);
        out << "Give height in pixels:" << std::endl;
        screen.height = askNumber(in, out);
    }
    return screen;
}
