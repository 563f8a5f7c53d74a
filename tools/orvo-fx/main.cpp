// orvo-fx: effect files and ISF files for effect authors, with no compiler on their machine.
//   orvo-fx check EFFECT.glsl           compiles the effect headlessly, prints its parameters and any
//                                       fault with its line in the file
//   orvo-fx check FILE.fs|DIR           ISF files: one line per file, ok, unsupported or failed
//   orvo-fx glsl FILE.fs -o FOLDER      the vertex and fragment texts an ISF file hands the driver
//   orvo-fx pack EFFECT -o NAME.so|NAME.dll
//                                       writes a plugin module any FFGL 2 host loads, from the
//                                       template module of that kind
// Exit codes: 0 ok, 1 the effect has a fault, 2 bad usage or a file that cannot be read or written.
#include "fx_check.h"
#include "fx_pack.h"
#include "isf_check.h"
#include "isf_disk.h"

#include "effect_file/effect_definition.h"
#include "host/plugin_location.h"
#include "isf/isf_file.h"
#include "isf/isf_glsl.h"
#include "orvo_version.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;
using orvo::effect_file::EffectDefinition;

// Printed on stdout by --help and on stderr after every usage error.
const char* const kUsage =
    "Usage: orvo-fx check EFFECT.glsl|FILE.fs|DIR [--template OrvoFxTemplate.so]\n"
    "       orvo-fx pack EFFECT.glsl|FILE.fs -o NAME.so|NAME.dll [--template TEMPLATE] [--no-check]\n"
    "       orvo-fx glsl FILE.fs -o FOLDER\n"
    "       orvo-fx --version | --help\n"
    "\n"
    "Effect files for Orvo FX: a GLSL fragment source with a JSON header in a comment at its top\n"
    "(the keys of ISF 2.0, with PLUGIN_NAME, PLUGIN_ID, ECHO_FRAMES, ECHO_INTERVAL, STATE and\n"
    "PRE_PASS). ISF files (ISF 2.0, and version 1 read the tolerant way) run unchanged: a filter\n"
    "packs as an FFGL effect, a generator as a source, a transition as a mixer. See\n"
    "/usr/share/doc/orvo-gold/effect-files.md.\n"
    "\n"
    "  check   reads the header, compiles the effect on a headless OpenGL 4.1 context and draws\n"
    "          two frames; prints the plugin's name and ID, its parameters, and every fault with\n"
    "          its line and column in the file. An ISF file, or every file of a folder (.fs,\n"
    "          .isf, .frag, .glsl), gets one line: ok, unsupported or failed, the file, its role\n"
    "          and the reason; ok means it compiles and draws 30 frames of a moving 640x360\n"
    "          picture with no GL error and only finite values\n"
    "  glsl    writes the two texts an ISF file's plugin hands the driver, FOLDER/NAME.vert and\n"
    "          FOLDER/NAME.frag (GLSL 4.10 core, the file's own lines keeping their numbers)\n"
    "  pack    checks the effect (unless --no-check), then writes a plugin module: NAME.so for\n"
    "          Linux hosts, NAME.dll for Windows hosts; it holds the effect and reads no file\n"
    "  -o, --output FILE    the module to write (.so or .dll)\n"
    "  --template FILE      the template module (default: OrvoFxTemplate.so or .dll beside the tool,\n"
    "                       then in ../lib/orvo-gold/)\n"
    "  --no-check           pack without compiling first\n"
    "\n"
    "Exit codes: 0 ok (every file ok), 1 a fault (a file not ok), 2 bad usage or a file that cannot\n"
    "be read or written.\n";

