/*
 * Turns argv into an Options record and supplies the usage text. parseOptions walks the arguments
 * once, left to right, storing each recognised option and passing everything else to takeInput.
 * Checks that need the whole command line, the module choice and whether an output is present, run
 * only after the loop. Every bad value stops parsing by throwing ToolError with the bad-input exit
 * code.
 */
#include "render_options.h"

#include "render_error.h"
#include "tool_arguments.h"

#include <cstdlib>

namespace orvo::render {

namespace {

// NAME=TEXT of --audio-drive and --onset.
std::pair<std::string, std::string> parseNamed(const std::string& option, const std::string& text, const char* example) {
    // Splits at the first '=', so NAME cannot contain '=' but TEXT can: "A=1=2" gives "A" and
    // "1=2".
    const size_t eq = text.find('=');
    // Text that starts with '=' has an empty NAME and is refused. An empty TEXT after the '='
    // passes through this function.
    if (eq == std::string::npos || eq == 0)
        badInput(option + " wants " + example + ", not \"" + text + "\"");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

// Milliseconds from 0 to 10 s, returned in seconds.
double parseMilliseconds(const std::string& option, const std::string& text) {
    char* end = nullptr;
    // strtod stops at the first character it cannot read, so end shows whether the whole text was
    // a number.
    const double value = std::strtod(text.c_str(), &end);
    // An empty text leaves end on its terminating '\0', so it needs its own test. The negated
    // range test also refuses NaN, because every comparison with NaN is false. "250" passes and
    // "250ms" fails.
    if (text.empty() || *end != '\0' || !(value >= 0 && value <= 10000))
        badInput(option + " wants milliseconds from 0 to 10000, not \"" + text + "\"");
    // For example, 250 becomes 0.25 seconds.
    return value / 1000;
}

}  // namespace

// A single-valued option given twice keeps its last value, while --set, --audio-drive and --onset
// accumulate in command-line order.
Options parseOptions(int argc, char** argv) {
    Options options;
    bool haveInput = false;
    ArgumentReader args(argc, argv);
    while (args.next()) {
        const std::string& arg = args.arg();
        auto takeValue = [&] { return args.value(); };
        // --help, --version and --list-params only set flags here; parsing carries on, so a bad
        // argument after them still throws.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "-o" || arg == "--output") {
            // The output is kept exactly as given; its form (a pattern, one PNG or a video) is not
            // judged here.
            options.output = takeValue();
        } else if (arg == "--frames") {
            options.frames = parseCount(arg, takeValue());
        } else if (arg == "--start") {
            options.start = parseCount(arg, takeValue(), 0);
        } else if (arg == "--size") {
            parseSize(takeValue(), &options.width, &options.height);
        } else if (arg == "--fps") {
            options.fps = parsePositive(arg, takeValue(), 1000);
        } else if (arg == "--bpm") {
            options.bpm = parseBpm(takeValue(), &options.bpmAuto);
        } else if (arg == "--codec") {
            options.codec = takeValue();
            // Only the three codec names are checked here; whether the codec suits the output's
            // container is not decided in this function.
            if (options.codec != "h264" && options.codec != "prores" && options.codec != "png")
                badInput("--codec wants h264, prores or png, not \"" + options.codec + "\"");
        } else if (arg == "--set") {
            // Each --set is parsed on its own and appended, so a later --set of the same parameter
            // comes after an earlier one in settings.
            options.settings.push_back(parseSetting(takeValue()));
        } else if (arg == "--keys") {
            // Only the path is kept; the file is not opened here.
            options.keysFile = takeValue();
        } else if (arg == "--audio") {
            options.audio = takeValue();
            // An empty --audio is refused at once; whether the file exists is not checked here.
            if (options.audio.empty()) badInput("--audio wants a sound or video file");
        } else if (arg == "--no-audio") {
            // --no-audio and --audio are stored separately, and this function does not refuse the
            // pair.
            options.noAudio = true;
        } else if (arg == "--audio-drive") {
            // Only the NAME=TEXT split happens here. LOW:HIGH and VALUE:DECAY stay as text, and
            // the message's example shows the expected form.
            options.drives.push_back(parseNamed(arg, takeValue(), "NAME=LOW:HIGH (like --audio-drive Debris=0:1)"));
        } else if (arg == "--onset") {
            options.onsets.push_back(parseNamed(arg, takeValue(), "NAME=VALUE[:DECAY] (like --onset Debris=1:0.5s)"));
        } else if (arg == "--drive-attack") {
            // Stored in seconds: "--drive-attack 20" becomes 0.02.
            options.driveAttack = parseMilliseconds(arg, takeValue());
        } else if (arg == "--drive-release") {
            options.driveRelease = parseMilliseconds(arg, takeValue());
        } else if (arg == "--contact-sheet") {
            // The paths of --contact-sheet and --save-input are kept unchecked.
            options.contactSheet = takeValue();
        } else if (arg == "--save-input") {
            options.saveInput = takeValue();
        } else if (arg == "--list-params") {
            options.listParams = true;
        } else if (arg == "--plugin") {
            // The plugin path is kept as given; the default search is not done here.
            options.plugin = takeValue();
        } else if (arg == "--effect") {
            options.effect = parseEffectFile(takeValue());
        } else {
            // Anything not matched above, including an unknown option, goes to takeInput together
            // with haveInput, which persists across the loop.
            takeInput(args, &options.input, &haveInput);
        }
    }
    // Checked after the loop, so --plugin and --effect are judged together whatever their order.
    checkModuleChoice(options.plugin, options.effect);
    // An output is needed only when something will be rendered: --help, --version and
    // --list-params can each run without -o.
    if (!options.help && !options.version && !options.listParams && options.output.empty())
        badInput("no output given: add -o OUTPUT (like -o out/f_%04d.png or -o clip.mp4)");
    return options;
}

// The raw string keeps the text's indentation and line breaks exactly as written. Its option list
// mirrors the branches of parseOptions, so an option added there needs its line here too.
std::string helpText() {
    return R"(orvo-render: renders a clip through the Orvo Gold plugin, frame by frame, in a headless
OpenGL 4.1 context, driving the plugin only through its FFGL entry point as a VJ host does.

Usage: orvo-render [INPUT] -o OUTPUT [options]
  or:  orvo-render [INPUT] --list-params [options]

INPUT (optional):
  none                 the built-in demo clip: a keyed performer who walks in, stops, waves,
                       turns, crouches and walks out (9 s loop; alpha 1 on the body, 0 around it)
  frames/%04d.png      an image sequence (PNG, with or without alpha); it starts at the
                       first number from 0 to 9 that exists and runs until a number is missing
  still.png            one picture, repeated for --frames
  clip.mov, clip.mp4   a video, decoded by ffmpeg; alpha is kept where the file has it, and
                       its sound goes into a video output

OUTPUT:
  out/f_%04d.png       a PNG sequence with alpha, numbered from 1
  frame.png            a single frame (with --frames 1)
  clip.mp4             H.264 video, composited over black, for viewing (an odd width or
                       height is padded by one pixel)
  clip.mov             ProRes 4444 with alpha (or PNG-in-MOV with --codec png)
  A video output carries the sound (the input's, or --audio's) over the rendered frames, in sync
  with them: shorter sound is padded with silence, longer sound is cut. It is copied as it is
  where the container takes it and a copy ends within a frame of the pictures, else encoded:
  AAC at 256 kbit/s in .mp4, 24-bit PCM in .mov. PNG outputs have no sound.

Options:
  -o, --output FILE        where the frames go (see OUTPUT)
  --frames N               frames to render (default: the whole input; the demo: one loop)
  --start N                skip the first N frames of the input: host time starts at N/F s
                           (output files are still numbered from 1)
  --size WxH               host viewport, the size of the output (default: the input's size;
                           the demo: 640x360)
  --fps F                  frame rate: host time advances 1/F s per frame (default: the
                           video's rate, else 30)
  --bpm B|auto             tempo sent as beat info (default 120, 4 beats to the bar); auto: the
                           sound's tempo (found by aubio), with a bar starting on its first beat
  --set NAME=VALUE         set a parameter before the first frame; NAME is its name or display
                           name, an option takes its label (--set Material=Viscous)
  --set NAME=V@T[,V@T...]  keyframes: VALUE at TIME, in seconds of output time (1.5s) or output
                           frames (45f; frame 0 is the first one rendered); numbers are linear
                           between keys, options and booleans step at their keys, and the first
                           and last values hold before and after (--set Mix=0@0s,1@2s)
  --keys FILE.json         keyframes for many parameters (see KEYS FILE); --set comes after it
  --audio FILE             the sound from this file (a music track, or another video's sound)
                           instead of the input's own; it is cut from the same host time as the
                           pictures, so --start skips it too
  --no-audio               no sound in the output (the sound still drives what it drives)
  --audio-drive NAME=LOW:HIGH
                           the parameter follows the sound's loudness: the RMS level over each
                           frame's span, -48 dBFS and below giving LOW and 0 dBFS giving HIGH
  --drive-attack MS        how fast a driven value rises (time constant, default 20 ms)
  --drive-release MS       how fast it falls back (default 250 ms)
  --onset NAME=VALUE[:DECAY]
                           on every onset found in the sound (by aubio), the parameter jumps to
                           VALUE and falls back over DECAY (default 0.3s; like 0.5s or 12f) to
                           its keyed, driven or resting value; an option or boolean holds VALUE
                           for DECAY
  --codec C                video codec: h264 (.mp4), prores or png (.mov)
  --contact-sheet FILE.png
                           also write a grid of frames with their numbers
  --save-input PATTERN     also write every input frame as handed to the plugin, as a PNG
                           sequence with alpha (like in/f_%04d.png)
  --list-params            print the plugin's parameters (type, range, default, options, and
                           the value at the first frame), then the animation it would play, the
                           sound, the beat info and the onsets found, and exit
  --plugin PATH            the plugin module (default: OrvoGold.so beside this program, else
                           in ../lib/orvo-gold/ from its folder, else the one built with it)
  --effect FILE.glsl       render an effect of the family written as one GLSL file (a main()
                           that reads i_uv and writes fragColor, with the common library),
                           through the whole frame pipeline, instead of the Gold look
  -h, --help               this text
  --version                the version of this program and the module it would load

KEYS FILE (--keys): one JSON object whose members are parameter names, each with one value
kept for the whole render or a list of [TIME, VALUE] keys in time order:
  {
    "Mix":      [["0s", 0], ["2s", 1]],
    "Material": [["0s", "None"], ["45f", "Viscous"]],
    "Bands":    8
  }
VALUE is a number, an option's label, or true/false; // and /* */ comments are allowed. A bad
file is refused with its line.

Examples:
  orvo-render -o demo.mp4 --size 640x360 --frames 240
      the demo clip as an H.264 video
  orvo-render -o still.png --start 90 --frames 1 --save-input input_%d.png
      one frame from 90 frames in, and the input handed to the plugin for it
  orvo-render dancer.mov -o gold.mov --set Material=Viscous --set "Render Scale=50%"
      a keyed video to ProRes 4444 with alpha, viscous debris, the main pass at half size
  orvo-render frames/%04d.png -o out/f_%04d.png --set Bands=8 --contact-sheet sheet.png
      a PNG sequence to a PNG sequence, with a contact sheet
  orvo-render --list-params
      the parameters, their ranges and options
  orvo-render --effect examples/mask_outline.glsl -o outline.mp4 --frames 60
      an effect written as a GLSL file, through the whole frame pipeline
  orvo-render dancer.mov --audio music.mp3 -o music-video.mp4 --bpm auto \
      --set Material=Fragment --set Debris=0.1 --onset Debris=1:0.4s \
      --audio-drive Rim_3D=0:0.6 --set Mix=0@0s,1@1s
      a music video in one command: the performer fades into gold over the first second,
      sheds debris on the beats (every onset of the music), the rim glows with its loudness,
      and the music plays under it
  orvo-render clip.mp4 -o part.mp4 --start 48 --frames 96
      frames 48 to 143 of a clip, its sound cut to the same span

Exit codes: 0 done; 2 bad usage, parameter, key or input (checked before the first frame); 1
render failure. Nothing is left at OUTPUT when a render fails, and an earlier file there stays.
)";
}

}  // namespace orvo::render
