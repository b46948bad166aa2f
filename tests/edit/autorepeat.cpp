// Turns the X server's key autorepeat off for a test that sends keys, and
// back on. Under a heavy load the press and release of a sent key can lie
// far enough apart for the server to repeat the key, and a repeated seek
// would move the editor further than the test asked.
//
//   edit_autorepeat off   prints the setting it found ("on" or "off")
//   edit_autorepeat on
//
// Exit status 0, or 1 with a line on standard error.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool off = argc == 2 && std::strcmp(argv[1], "off") == 0;
    if (argc != 2 || (!off && std::strcmp(argv[1], "on") != 0)) {
        std::fprintf(stderr, "usage: edit_autorepeat off|on\n");
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "edit_autorepeat: cannot open the X display\n");
        return 1;
    }
    if (off) {
        XKeyboardState state;
        XGetKeyboardControl(display, &state);
        std::printf("%s\n", state.global_auto_repeat == AutoRepeatModeOn ? "on" : "off");
        XAutoRepeatOff(display);
    } else {
        XAutoRepeatOn(display);
    }
    XCloseDisplay(display);
    return 0;
}