// Every usage error exits with code 2.
int usage(const std::string& message) {
    std::fprintf(stderr, "orvo-fx: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// "a.dll" ends with ".dll"; a text shorter than the suffix never matches.
bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// A --template given on the command line wins; otherwise the built-in folder's OrvoFxTemplate plus
// the kind (".so" or ".dll") is handed to defaultPluginModule, which picks the module to use.
std::string templateFor(const std::string& given, const char* kind) {
    if (!given.empty()) return given;
    const std::string built = std::string(ORVO_FX_TEMPLATE_DIR) + "/OrvoFxTemplate" + kind;
    return orvo::host::defaultPluginModule(built);
}

// Extensions are compared exactly, so "glow.FS" is not taken from a folder.
bool checkableFile(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".fs" || extension == ".isf" || extension == ".frag" || extension == ".glsl";
}

// One line for a file: "ok FILE (ROLE)", or "unsupported FILE (ROLE): reason", "failed FILE (ROLE):
// reason"; the role is filter, generator, transition or effect file.
bool checkOne(const std::string& path, const std::string& linuxTemplate, orvo::fx::IsfChecker* isf) {
    // Status starts as "failed" and only a passing check changes it.
    std::string text, status = "failed", reason, role;
    if (!orvo::tools::readTextFile(path, &text)) {
        reason = "cannot read the file";
    } else if (orvo::isf::looksLikeIsf(text)) {
        const orvo::fx::IsfCheckResult checked = isf->check(path);
        status = orvo::fx::statusWord(checked.status);
        reason = checked.reason;
        role = checked.role;
    } else {
        role = "effect file";
        const EffectDefinition effect = orvo::effect_file::readEffectDefinition(path, text);
        if (!effect.ok()) {
            reason = effect.describeProblems();
        } else {
            const orvo::fx::CheckResult checked = orvo::fx::checkEffect(effect, linuxTemplate);
            if (checked.ok) status = "ok";
            reason = checked.errors;
        }
        // An effect file's reason is cut to its first line so that each file gets one line.
        const size_t end = reason.find('\n');
        if (end != std::string::npos) reason.resize(end);
    }
    // For example "failed a.fs (filter): reason", or "ok a.fs (filter)" with no colon; without a
    // role the brackets are left out.
    std::printf("%s %s%s%s%s%s\n", status.c_str(), path.c_str(), role.empty() ? "" : " (", role.c_str(),
                role.empty() ? "" : ")", reason.empty() ? "" : (": " + reason).c_str());
    // Flushed at once, so each file's line appears before the next file is checked.
    std::fflush(stdout);
    return status == "ok";
}

int checkFolderOrIsf(const std::string& path, const std::string& linuxTemplate) {
    // Reproducible frames: the plugins' clocks follow the time the check hands them.
    setenv("FX_DEMO_CLOCK", "1", 0);
    // One checker serves every file, so the context and entry points are set up only once.
    orvo::fx::IsfChecker isf;
    std::string why;
    if (!isf.start(&why)) {
        std::fprintf(stderr, "orvo-fx: %s\n", why.c_str());
        return 2;
    }
    std::vector<std::string> files;
    std::error_code error;
    // Only the folder's own regular files are taken, not subfolders; sorting keeps the output
    // order the same from run to run.
    if (fs::is_directory(path, error)) {
        for (const auto& entry : fs::directory_iterator(path, error))
            if (entry.is_regular_file() && checkableFile(entry.path())) files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            std::fprintf(stderr, "orvo-fx: no .fs, .isf, .frag or .glsl file in %s\n", path.c_str());
            return 2;
        }
    } else {
        files.push_back(path);
    }
    bool allOk = true;
    // checkOne comes before &&, so every file is checked even after one has failed.
    for (const std::string& file : files) allOk = checkOne(file, linuxTemplate, &isf) && allOk;
    return allOk ? 0 : 1;
}

// Reads an ISF file that can run as a plugin: 0, else the exit code, with the faults printed.
int readRunnableIsf(const std::string& path, orvo::isf::IsfFile* file) {
    std::string why;
    if (!orvo::tools::readIsfFile(path, file, &why)) {
        std::fprintf(stderr, "orvo-fx: %s\n", why.c_str());
        return 2;
    }
    std::fputs(file->describeProblems().c_str(), stderr);
    if (file->faulty()) return 1;
    if (!file->supported()) {
        std::fprintf(stderr, "unsupported %s: %s\n", path.c_str(), file->describeUnsupported().c_str());
        return 1;
    }
    return 0;
}

int writeIsfGlsl(const std::string& path, const std::string& folder) {
    orvo::isf::IsfFile file;
    if (const int status = readRunnableIsf(path, &file)) return status;
    const orvo::isf::IsfShaderTexts texts = orvo::isf::translateIsf(file);
    std::error_code error;
    // A failure to create the folder is not reported here; it shows up as the write error below.
    fs::create_directories(folder, error);
    // "glow.fs" with folder "out" writes out/glow.vert and out/glow.frag.
    const fs::path base = fs::path(folder) / fs::path(path).stem();
    for (const auto& [extension, text] : {std::pair<const char*, const std::string&>{".vert", texts.vertex},
                                          {".frag", texts.fragment}}) {
        std::ofstream out(base.string() + extension, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            std::fprintf(stderr, "orvo-fx: cannot write %s%s\n", base.string().c_str(), extension);
            return 2;
        }
    }
    return 0;
}

// With compile set, the file is checked by its path before packing, and any status but ok stops
// with 1 before a module is written.
int packIsfFile(const std::string& path, const std::string& output, const std::string& templatePath, bool compile) {
    orvo::isf::IsfFile file;
    if (const int status = readRunnableIsf(path, &file)) return status;
    std::string why;
    if (compile) {
        // As in checkFolderOrIsf: an existing FX_DEMO_CLOCK is kept.
        setenv("FX_DEMO_CLOCK", "1", 0);
        orvo::fx::IsfChecker checker;
        if (!checker.start(&why)) {
            std::fprintf(stderr, "orvo-fx: %s\n", why.c_str());
            return 2;
        }
        const orvo::fx::IsfCheckResult checked = checker.check(path);
        if (checked.status != orvo::fx::IsfStatus::Ok) {
            std::fprintf(stderr, "%s %s: %s\n", orvo::fx::statusWord(checked.status), path.c_str(),
                         checked.reason.c_str());
            return 1;
        }
    }
    if (!orvo::fx::packIsf(file, templatePath, output, &why)) {
        std::fprintf(stderr, "orvo-fx: %s\n", why.c_str());
        return 2;
    }
    std::printf("%s: packed ISF %s \"%s\" (ID %s) into %s\n", path.c_str(), orvo::isf::roleName(file.role),
                file.pluginName.c_str(), file.pluginId.c_str(), output.c_str());
    return 0;
}

}  // namespace

