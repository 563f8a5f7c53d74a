/*
 * Turns an ISF shader file into an IsfFile. readIsf reads the JSON header through effect_header,
 * then runs decideRole, readInputs, readPasses, readImports and checkPictureCount in that order,
 * because each step reads what the earlier ones stored. Header faults go into problems as errors;
 * features an FFGL plugin cannot offer go into unsupported as text. looksLikeIsf separately judges
 * whether a text is ISF at all, from its header and from the identifiers its GLSL body uses.
 */
#include "isf/isf_file.h"

#include "effect_header/glsl_words.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace orvo::isf {

namespace {

using effect_header::HeaderInput;
using effect_header::HeaderProblem;
using effect_header::InputType;

// Every ISF file can use these; an input must not take their names.
const char* const kIsfBuiltIns[] = {"PASSINDEX",         "RENDERSIZE",       "TIME",
                                    "TIMEDELTA",         "FRAMEINDEX",       "DATE",
                                    "isf_FragNormCoord", "vv_FragNormCoord", "IMG_PIXEL",
                                    "IMG_NORM_PIXEL",    "IMG_THIS_PIXEL",   "IMG_THIS_NORM_PIXEL",
                                    "IMG_SIZE",          "isf_vertShaderInit", "vv_vertShaderInit"};

// Words that only ISF's GLSL uses: a file that says one of them is an ISF file.
const char* const kIsfWords[] = {"gl_FragColor",   "IMG_PIXEL",         "IMG_NORM_PIXEL",   "IMG_THIS_PIXEL",
                                 "IMG_THIS_NORM_PIXEL", "IMG_SIZE",     "isf_FragNormCoord", "vv_FragNormCoord",
                                 "RENDERSIZE",     "PASSINDEX",         "TIMEDELTA",        "FRAMEINDEX"};

// The cast to unsigned char keeps bytes above 127 from reaching isalnum as negative values.
bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifiers of a GLSL text outside its comments.
std::set<std::string> wordsOf(std::string_view text) {
    std::set<std::string> words;
    // Comments are skipped whole, so an ISF word that appears only inside a comment does not mark
    // a file as ISF.
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "//") == 0) {
            const size_t end = text.find('\n', i);
            // A line comment runs up to its newline, which the final else then steps over.
            i = end == std::string_view::npos ? text.size() : end;
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            // An unclosed block comment swallows the rest of the text.
            i = end == std::string_view::npos ? text.size() : end + 2;
        } else if (identifierChar(text[i])) {
            size_t end = i;
            while (end < text.size() && identifierChar(text[end])) ++end;
            // A run that starts with a digit is a number such as 2u or 1e3 and is dropped, but it
            // is still skipped whole, so 2u does not yield a word u.
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) words.emplace(text.substr(i, end - i));
            i = end;
        } else {
            ++i;
        }
    }
    return words;
}

bool isPictureType(InputType type) {
    return type == InputType::Image || type == InputType::Audio || type == InputType::AudioFFT;
}

void fault(IsfFile* file, effect_header::SourcePosition at, std::string key, std::string message) {
    file->problems.push_back({HeaderProblem::Severity::Error, at, std::move(key), std::move(message)});
}

const HeaderInput* findInput(const IsfFile& file, const std::string& name) {
    for (const HeaderInput& input : file.header.inputs)
        if (input.name == name) return &input;
    return nullptr;
}

void decideRole(IsfFile* file) {
    const HeaderInput* start = findInput(*file, "startImage");
    const HeaderInput* end = findInput(*file, "endImage");
    const HeaderInput* progress = findInput(*file, "progress");
    const HeaderInput* input = findInput(*file, "inputImage");
    auto isImage = [](const HeaderInput* in) { return in && in->type == InputType::Image; };
    // A transition beats a filter: a file with image inputs startImage and endImage and a float
    // progress is a transition even if it also has inputImage.
    if (isImage(start) && isImage(end) && progress && progress->type == InputType::Float) {
        file->role = Role::Transition;
        file->hostPictures = {"startImage", "endImage"};
    } else if (isImage(input)) {
        file->role = Role::Filter;
        file->hostPictures = {"inputImage"};
    } else {
        file->role = Role::Generator;
    }
}

