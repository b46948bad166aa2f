// Fuzz target for the start-up dialog: any bytes on standard input must end
// in a screen configuration or in ConsoleClosed, never in a hang or a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "driver/dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    try {
        const ScreenConfig screen = askScreenConfig(in, out);
        // Only an answer that asked to change the resolution leaves the default.
        if ((screen.width != 1920 || screen.height != 1080) &&
            out.str().find("Give height in pixels:") == std::string::npos)
            std::abort();
    } catch (const ConsoleClosed&) {
    }
    return 0;
}
