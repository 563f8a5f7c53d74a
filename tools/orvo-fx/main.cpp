// orvo-fx: effect files for effect authors, with no compiler on their machine.
//   orvo-fx check EFFECT.glsl           compiles the effect headlessly, prints its parameters and any
//                                       fault with its line in the file
//   orvo-fx pack EFFECT.glsl -o NAME.so|NAME.dll
//                                       writes a plugin module any FFGL 2 host loads, from the
//                                       template module of that kind
// Exit codes: 0 ok, 1 the effect has a fault, 2 bad usage or a file that cannot be read or written.
#include "fx_check.h"
#include "fx_pack.h"

#include "effect_file/effect_definition.h"
#include "host/plugin_location.h"
#include "orvo_version.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using orvo::effect_file::EffectDefinition;

const char* const kUsage =
    "Usage: orvo-fx check EFFECT.glsl [--template OrvoFxTemplate.so]\n"
    "       orvo-fx pack EFFECT.glsl -o NAME.so|NAME.dll [--template TEMPLATE] [--no-check]\n"
    "       orvo-fx --version | --help\n"
    "\n"
    "Effect files for Orvo FX: a GLSL fragment source with a JSON header in a comment at its top\n"
    "(the keys of ISF 2.0, with PLUGIN_NAME, PLUGIN_ID, ECHO_FRAMES, ECHO_INTERVAL, STATE and\n"
    "PRE_PASS). See /usr/share/doc/orvo-gold/effect-files.md.\n"
    "\n"
    "  check   reads the header, compiles the effect on a headless OpenGL 4.1 context and draws\n"
    "          two frames; prints the plugin's name and ID, its parameters, and every fault with\n"
    "          its line and column in the file\n"
    "  pack    checks the effect (unless --no-check), then writes a plugin module: NAME.so for\n"
    "          Linux hosts, NAME.dll for Windows hosts; it holds the effect and reads no file\n"
    "  -o, --output FILE    the module to write (.so or .dll)\n"
    "  --template FILE      the template module (default: OrvoFxTemplate.so or .dll beside the tool,\n"
    "                       then in ../lib/orvo-gold/)\n"
    "  --no-check           pack without compiling first\n"
    "\n"
    "Exit codes: 0 ok, 1 the effect has a fault, 2 bad usage or a file that cannot be read or written.\n";

int usage(const std::string& message) {
    std::fprintf(stderr, "orvo-fx: %s\n%s", message.c_str(), kUsage);
    return 2;
}

bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

std::string templateFor(const std::string& given, const char* kind) {
    if (!given.empty()) return given;
    const std::string built = std::string(ORVO_FX_TEMPLATE_DIR) + "/OrvoFxTemplate" + kind;
    return orvo::host::defaultPluginModule(built);
}

}  // namespace

int main(int argc, char** argv) {
    std::string command, effectPath, output, templatePath;
    bool compile = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("orvo-fx %s\n", ORVO_VERSION);
            return 0;
        }
        if (arg == "-o" || arg == "--output" || arg == "--template") {
            if (i + 1 >= argc) return usage(arg + " needs a file name");
            (arg == "--template" ? templatePath : output) = argv[++i];
        } else if (arg == "--no-check") {
            compile = false;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else if (command.empty()) {
            command = arg;
        } else if (effectPath.empty()) {
            effectPath = arg;
        } else {
            return usage("one effect file at a time");
        }
    }
    if (command != "check" && command != "pack") return usage(command.empty() ? "no command" : "unknown command " + command);
    if (effectPath.empty()) return usage("no effect file");
    const char* kind = endsWith(output, ".dll") ? ".dll" : ".so";
    if (command == "pack" && (output.empty() || (!endsWith(output, ".so") && !endsWith(output, ".dll"))))
        return usage("pack needs -o NAME.so or -o NAME.dll");

    std::ifstream file(effectPath, std::ios::binary);
    std::error_code error;
    if (!file || fs::is_directory(effectPath, error)) {
        std::fprintf(stderr, "orvo-fx: cannot read the effect file %s\n", effectPath.c_str());
        return 2;
    }
    std::ostringstream text;
    text << file.rdbuf();
    const EffectDefinition effect = orvo::effect_file::readEffectDefinition(effectPath, text.str());
    std::fputs(effect.describeProblems().c_str(), stderr);
    if (!effect.ok()) return 1;

    if (command == "check" || compile) {
        const orvo::fx::CheckResult checked = orvo::fx::checkEffect(effect, templateFor(command == "check" ? templatePath : "", ".so"));
        if (!checked.ok) {
            std::fputs(checked.errors.c_str(), stderr);
            if (!checked.errors.empty() && checked.errors.back() != '\n') std::fputc('\n', stderr);
            return 1;
        }
        if (command == "check") {
            std::printf("%s: ok: \"%s\" (ID %s), %zu parameters:\n%s", effectPath.c_str(), checked.info.name.c_str(),
                        checked.info.uniqueId.c_str(), checked.info.parameters.size(),
                        orvo::fx::describeParameters(checked.info).c_str());
            return 0;
        }
    }
    std::string why;
    if (!orvo::fx::packEffect(effect, templateFor(templatePath, kind), output, &why)) {
        std::fprintf(stderr, "orvo-fx: %s\n", why.c_str());
        return 2;
    }
    std::printf("%s: packed \"%s\" (ID %s) into %s\n", effectPath.c_str(), effect.pluginName.c_str(), effect.pluginId.c_str(),
                output.c_str());
    return 0;
}
