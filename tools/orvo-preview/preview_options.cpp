/*
 * Turns the command line into an Options value and supplies the usage text. Each recognised flag
 * either sets one field or reads its value through the argument reader and checks it with a shared
 * tool parser. Every other argument goes to takeInput as the input. After all arguments are read,
 * two checks that involve more than one option run: the plugin and effect-file choice, and --after
 * only together with --screenshot. helpText returns the text shown for --help.
 */
#include "preview_options.h"

#include "render_error.h"
#include "tool_arguments.h"

namespace orvo::preview {

using render::badInput;

Options parseOptions(int argc, char** argv) {
    Options options;
    // haveAfter is needed because after already defaults to 1, so the field alone cannot tell
    // whether --after was given.
    bool haveInput = false, haveAfter = false;
    render::ArgumentReader args(argc, argv);
    while (args.next()) {
        const std::string& arg = args.arg();
        // There is no early return here: the remaining arguments are still parsed, so a bad
        // argument after --help still throws.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--plugin") {
            options.plugin = args.value();
        } else if (arg == "--effect") {
            options.effect = render::parseEffectFile(args.value());
        } else if (arg == "--size") {
            render::parseSize(args.value(), &options.width, &options.height);
        } else if (arg == "--set") {
            options.settings.push_back(render::parseSetting(args.value()));
        } else if (arg == "--time-scale") {
            options.timeScale = render::parsePositive(arg, args.value(), 16);
        } else if (arg == "--bpm") {
            options.bpm = render::parseBpm(args.value());
        } else if (arg == "--paused") {
            options.paused = true;
        } else if (arg == "--screenshot") {
            options.screenshot = args.value();
            // An empty name must be refused here, because an empty screenshot field is what means
            // "no scripted run", and the request would otherwise be silently dropped.
            if (options.screenshot.empty()) badInput("--screenshot wants a file name (like --screenshot shot.png)");
        } else if (arg == "--after") {
            options.after = render::parseCount(arg, args.value());
            haveAfter = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            // Every argument not matched above, including an unknown flag, is handed to takeInput
            // along with the input field and haveInput.
            render::takeInput(args, &options.input, &haveInput);
        }
    }
    // These checks run after the loop, so the order of the flags on the command line does not
    // change the outcome.
    render::checkModuleChoice(options.plugin, options.effect);
    if (haveAfter && options.screenshot.empty()) badInput("--after counts frames before --screenshot: give both");
    return options;
}

// A raw string literal, so the line breaks and indentation reach the output exactly as written.
std::string helpText() {
    return R"(orvo-preview: the Orvo Gold plugin (or any FFGL 2.x effect, or an effect written as a GLSL
file) live in a window, with a control for each of its parameters.

Usage: orvo-preview [INPUT] [--plugin PATH | --effect FILE.glsl] [options]

INPUT (optional):
  none                 the built-in demo performer (walks, stops, waves; alpha 1 on the body)
  frames/%04d.png      a PNG sequence, looped
  clip.mov, clip.mp4   a video decoded by ffmpeg (alpha kept), looped
  /dev/video0          a V4L2 camera, through ffmpeg

Options:
  --plugin PATH            the FFGL module to run (default: OrvoGold.so beside this program,
                           else in ../lib/orvo-gold/ from its folder, else the one built with
                           it); its controls come from its own parameter answers
  --effect FILE.glsl       run an effect of the family written as one GLSL file (a main()
                           that reads i_uv and writes fragColor, with the common library)
                           through the whole frame pipeline; the file is reloaded when saved,
                           and a compile error is shown while the last good program runs on
  --size WxH               render size (default: the input's size; the demo: 640x360)
  --set NAME=VALUE         set a parameter at the start; NAME is its name or display name, an
                           option takes its label (--set Material=Viscous)
  --time-scale S           host time runs S times as fast as the clock (default 1)
  --bpm B                  tempo sent as beat info, as orvo-render sends it (default 120, 4
                           beats to the bar, the first bar starting at host time 0)
  --paused                 start paused (Step draws one frame)
  --screenshot FILE.png    save the whole window after --after N frames (default 1), then exit
  --after N                frames of the effect to draw before the screenshot
  --verbose                one line per frame shown and per reload on standard output
  -h, --help               this text
  --version                the version of this program and the module it would load

Keys: Space play or pause, Right arrow one step, R reset the parameters, F12 save a
screenshot (orvo-preview-N.png in the current folder), Escape quit.

Exit codes: 0 done; 2 bad usage, a bad parameter, or a missing or unreadable input, plugin or
effect file; 1 no display or an OpenGL or plugin failure.
)";
}

}  // namespace orvo::preview