void readInputs(IsfFile* file) {
    const auto& hostPictures = file->hostPictures;
    for (size_t i = 0; i < file->header.inputs.size(); ++i) {
        const HeaderInput& input = file->header.inputs[i];
        const std::string key = "INPUTS[" + std::to_string(i) + "]";
        // Audio inputs never become parameters; they are only reported.
        if (input.type == InputType::Audio || input.type == InputType::AudioFFT) {
            file->unsupported.push_back(std::string(effect_header::inputTypeName(input.type)) + " input \"" +
                                        input.name + "\": an FFGL host hands a plugin no sound as a picture");
            continue;
        }
        if (input.type == InputType::Image) {
            // An image input is dropped either way, but it is reported only when the role did not
            // claim it, so inputImage on a filter passes silently.
            if (std::find(hostPictures.begin(), hostPictures.end(), input.name) == hostPictures.end())
                file->unsupported.push_back("image input \"" + input.name +
                                            "\": an FFGL plugin gets only the host's pictures (inputImage for a "
                                            "filter, startImage and endImage for a transition)");
            continue;
        }
        // A name GLSL uses for a built-in function reaches the shaders under another (uniformNameOf).
        const char* reserved = isfReservedAs(input.name);
        // A reserved name is a fault unless isGlslBuiltInFunction accepts it; such a name is
        // renamed with the isf_in_ prefix by uniformNameOf.
        if (reserved && !effect_header::isGlslBuiltInFunction(input.name)) {
            fault(file, input.position, key + ".NAME", "\"" + input.name + "\" clashes with " + reserved);
            continue;
        }
        HeaderInput parameter = input;
        // A whole number without a menu or a range gets 0..DEFAULT (at least 0..1): hosts need a range.
        if (parameter.type == InputType::Long && parameter.values.empty()) {
            const double given = parameter.defaultValue.empty() ? 0.0 : parameter.defaultValue[0];
            if (parameter.minimum.empty()) parameter.minimum = {std::min(0.0, given)};
            if (parameter.maximum.empty()) parameter.maximum = {std::max(parameter.minimum[0] + 1.0, given)};
        }
        file->parameters.push_back(std::move(parameter));
    }
    if (file->role == Role::Transition) {
        const auto progress = std::find_if(file->parameters.begin(), file->parameters.end(),
                                           [](const HeaderInput& p) { return p.name == "progress"; });
        // rotate moves progress to the front and keeps the others in order, so [a, b, progress, c]
        // becomes [progress, a, b, c].
        if (progress != file->parameters.end()) std::rotate(file->parameters.begin(), progress, progress + 1);
    }
    // Reported once per such input, so a file with both names gets the message twice.
    if (file->role == Role::Generator)
        for (const HeaderInput& input : file->header.inputs)
            if (input.name == "startImage" || input.name == "endImage")
                file->unsupported.push_back(
                    "startImage and endImage make a transition only with a float input \"progress\"");
}

bool sizeVariableKnown(const IsfFile& file, const std::string& name) {
    // Any other name must be a float, long, bool or event parameter; sizeVariableKnown reads
    // file.parameters, so readInputs must have run first.
    if (name == "WIDTH" || name == "HEIGHT") return true;
    for (const HeaderInput& p : file.parameters)
        if (p.name == name && (p.type == InputType::Float || p.type == InputType::Long || p.type == InputType::Bool ||
                               p.type == InputType::Event))
            return true;
    return false;
}