// Options may appear anywhere: the first plain word is the command, the second is the file, and a
// third is refused.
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
            // "-o" as the last word has no file name after it, which is a usage error.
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
    if (command != "check" && command != "pack" && command != "glsl")
        return usage(command.empty() ? "no command" : "unknown command " + command);
    if (effectPath.empty()) return usage("no effect file");
    // The kind follows the output's extension; an empty or .so output gives ".so".
    const char* kind = endsWith(output, ".dll") ? ".dll" : ".so";
    if (command == "pack" && (output.empty() || (!endsWith(output, ".so") && !endsWith(output, ".dll"))))
        return usage("pack needs -o NAME.so or -o NAME.dll");
    // glsl is handled before any template is looked up, since it needs none.
    if (command == "glsl") {
        if (output.empty()) return usage("glsl needs -o FOLDER");
        return writeIsfGlsl(effectPath, output);
    }

    std::error_code error;
    // Checks always use a .so template, and --template counts here only for check; "pack -o x.dll
    // --template T.dll" checks with the default .so template and packs into T.dll.
    const std::string checkTemplate = templateFor(command == "check" ? templatePath : "", ".so");
    if (command == "check" && fs::is_directory(effectPath, error)) return checkFolderOrIsf(effectPath, checkTemplate);
    std::string text;
    if (!orvo::tools::readTextFile(effectPath, &text)) {
        std::fprintf(stderr, "orvo-fx: cannot read the effect file %s\n", effectPath.c_str());
        return 2;
    }
    // A single ISF file is checked by the same path as a folder, so it gets the same one-line
    // output.
    if (orvo::isf::looksLikeIsf(text)) {
        if (command == "check") return checkFolderOrIsf(effectPath, checkTemplate);
        return packIsfFile(effectPath, output, templateFor(templatePath, kind), compile);
    }
    const EffectDefinition effect = orvo::effect_file::readEffectDefinition(effectPath, text);
    // Header problems are printed even when the effect is ok, so warnings are seen.
    std::fputs(effect.describeProblems().c_str(), stderr);
    if (!effect.ok()) return 1;

    // An effect file is compiled for check, and for pack unless --no-check was given.
    if (command == "check" || compile) {
        const orvo::fx::CheckResult checked = orvo::fx::checkEffect(effect, checkTemplate);
        if (!checked.ok) {
            std::fputs(checked.errors.c_str(), stderr);
            // The errors always end with a newline before the exit.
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
    // The output kind picks the template (.so or .dll) unless --template names one.
    if (!orvo::fx::packEffect(effect, templateFor(templatePath, kind), output, &why)) {
        std::fprintf(stderr, "orvo-fx: %s\n", why.c_str());
        return 2;
    }
    std::printf("%s: packed \"%s\" (ID %s) into %s\n", effectPath.c_str(), effect.pluginName.c_str(), effect.pluginId.c_str(),
                output.c_str());
    return 0;
}
