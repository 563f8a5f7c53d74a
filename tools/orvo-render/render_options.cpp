#include "render_options.h"

#include "render_error.h"
#include "tool_arguments.h"

namespace orvo::render {

Options parseOptions(int argc, char** argv) {
    Options options;
    bool haveInput = false;
    ArgumentReader args(argc, argv);
    while (args.next()) {
        const std::string& arg = args.arg();
        auto takeValue = [&] { return args.value(); };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "-o" || arg == "--output") {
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
            options.bpm = parsePositive(arg, takeValue(), 1000);
        } else if (arg == "--codec") {
            options.codec = takeValue();
            if (options.codec != "h264" && options.codec != "prores" && options.codec != "png")
                badInput("--codec wants h264, prores or png, not \"" + options.codec + "\"");
        } else if (arg == "--set") {
            options.settings.push_back(parseSetting(takeValue()));
        } else if (arg == "--contact-sheet") {
            options.contactSheet = takeValue();
        } else if (arg == "--save-input") {
            options.saveInput = takeValue();
        } else if (arg == "--list-params") {
            options.listParams = true;
        } else if (arg == "--plugin") {
            options.plugin = takeValue();
        } else if (arg == "--effect") {
            options.effect = parseEffectFile(takeValue());
        } else {
            takeInput(args, &options.input, &haveInput);
        }
    }
    checkModuleChoice(options.plugin, options.effect);
    if (!options.help && !options.version && !options.listParams && options.output.empty())
        badInput("no output given: add -o OUTPUT (like -o out/f_%04d.png or -o clip.mp4)");
    return options;
}

std::string helpText() {
    return R"(orvo-render: renders a clip through the Orvo Gold plugin, frame by frame, in a headless
OpenGL 4.1 context, driving the plugin only through its FFGL entry point as a VJ host does.

Usage: orvo-render [INPUT] -o OUTPUT [options]
  or:  orvo-render --list-params [--set NAME=VALUE]...

INPUT (optional):
  none                 the built-in demo clip: a keyed performer who walks in, stops, waves,
                       turns, crouches and walks out (9 s loop; alpha 1 on the body, 0 around it)
  frames/%04d.png      an image sequence (PNG, with or without alpha); it starts at the
                       first number from 0 to 9 that exists and runs until a number is missing
  still.png            one picture, repeated for --frames
  clip.mov, clip.mp4   a video, decoded by ffmpeg; alpha is kept where the file has it

OUTPUT:
  out/f_%04d.png       a PNG sequence with alpha, numbered from 1
  frame.png            a single frame (with --frames 1)
  clip.mp4             H.264 video, composited over black, for viewing (an odd width or
                       height is padded by one pixel)
  clip.mov             ProRes 4444 with alpha (or PNG-in-MOV with --codec png)

Options:
  -o, --output FILE        where the frames go (see OUTPUT)
  --frames N               frames to render (default: the whole input; the demo: one loop)
  --start N                skip the first N frames of the input: host time starts at N/F s
                           (output files are still numbered from 1)
  --size WxH               host viewport, the size of the output (default: the input's size;
                           the demo: 640x360)
  --fps F                  frame rate: host time advances 1/F s per frame (default: the
                           video's rate, else 30)
  --bpm B                  tempo sent as beat info (default 120, 4 beats to the bar)
  --set NAME=VALUE         set a parameter before the first frame; NAME is its name or display
                           name, an option takes its label (--set Material=Viscous)
  --codec C                video codec: h264 (.mp4), prores or png (.mov)
  --contact-sheet FILE.png
                           also write a grid of frames with their numbers
  --save-input PATTERN     also write every input frame as handed to the plugin, as a PNG
                           sequence with alpha (like in/f_%04d.png)
  --list-params            print the plugin's parameters (type, range, default, options, and
                           the value after any --set) and exit
  --plugin PATH            the plugin module (default: OrvoGold.so beside this program, else
                           in ../lib/orvo-gold/ from its folder, else the one built with it)
  --effect FILE.glsl       render an effect of the family written as one GLSL file (a main()
                           that reads i_uv and writes fragColor, with the common library),
                           through the whole frame pipeline, instead of the Gold look
  -h, --help               this text
  --version                the version of this program and the module it would load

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

Exit codes: 0 done; 2 bad usage, parameter or input; 1 render failure. Nothing is left at
OUTPUT when a render fails.
)";
}

}  // namespace orvo::render
