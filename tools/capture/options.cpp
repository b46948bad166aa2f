// Command-line parsing for orvalith-capture. Every mistake gets one line that
// names the option and what was expected; the caller prints it and exits 2.
#include "options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "progress.h"

namespace {

// Parsing has two stages. readOption() turns the arguments into name and value pairs, refusing
// unknown or repeated names, and parseCaptureOptions() stores each value and, after the last one,
// checks which options go together. The small readers for counts, seconds and sizes leave their
// outputs untouched on bad text. The rest builds the help: scene names and lengths, and a command
// for running without a display, worked out from the current directory. Errors travel as strings,
// where empty means success.
constexpr int maxDimension = 8192;
constexpr int maxFps = 240;

// Each name here needs its own branch in parseCaptureOptions(): one without a branch falls through
// to the last case there and is taken for an output file, in the end for --sheet.
const std::vector<std::string> valueOptions = {"--size", "--fps", "--video", "--frames", "--scene",
                                               "--time", "--png",  "--sheet", "--from",  "--to"};
const std::vector<std::string> flagOptions = {"--estimate"};

bool listed(const std::string& name, const std::vector<std::string>& names) {
    for (const std::string& n : names)
        if (name == n) return true;
    return false;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The parts of an absolute path, with "." and ".." resolved.
std::vector<std::string> pathParts(const std::string& path) {
    std::vector<std::string> parts;
    size_t begin = 0;
    // `<=` lets the loop also handle the part after a final slash, which is empty and dropped; end
    // + 1 then passes the size and ends it. "/a/./b/../c" gives a, c.
    while (begin <= path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(begin, end - begin);
        if (part == "..") {
            // A ".." at the root has nothing to remove and is ignored, as the file system does.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    return parts;
}

std::string secondsText(double s) {
    char text[32];
    // %g drops trailing zeros: 10 prints as "10" and 15.6 as "15.6".
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

// "intro 15.6, weights 10, ..." wrapped to lines of at most `width`
// characters, each starting with `indent`.
std::string sceneLengthList(const std::string& indent, size_t width) {
    std::string text, line = indent;
    for (int i = 0; i < 10; ++i) {
        const std::string item = std::string(scenes[i].name) + " " + secondsText(playedSceneSeconds[i]) +
                                 (i < 9 ? "," : "");
        // The 1 is the space before the item. A line breaks only if it already holds an item, so
        // one wider than `width` gets a line of its own instead of leaving an empty one before it.
        if (line.size() > indent.size() && line.size() + 1 + item.size() > width) {
            text += line + "\n";
            line = indent;
        }
        line += (line.size() > indent.size() ? " " : "") + item;
    }
    return text + line + "\n";
}

// `text` as one word for a shell: quoted unless plain.
std::string shellWord(const std::string& text) {
    for (char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+", c))) {
            std::string quotedText = "'";
            // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
            // escaped quote and opens it again: it's becomes 'it'\''s'.
            for (char q : text) quotedText += q == '\'' ? std::string("'\\''") : std::string(1, q);
            return quotedText + "'";
        }
    }
    return text;
}

double showSeconds() {
    double sum = 0;
    for (double s : playedSceneSeconds) sum += s;
    return sum;
}

}  // namespace

bool parseCount(const std::string& text, long& value) {
    // Nine digits at most, so the largest value, 999999999, fits even a 32-bit long and strtol
    // cannot overflow. Signs and spaces fail the digit test below.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

bool parseSeconds(const std::string& text, double& value) {
    // strtod would skip leading white space, so it is refused here first.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    // strtod also reads hexadecimal ("0x1p3"); seconds are written in decimal.
    if (text.find_first_of("xXpP") != std::string::npos) return false;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The number has to reach the end of the text, which refuses "7.5s"; isfinite() refuses "inf"
    // and "nan", which strtod accepts. Negative values pass and are left to the caller.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::string readSize(const std::string& text, int& width, int& height) {
    // Split at the first x. In "1280x720x3" the height part is "720x3", which parseCount()
    // refuses.
    const size_t x = text.find('x');
    long w = 0, h = 0;
    if (x == std::string::npos || !parseCount(text.substr(0, x), w) || !parseCount(text.substr(x + 1), h))
        return "malformed size " + quoted(text) + ": expected WIDTHxHEIGHT, e.g. 1280x720";
    if (w < 1 || h < 1 || w > maxDimension || h > maxDimension)
        return "size " + text + " is out of range: width and height go from 1 to " + std::to_string(maxDimension);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return "";
}

// Reads the option at args[i]. When the value is a separate argument, `i` is moved onto it, so the
// caller's own ++i then goes to the next option. `seen` has to be the same vector for all calls on
// one command line, as it carries the names already used.
OptionWord readOption(const std::vector<std::string>& args, size_t& i, const std::vector<std::string>& valueNames,
                      const std::vector<std::string>& flagNames, std::vector<std::string>& seen) {
    OptionWord word;
    // Resets the word first, so a failed result carries the message and nothing half-filled.
    auto fail = [&word](const std::string& message) {
        word = OptionWord();
        word.error = message;
        return word;
    };
    std::string name = args[i];
    // Returned before the duplicate check, so --help may be repeated.
    if (name == "--help" || name == "-h") {
        word.help = true;
        return word;
    }
    if (name.rfind("--", 0) != 0) return fail("unexpected argument " + quoted(name) + " (see --help)");
    std::string value;
    bool hasValue = false;
    // Split at the first "=", so a value may contain more of them: "--png=a=b.png" names the file
    // a=b.png.
    const size_t eq = name.find('=');
    if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
        hasValue = true;
    }
    const bool flag = listed(name, flagNames);
    if (!flag && !listed(name, valueNames)) return fail("unknown option " + quoted(name) + " (see --help)");
    if (flag && hasValue) return fail(name + " takes no value");
    if (!flag && !hasValue) {
        if (i + 1 >= args.size()) return fail(name + " needs a value (see --help)");
        // The next argument is taken whatever it looks like. That way "--from -3" arrives as a
        // number and gets the message about negative times, not one about an unknown option.
        value = args[++i];
    }
    // Compared after the value has been cut off, so "--fps=30 --fps 60" counts as given twice.
    for (const std::string& s : seen)
        if (s == name) return fail(name + " is given twice");
    seen.push_back(name);
    word.name = name;
    word.value = value;
    return word;
}

// Matched to scenes[] by index in the help text, so a change to the order there must be made here
// too. The ten add up to 235.6.
const double playedSceneSeconds[10] = {15.6, 10, 12, 22.5, 20, 63, 6, 31.5, 47, 8};

// Drops the common leading parts, climbs once for each part left in `from`, then descends: from
// /a/b/run to /a/b/scripts/x.sh gives ../scripts/x.sh.
std::string relativePath(const std::string& from, const std::string& to) {
    const std::vector<std::string> a = pathParts(from), b = pathParts(to);
    size_t common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
    // With not even the first directory in common, `to` is returned as it was given.
    if (common == 0) return to;
    std::string path;
    for (size_t i = common; i < a.size(); ++i) path += "../";
    for (size_t i = common; i < b.size(); ++i) path += b[i] + (i + 1 < b.size() ? "/" : "");
    if (path.empty()) return ".";
    // If `to` is a directory above `from`, the path is only climbs and ends in a slash: /a/b/c to
    // /a gives "../../", trimmed to "../..".
    if (path.back() == '/') path.pop_back();
    return path;
}

std::string displayCommand() {
    const std::string script = std::string(ORVALITH_SCRIPTS_DIR) + "/with-display.sh";
    const std::string tool = " ./orvalith-capture";
    char here[4096];
    // Without an executable script at the configured place, or without a readable current
    // directory, the help falls back to a fixed path as seen from the source tree.
    if (access(script.c_str(), X_OK) != 0 || !getcwd(here, sizeof here)) return "scripts/with-display.sh" + tool;
    // The tool reads shaders/ and media/ from its working directory: away
    // from a run directory (media/ is only ever made in one; the sources
    // have a shaders/ too), the way starts with going to the build's own.
    std::string from = here, cd;
    struct stat st;
    if (!(stat("media", &st) == 0 && S_ISDIR(st.st_mode)) && stat(ORVALITH_RUN_DIR, &st) == 0) {
        cd = "cd " + shellWord(relativePath(here, ORVALITH_RUN_DIR)) + " && ";
        // The script's path must hold from where the shell will be after the cd, not from where it
        // is now.
        from = ORVALITH_RUN_DIR;
    }
    std::string path = relativePath(from, script);
    // A bare name would be looked up on PATH, not here.
    if (path.find('/') == std::string::npos) path = "./" + path;
    return cd + shellWord(path) + tool;
}

// An unknown name gives a null entry, which parsing turns into an error. Only the show's scenes
// get a position and a camera number here; a test scene keeps the defaults, and callers recognise
// it by its negative position.
SceneChoice findScene(const std::string& name) {
    SceneChoice choice;
    for (int i = 0; i < 10; ++i) {
        if (name == scenes[i].name) {
            choice.entry = &scenes[i];
            choice.position = i;
            choice.cameraNumber = i + 1;
            return choice;
        }
    }
    for (const PlayEntry& e : testScenes) {
        if (name == e.name) {
            choice.entry = &e;
            return choice;
        }
    }
    return choice;
}

std::string sceneNameList() {
    std::string list;
    for (int i = 0; i < 10; ++i) list += (i ? ", " : "") + std::string(scenes[i].name);
    list += "; test scenes: ";
    for (size_t i = 0; i < 2; ++i) list += (i ? ", " : "") + std::string(testScenes[i].name);
    return list;
}

ParsedOptions parseCaptureOptions(const std::vector<std::string>& args) {
    ParsedOptions result;
    CaptureOptions& o = result.options;
    // The options read so far stay in the result, so a caller has to look at the error before
    // using them.
    auto fail = [&result](const std::string& message) {
        result.error = message;
        return result;
    };

    std::vector<std::string> seen;
    std::vector<std::string> outputs;
    bool help = false;
    bool fpsGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const OptionWord word = readOption(args, i, valueOptions, flagOptions, seen);
        if (!word.error.empty()) return fail(word.error);
        if (word.help) {
            // Parsing goes on after --help, so a mistake elsewhere on the line is still reported
            // instead of the help.
            help = true;
            continue;
        }
        const std::string& name = word.name;
        const std::string& value = word.value;

        if (name == "--estimate") {
            o.estimate = true;
        } else if (name == "--size") {
            const std::string error = readSize(value, o.width, o.height);
            if (!error.empty()) return fail(error);
        } else if (name == "--fps") {
            long f = 0;
            if (!parseCount(value, f) || f < 1 || f > maxFps)
                return fail("malformed frame rate " + quoted(value) +
                            ": expected a whole number of frames per second from 1 to " + std::to_string(maxFps));
            o.fps = static_cast<int>(f);
            fpsGiven = true;
        } else if (name == "--scene") {
            if (!findScene(value).entry)
                return fail("unknown scene " + quoted(value) + "; scenes: " + sceneNameList());
            // Only the name is kept; the captures look it up again and can count on finding it.
            o.sceneName = value;
        } else if (name == "--time" || name == "--from" || name == "--to") {
            double t = 0;
            if (!parseSeconds(value, t)) return fail("malformed time " + quoted(value) + " for " + name +
                                                     ": expected seconds, e.g. 7.5");
            if (name == "--time") {
                o.hasTime = true;
                o.time = t;
            } else if (name == "--from") {
                o.hasFrom = true;
                o.from = t;
            } else {
                o.hasTo = true;
                o.to = t;
            }
        } else {
            if (value.empty()) return fail(name + " needs a file name");
            // Collected and not refused at once, so the message can name both. Since a repeated
            // option has already failed, two entries are two different outputs.
            outputs.push_back(name);
            o.output = value;
            if (name == "--video") o.mode = CaptureMode::Video;
            else if (name == "--frames") o.mode = CaptureMode::Frames;
            else if (name == "--png") o.mode = CaptureMode::Still;
            else o.mode = CaptureMode::Sheet;
        }
    }

    if (help) {
        // No branch above selects the help mode: it is what a fresh CaptureOptions starts with.
        // The reset also skips the checks below, so --help works next to an incomplete command.
        o = CaptureOptions();
        return result;
    }
    if (outputs.empty()) return fail("nothing to do: give one of --video, --frames, --png or --sheet (see --help)");
    if (outputs.size() > 1) return fail(outputs[0] + " and " + outputs[1] + " cannot be combined: give one output");

    const bool moving = o.mode == CaptureMode::Video || o.mode == CaptureMode::Frames;
    if (o.estimate && !moving) return fail("--estimate goes with --video or --frames");
    if (o.mode == CaptureMode::Still) {
        // Whether the time lies within the scene is checked by captureStill(), once the scene's
        // length is known.
        if (o.sceneName.empty() || !o.hasTime) return fail("--png needs --scene NAME and --time SECONDS");
        if (o.hasFrom || o.hasTo) return fail("--from and --to go with --video or --frames, not --png");
        if (fpsGiven) return fail("--fps has no meaning for a single still");
    }
    if (o.mode == CaptureMode::Sheet) {
        // --estimate has already been refused above, so it is not listed here.
        if (!o.sceneName.empty() || o.hasTime || o.hasFrom || o.hasTo || fpsGiven)
            return fail("--sheet always shows the ten scenes at 20, 50 and 80 %: only --size goes with it");
    }
    if (moving) {
        if (o.hasTime) return fail("--time goes with --png; a video or frames take --from and --to");
        // 4:2:0 stores colour at half the width and height, so 1281x720 would leave half a colour
        // sample per row. PNG frames have no such limit.
        if (o.mode == CaptureMode::Video && (o.width % 2 || o.height % 2))
            return fail("a video needs an even width and height (H.264 in 4:2:0), not " + std::to_string(o.width) +
                        "x" + std::to_string(o.height));
        if (o.hasFrom && o.from < 0) return fail("--from must not be negative");
        if (o.hasTo && o.to < 0) return fail("--to must not be negative");
        // Equal values are allowed, as --to is inclusive: from 2 to 2 at 60 fps is the single
        // frame 120.
        if (o.hasFrom && o.hasTo && o.from > o.to) return fail("--from is later than --to");
        // The name is tested first, because an empty one, meaning the whole show, has no position
        // either.
        if (!o.sceneName.empty() && findScene(o.sceneName).position < 0 && !o.hasTo)
            return fail("the test scene " + o.sceneName + " plays for hours: give --to SECONDS");
    }
    return result;
}

// The display command is passed in, so the text does not itself depend on the directory it is
// asked for in. Scene names, lengths and the progress step come from the program's data, but the
// defaults of 1280x720 and 60 are typed out and have to be kept in step with CaptureOptions by
// hand.
std::string helpText(const std::string& displayCommand) {
    return "Usage: orvalith-capture [--size WxH] [--fps N] [--scene NAME] [--from S] [--to S]\n"
           "                        [--estimate] (--video FILE | --frames DIR)\n"
           "       orvalith-capture [--size WxH] --scene NAME --time T --png FILE\n"
           "       orvalith-capture [--size WxH] --sheet FILE\n"
           "Renders the show offline, frame by frame, with the same scenes, camera and post\n"
           "passes as orvalith, in an invisible window. Run it from the build directory, where\n"
           "it finds shaders/ and media/; on a machine without a display, under Xvfb:\n"
           "  " + displayCommand + " ...\n"
           "\n"
           "Output, one of:\n"
           "  --video FILE            MP4 (H.264 + AAC) with media/orvalith.wav as its sound\n"
           "  --frames DIR            the same frames as numbered PNGs (frame-000000.png, ...)\n"
           "  --png FILE              one still of --scene NAME at --time T seconds (0 to its length)\n"
           "  --sheet FILE            a contact sheet: every scene at 20, 50 and 80 % of its length\n"
           "\n"
           "Options:\n"
           "  --size WxH              picture size (default 1280x720; a video needs even numbers)\n"
           "  --fps N                 frames per second of --video and --frames (default 60)\n"
           "  --scene NAME            with --video or --frames: that scene alone, its music\n"
           "                          included; with --png: the scene of the still\n"
           "  --from S                start at S seconds of show time (of scene time with --scene)\n"
           "  --to S                  end at S seconds, inclusive: a frame at exactly S is drawn\n"
           "  --estimate              with --video or --frames: time a few frames of every scene\n"
           "                          first, say how long the capture will take, and weigh the\n"
           "                          time left by scene\n"
           "  --help                  this text\n"
           "\n"
           "Scenes, in play order, with their lengths in seconds (" + secondsText(showSeconds()) + " in all):\n" +
           sceneLengthList("  ", 80) +
           "Test scenes, not played, endless (give --to): " + testScenes[0].name + ", " + testScenes[1].name +
           "\n"
           "\n"
           "Timing: frame j is at show time j/fps, in step with the music; a frame on a cut is the next scene's.\n"
           "Progress: a bar when standard error is a terminal, else a line every " + std::to_string(lineStepPercent) +
           " %.\n"
           "Exit status: 0 done, 1 rendering or encoding failed, 2 bad options or a missing tool or file;\n"
           "nothing half-written is left behind.\n";
}
