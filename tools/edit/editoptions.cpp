// Command-line parsing for orvalith-edit. Every mistake gets one line naming
// the option and what was expected; the caller prints it and exits 2.
#include "editoptions.h"

// The capture tool's option reader, scene lookup and value parsers: both
// tools read their command lines alike.
#include "options.h"

namespace {

// Both lists go to readOption, which needs to know which options take a value. A name added to
// either also needs a branch in parseEditOptions: the chain there has no final else, so a name
// without one would simply have no effect.
const std::vector<std::string> valueOptions = {"--scene", "--time", "--size", "--shaders", "--still"};
const std::vector<std::string> flagOptions = {"--fullscreen", "--loop", "--mute", "--paused"};

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// Takes one option per turn from readOption, then checks its value and stores it in the result.
// The first mistake ends the parse with its message in `error`; an empty `error` means the options
// can be used.
ParsedEditOptions parseEditOptions(const std::vector<std::string>& args) {
    ParsedEditOptions result;
    EditOptions& o = result.options;
    // Returns a copy of the result with the message filled in. Options read before the mistake
    // stay set in it, so callers must look at `error` first.
    auto fail = [&result](const std::string& message) {
        result.error = message;
        return result;
    };
    // Lives outside the loop so that readOption gets the same list for every option of the command
    // line.
    std::vector<std::string> seen;
    bool help = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const OptionWord word = readOption(args, i, valueOptions, flagOptions, seen);
        if (!word.error.empty()) return fail(word.error);
        if (word.help) {
            // Only noted here, not returned at once, so a mistake later on the line is still
            // reported in place of the help.
            help = true;
            continue;
        }
        const std::string& name = word.name;
        const std::string& value = word.value;

        if (name == "--fullscreen") {
            o.fullscreen = true;
        } else if (name == "--loop") {
            o.loop = true;
        } else if (name == "--mute") {
            o.mute = true;
        } else if (name == "--paused") {
            o.paused = true;
        } else if (name == "--scene") {
            // The lookup serves only as a check; the name is what gets stored, not the entry
            // found.
            if (!findScene(value).entry)
                return fail("unknown scene " + quoted(value) + "; scenes: " + sceneNameList());
            o.sceneName = value;
        } else if (name == "--time") {
            if (!parseSeconds(value, o.time))
                return fail("malformed time " + quoted(value) + " for --time: expected seconds, e.g. 143.1");
            // Checked apart from the parse so that a well-formed negative number gets a message of
            // its own.
            if (o.time < 0) return fail("--time must not be negative");
            // Tells an explicit `--time 0` from no --time at all.
            o.hasTime = true;
        } else if (name == "--size") {
            // Unlike parseSeconds, readSize hands back the message itself, empty on success.
            const std::string error = readSize(value, o.width, o.height);
            if (!error.empty()) return fail(error);
        } else if (name == "--shaders" || name == "--still") {
            // An empty name is refused here because it could not be told from the option being
            // absent.
            if (value.empty())
                return fail(name + " needs a " + (name == "--still" ? "file" : "directory") + " name");
            (name == "--shaders" ? o.shaders : o.still) = value;
        }
    }
    // Help drops everything else given: `--mute --help` leaves mute false and only help set.
    if (help) {
        o = EditOptions();
        o.help = true;
    }
    return result;
}

// The default shader directory and the scene names are filled in on each call. The rest is fixed
// text, so a change to the option lists or to the default size must be repeated here by hand.
std::string editHelpText(const std::string& defaultShaders) {
    return "Usage: orvalith-edit [options]\n"
           "Plays the show in a window with a timeline you can move on, the music in step, and\n"
           "shaders that reload when their files change. Run it from the build directory.\n"
           "\n"
           "Options:\n"
           "  --scene NAME      open this scene (default: the show from its start)\n"
           "  --time T          start at T seconds: show time, or scene time with --scene\n"
           "  --size WxH        picture size (default 1280x720)\n"
           "  --fullscreen      full screen instead of a window\n"
           "  --shaders DIR     read and watch the shader files in DIR (default: " +
           defaultShaders +
           ")\n"
           "  --loop            repeat the current scene\n"
           "  --mute            no music\n"
           "  --paused          start paused\n"
           "  --still FILE      where P writes the picture on screen (default: SCENE-TIME.png\n"
           "                    in the directory the editor was started from)\n"
           "  --help            this text\n"
           "\n"
           "Keys: Space pause/play; Left/Right 1 s back/forward (with Shift 10 s); Page Up/Down\n"
           "previous/next scene's start; comma/period one frame back/forward (pauses); Home the\n"
           "show's start; L loop this scene; R reload now; P write the picture to a PNG; Escape quit.\n"
           "\n"
           "Scenes: " +
           sceneNameList() +
           ".\n"
           "Exit status: 0 after Escape or closing the window, 1 when the window system or the\n"
           "run directory fails, 2 bad options.\n";
}