void readPasses(IsfFile* file) {
    // This is a copy, so merging version 1 buffers leaves header.passes untouched. A file without
    // PASSES still gets one default pass, and with an empty target that pass always survives the
    // checks below.
    std::vector<effect_header::HeaderPass> passes = file->header.passes;
    if (passes.empty()) passes.emplace_back();
    for (size_t i = 0; i < passes.size(); ++i) {
        effect_header::HeaderPass& pass = passes[i];
        const std::string key = "PASSES[" + std::to_string(i) + "]";
        // Version 1 kept its persistent buffers apart from the passes that draw them.
        for (const effect_header::HeaderPass& buffer : file->header.persistentBuffers)
            if (!pass.target.empty() && buffer.target == pass.target) {
                pass.persistent = true;
                pass.floatTarget = pass.floatTarget || buffer.floatTarget;
                if (pass.width.empty()) pass.width = buffer.width;
                if (pass.height.empty()) pass.height = buffer.height;
            }
        if (!pass.target.empty() && !effect_header::isGlslIdentifier(pass.target)) {
            fault(file, pass.position, key + ".TARGET",
                  "\"" + pass.target + "\" is not a GLSL identifier; passes read the target by that name");
            // A faulty pass is left out of file->passes, so an index there can differ from the i
            // in its PASSES[i] key.
            continue;
        }
        if (!pass.target.empty() && findInput(*file, pass.target)) {
            fault(file, pass.position, key + ".TARGET", "\"" + pass.target + "\" is already the name of an input");
            continue;
        }
        IsfPass out;
        out.target = pass.target;
        out.persistent = pass.persistent;
        out.floatTarget = pass.floatTarget;
        out.widthText = pass.width;
        out.heightText = pass.height;
        for (int axis = 0; axis < 2; ++axis) {
            const std::string& text = axis == 0 ? pass.width : pass.height;
            // An empty size text leaves that axis of out at its default.
            if (text.empty()) continue;
            std::string why;
            SizeExpression expression = SizeExpression::parse(text, &why);
            const std::string where = key + (axis == 0 ? ".WIDTH" : ".HEIGHT");
            // An expression that fails to parse comes back empty, with why holding the message.
            if (expression.empty()) {
                fault(file, pass.position, where, why);
                continue;
            }
            // An unknown variable is faulted, but the expression is still stored.
            for (const std::string& name : expression.variableNames())
                if (!sizeVariableKnown(*file, name))
                    fault(file, pass.position, where,
                          "$" + name + " is neither $WIDTH, $HEIGHT nor a number, switch or whole-number input");
            (axis == 0 ? out.width : out.height) = std::move(expression);
        }
        file->passes.push_back(std::move(out));
    }
}

void readImports(IsfFile* file) {
    for (const effect_header::HeaderImport& import : file->header.imported) {
        // An import that reuses an input's name is faulted and left out of imported.
        if (findInput(*file, import.name)) {
            fault(file, import.position, "IMPORTED." + import.name,
                  "\"" + import.name + "\" is already the name of an input");
            continue;
        }
        ImportedPicture picture;
        picture.name = import.name;
        picture.path = import.path;
        file->imported.push_back(std::move(picture));
    }
}

// GL 4.1 guarantees 16 texture units to a fragment shader: one per picture the passes read.
void checkPictureCount(IsfFile* file) {
    // A set, so a name that several passes target takes one texture unit: inputImage plus two
    // passes that both target a counts as 2.
    std::set<std::string> pictures(file->hostPictures.begin(), file->hostPictures.end());
    for (const IsfPass& pass : file->passes)
        if (!pass.target.empty()) pictures.insert(pass.target);
    for (const ImportedPicture& picture : file->imported) pictures.insert(picture.name);
    if (pictures.size() > 16)
        file->unsupported.push_back(std::to_string(pictures.size()) +
                                    " pictures (inputs, targets and imported): OpenGL 4.1 promises 16 texture units");
}

}  // namespace

const char* roleName(Role role) {
    switch (role) {
        case Role::Filter: return "filter";
        case Role::Generator: return "generator";
        case Role::Transition: return "transition";
    }
    // Reached only for a value outside the three named roles.
    return "?";
}

std::string uniformNameOf(const std::string& inputName) {
    // Only names that isGlslBuiltInFunction accepts are prefixed; every other name is used as the
    // uniform unchanged.
    return effect_header::isGlslBuiltInFunction(inputName) ? "isf_in_" + inputName : inputName;
}

const char* isfReservedAs(const std::string& name) {
    for (const char* builtIn : kIsfBuiltIns)
        if (name == builtIn) return "a uniform or function ISF declares";
    // The whole isf_ prefix is reserved, which also covers the isf_in_ names that uniformNameOf
    // produces, so no input can take a renamed input's uniform name.
    if (name.compare(0, 4, "isf_") == 0) return "the isf_ names the ISF runtime keeps for itself";
    // Falls back to GLSL's own reserved names; a null result means the name is free.
    return effect_header::glslReservedAs(name);
}

bool IsfFile::faulty() const {
    // Only errors make a file faulty; problems of any other severity leave it usable.
    return std::any_of(problems.begin(), problems.end(),
                       [](const HeaderProblem& p) { return p.severity == HeaderProblem::Severity::Error; });
}

std::string IsfFile::describeProblems() const {
    std::string text;
    for (const HeaderProblem& p : problems) text += effect_header::describeProblem(p, fileName) + "\n";
    return text;
}

std::string IsfFile::describeUnsupported() const {
    std::string text;
    // Joined with "; " into one line, empty when there is nothing to report.
    for (const std::string& reason : unsupported) text += (text.empty() ? "" : "; ") + reason;
    return text;
}

std::vector<std::string> IsfFile::missingPictures() const {
    std::vector<std::string> missing;
    for (const ImportedPicture& picture : imported)
        if (picture.width <= 0 || picture.height <= 0 ||
            picture.rgba.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4)
            missing.push_back(picture.name);
    return missing;
}

bool looksLikeIsf(std::string_view text) {
    const effect_header::HeaderReading reading =
        effect_header::readEffectHeader(text, effect_header::HeaderDialect::Isf);
    const effect_header::EffectHeader& header = reading.header;
    // Passes, imports, version 1 persistent buffers and image or audio inputs appear only in ISF
    // headers.
    if (!header.passes.empty() || !header.imported.empty() || !header.persistentBuffers.empty()) return true;
    for (const HeaderInput& input : header.inputs)
        if (isPictureType(input.type)) return true;
    // Only the GLSL after the header is scanned; std::min guards against a bodyStart past the end
    // of the text.
    const std::set<std::string> words = wordsOf(text.substr(std::min(header.bodyStart, text.size())));
    for (const char* word : kIsfWords)
        if (words.count(word)) return true;
    // Last resort: a declared ISF version counts only when the body never names fragColor.
    return !header.isfVersion.empty() && !words.count("fragColor");
}

IsfFile readIsf(std::string fileName, std::string text, std::string vertexText) {
    IsfFile file;
    file.fileName = std::move(fileName);
    file.text = std::move(text);
    file.vertexText = std::move(vertexText);
    effect_header::HeaderReading reading =
        effect_header::readEffectHeader(file.text, effect_header::HeaderDialect::Isf);
    file.header = std::move(reading.header);
    file.problems = std::move(reading.problems);
    // A missing header is faulted at the start of the file, but reading goes on so that later
    // problems are reported too.
    if (!file.header.present)
        fault(&file, {1, 1}, "", "an ISF file starts with a /* comment */ holding a JSON object");
    // Version text starting with 1 means version 1 and any other text means version 2; no text at
    // all means version 1. So "1.1" gives 1 and "2.0" gives 2.
    file.isfVersion = file.header.isfVersion.empty() ? 1 : (file.header.isfVersion[0] == '1' ? 1 : 2);
    // The order matters. readInputs needs the role's hostPictures. readPasses reads parameters.
    // checkPictureCount counts only the passes and imports that were kept.
    decideRole(&file);
    readInputs(&file);
    readPasses(&file);
    readImports(&file);
    checkPictureCount(&file);
    const effect_header::EffectHeader& h = file.header;
    // When the header names neither, the name comes from the file name and the ID from that final
    // name.
    file.pluginName = h.pluginName.empty() ? effect_header::pluginNameFromFileName(file.fileName) : h.pluginName;
    file.pluginId = h.pluginId.empty() ? effect_header::pluginIdFromName(file.pluginName) : h.pluginId;
    effect_header::parseVersion(file.header.version, &file.versionMajor, &file.versionMinor);
    return file;
}

}  // namespace orvo::isf
