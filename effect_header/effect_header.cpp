#include "effect_header/effect_header.h"

#include "effect_header/json_with_positions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvo::effect_header {

namespace {

using nlohmann::json;
using Severity = HeaderProblem::Severity;

// Constant tables only: a packed module reads its header while the module's statics are being
// made, when no other unit's std::string or std::set can be relied on yet.
const char* const kTopKeys[] = {"DESCRIPTION", "CREDIT",      "CATEGORIES", "ISFVSN",        "VSN",
                                "INPUTS",      "PASSES",      "IMPORTED",   "PLUGIN_NAME",   "PLUGIN_ID",
                                "ECHO_FRAMES", "ECHO_INTERVAL", "STATE",    "PRE_PASS",      "PERSISTENT_BUFFERS"};
// Keys accepted in each INPUTS entry; any other key draws a warning, not an error.
const char* const kInputKeys[] = {"NAME", "LABEL", "TYPE", "DEFAULT", "MIN", "MAX", "IDENTITY", "VALUES", "LABELS"};
// Keys accepted in each PASSES entry, checked the same way.
const char* const kPassKeys[] = {"TARGET", "PERSISTENT", "FLOAT", "WIDTH", "HEIGHT", "DESCRIPTION"};

// A linear, case-sensitive scan; the tables are plain const char* arrays that need no construction
// at static-initialisation time.
template <size_t N>
bool known(const char* const (&keys)[N], const std::string& key) {
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; });
}

// ECHO_FRAMES must be a whole number from 0 to this, so 4 is accepted and 5 or 2.5 is an error.
constexpr int kMaxEchoFrames = 4;
// Longest plugin name in bytes, enforced both by readPlugin and by pluginNameFromFileName.
constexpr std::size_t kMaxPluginName = 16;

// Maps each TYPE string to its InputType. readInput searches it by name and inputTypeName by type,
// so both read the same table; matching is exact and case-sensitive.
const struct {
    const char* name;
    InputType type;
} kInputTypes[] = {{"float", InputType::Float},     {"bool", InputType::Bool},   {"long", InputType::Long},
                   {"color", InputType::Color},     {"point2D", InputType::Point2D}, {"event", InputType::Event},
                   {"image", InputType::Image},     {"audio", InputType::Audio}, {"audioFFT", InputType::AudioFFT}};

// field() also calls this on a default-constructed json of the wanted kind, which is why all three
// number kinds read "a number".
std::string kindOf(const json& value) {
    switch (value.type()) {
        case json::value_t::null: return "null";
        case json::value_t::object: return "an object";
        case json::value_t::array: return "an array";
        case json::value_t::string: return "a string";
        case json::value_t::boolean: return "true or false";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return "a number";
        default: return "something else";
    }
}

// Formats a double as JSON prints it and drops a trailing ".0", so 4.0 reads "4" and 2.5 stays
// "2.5".
std::string number(double v) {
    std::string text = json(v).dump();
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}

// Validation of one parsed header, collecting problems with their places.
class Reader {
public:
    // tolerant_ is set only for the ISF dialect; header_ aliases out->header, so results land
    // directly in the caller's HeaderReading.
    Reader(std::string_view file, std::size_t jsonStart, const PositionedJson& parsed, HeaderDialect dialect,
           HeaderReading* out)
        : file_(file), jsonStart_(jsonStart), parsed_(parsed), tolerant_(dialect == HeaderDialect::Isf), out_(out),
          header_(out->header) {}

    // A root that is not an object stops reading after one error. The order of the reads below is
    // the order problems are reported in, and the name check runs after every input is read
    // because it compares the collected names and paths.
    void read() {
        const json& root = parsed_.value;
        if (!root.is_object()) {
            problem("", "the header must be a JSON object, found " + kindOf(root));
            return;
        }
        for (const auto& [path, offset] : parsed_.duplicates)
            warning(path, "given more than once; the last value counts");
        for (const auto& [key, value] : root.items())
            if (!known(kTopKeys, key)) warning(key, "unknown key; it is ignored");
        text(root, "DESCRIPTION", &header_.description);
        text(root, "CREDIT", &header_.credit);
        version(root, "ISFVSN", &header_.isfVersion);
        version(root, "VSN", &header_.version);
        // Non-string categories are reported one by one, while the valid ones are still kept.
        if (const json* categories = field(root, "CATEGORIES", "", json::value_t::array))
            for (std::size_t i = 0; i < categories->size(); ++i) {
                const std::string path = "CATEGORIES[" + std::to_string(i) + "]";
                if ((*categories)[i].is_string())
                    header_.categories.push_back((*categories)[i].get<std::string>());
                else
                    problem(path, "expected a string, found " + kindOf((*categories)[i]));
            }
        readPlugin(root);
        readFeatures(root);
        if (const json* inputs = field(root, "INPUTS", "", json::value_t::array))
            for (std::size_t i = 0; i < inputs->size(); ++i) readInput((*inputs)[i], "INPUTS[" + std::to_string(i) + "]");
        checkNamesAreUnique();
        if (const json* passes = field(root, "PASSES", "", json::value_t::array))
            for (std::size_t i = 0; i < passes->size(); ++i) readPass((*passes)[i], "PASSES[" + std::to_string(i) + "]");
        // IMPORTED and PERSISTENT_BUFFERS accept several shapes, so they are fetched raw and their
        // helpers check the type.
        if (const auto imported = root.find("IMPORTED"); imported != root.end()) readImported(*imported);
        if (const auto buffers = root.find("PERSISTENT_BUFFERS"); buffers != root.end()) readPersistentBuffers(*buffers);
    }

private:
    // offsetOf locates a path such as "INPUTS[2].NAME" within the JSON text, and jsonStart_ shifts
    // that offset to the whole file before it becomes a line and column.
    SourcePosition at(const std::string& path) const {
        return positionOf(file_, jsonStart_ + offsetOf(parsed_, path, 0));
    }
    void problem(const std::string& path, std::string message, Severity severity = Severity::Error) {
        out_->problems.push_back({severity, at(path), path, std::move(message)});
    }
    void warning(const std::string& path, std::string message) { problem(path, std::move(message), Severity::Warning); }

    // join("", "X") is "X" and join("INPUTS[0]", "NAME") is "INPUTS[0].NAME".
    static std::string join(const std::string& parent, const char* key) {
        return parent.empty() ? key : parent + "." + key;
    }

    // The member, when present and of the kind wanted; a problem when present and of another kind.
    const json* field(const json& object, const char* key, const std::string& parent, json::value_t kind) {
        const auto found = object.find(key);
        if (found == object.end()) return nullptr;
        // number_float stands for any number, so integers are accepted where a number is wanted;
        // every other kind must match exactly.
        const bool matches = kind == json::value_t::number_float ? found->is_number() : found->type() == kind;
        if (matches) return &*found;
        // A wrong kind is reported at the member's path and returns nullptr like an absent key, so
        // callers that need the key use contains() to tell the two apart.
        problem(join(parent, key), "expected " + kindOf(json(kind)) + ", found " + kindOf(*found));
        return nullptr;
    }

    // *out is left unchanged when the key is absent or not a string.
    void text(const json& object, const char* key, std::string* out, const std::string& parent = "") {
        if (const json* value = field(object, key, parent, json::value_t::string)) *out = value->get<std::string>();
    }

    // A version string; ISF files also write it as a number.
    void version(const json& root, const char* key, std::string* out) {
        // Only the ISF dialect accepts a number, with a warning: 2 becomes "2" and 2.1 becomes
        // "2.1". Otherwise a number falls through to text() and is an error.
        const auto found = root.find(key);
        if (tolerant_ && found != root.end() && found->is_number()) {
            *out = number(found->get<double>());
            warning(key, "a version is a string; read as \"" + *out + "\"");
            return;
        }
        text(root, key, out);
    }

    // A value is stored only when it is valid, but its position is recorded whenever a string is
    // present. Names allow the space character (0x20..0x7E); IDs do not (0x21..0x7E).
    void readPlugin(const json& root) {
        if (const json* name = field(root, "PLUGIN_NAME", "", json::value_t::string)) {
            const std::string value = name->get<std::string>();
            header_.pluginNamePosition = at("PLUGIN_NAME");
            if (value.empty() || value.size() > kMaxPluginName)
                problem("PLUGIN_NAME", "a plugin name has 1 to 16 characters (FFGL hosts show no more), this one has " +
                                           std::to_string(value.size()));
            else if (!std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
                problem("PLUGIN_NAME", "a plugin name is plain ASCII: hosts read it as single bytes");
            else
                header_.pluginName = value;
        }
        if (const json* id = field(root, "PLUGIN_ID", "", json::value_t::string)) {
            const std::string value = id->get<std::string>();
            header_.pluginIdPosition = at("PLUGIN_ID");
            if (value.size() != 4 || !std::all_of(value.begin(), value.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
                problem("PLUGIN_ID", "a plugin ID is exactly four printable ASCII characters, not \"" + value + "\"");
            else
                header_.pluginId = value;
        }
    }

    // ECHO_FRAMES is read as any number and then required to be whole, so 3.0 is accepted as 3.
    // ECHO_INTERVAL must lie above 0 and at most 10 seconds.
    void readFeatures(const json& root) {
        if (const json* frames = field(root, "ECHO_FRAMES", "", json::value_t::number_float)) {
            const double n = frames->get<double>();
            if (n != std::floor(n) || n < 0 || n > kMaxEchoFrames)
                problem("ECHO_FRAMES", "expected a whole number of frames from 0 to " + std::to_string(kMaxEchoFrames) +
                                           ", found " + number(n));
            else
                header_.echoFrames = static_cast<int>(n);
        }
        if (const json* interval = field(root, "ECHO_INTERVAL", "", json::value_t::number_float)) {
            const double seconds = interval->get<double>();
            if (!(seconds > 0.0 && seconds <= 10.0))
                problem("ECHO_INTERVAL", "expected seconds between copies, above 0 and at most 10, found " + number(seconds));
            else
                header_.echoInterval = seconds;
            // The warning depends only on ECHO_FRAMES being present, not on its value being valid.
            if (!root.contains("ECHO_FRAMES")) warning("ECHO_INTERVAL", "has no effect without ECHO_FRAMES");
        }
        if (const json* state = field(root, "STATE", "", json::value_t::boolean)) header_.state = state->get<bool>();
        if (const json* pre = field(root, "PRE_PASS", "", json::value_t::boolean)) header_.prePass = pre->get<bool>();
    }

    // A number, or for bool inputs true/false as well (ISF files write both).
    bool scalar(const json& value, const std::string& path, bool allowBoolean, double* out) {
        // A number that is not finite falls through to the error below.
        if (value.is_number()) {
            *out = value.get<double>();
            if (std::isfinite(*out)) return true;
        } else if (allowBoolean && value.is_boolean()) {
            *out = value.get<bool>() ? 1.0 : 0.0;
            return true;
        }
        problem(path, std::string("expected ") + (allowBoolean ? "a number or true/false" : "a number") + ", found " +
                          kindOf(value));
        return false;
    }

    // DEFAULT, MIN, MAX or IDENTITY of an input: `count` numbers, an array when count > 1.
    void numbers(const json& entry, const char* key, const std::string& parent, std::size_t count, bool allowBoolean,
                 std::vector<double>* out) {
        // An absent or null key leaves *out untouched. For one value a scalar is read, and only
        // there may a boolean stand in. Color (4) and point2D (2) need an array of exactly that
        // length; e.g. a point2D DEFAULT of [0.5] is reported as "an array of 1".
        const auto found = entry.find(key);
        if (found == entry.end() || found->is_null()) return;
        const std::string path = join(parent, key);
        if (count == 1) {
            double v = 0;
            if (scalar(*found, path, allowBoolean, &v)) out->assign(1, v);
            return;
        }
        if (!found->is_array() || found->size() != count) {
            problem(path, "expected an array of " + std::to_string(count) + " numbers, found " +
                              (found->is_array() ? "an array of " + std::to_string(found->size()) : kindOf(*found)));
            return;
        }
        // Elements go into a temporary that is assigned only when all are valid, so one bad
        // element leaves *out as it was.
        std::vector<double> values(count);
        for (std::size_t i = 0; i < count; ++i)
            if (!scalar((*found)[i], path + "[" + std::to_string(i) + "]", false, &values[i])) return;
        *out = values;
    }

    // An entry is dropped at its first fatal problem, a missing or bad NAME or TYPE. Only fully
    // typed inputs reach header_.inputs, each paired with its path in inputPaths_ at the same
    // index.
    void readInput(const json& entry, const std::string& path) {
        if (!entry.is_object()) {
            problem(path, "expected an object with NAME and TYPE, found " + kindOf(entry));
            return;
        }
        for (const auto& [key, value] : entry.items())
            if (!known(kInputKeys, key)) warning(join(path, key.c_str()), "unknown key; it is ignored");
        HeaderInput input;
        // The position points at NAME when it exists, otherwise at the entry itself.
        input.position = at(entry.contains("NAME") ? join(path, "NAME") : path);
        const json* name = field(entry, "NAME", path, json::value_t::string);
        // A NAME of the wrong kind was already reported by field(); only a missing one needs its
        // own message.
        if (!name) {
            if (!entry.contains("NAME")) problem(path, "an input needs a NAME");
            return;
        }
        input.name = name->get<std::string>();
        if (!isGlslIdentifier(input.name)) {
            problem(join(path, "NAME"), "\"" + input.name +
                                            "\" is not a GLSL identifier (letters, digits and _, not starting with a "
                                            "digit, no gl_ prefix, no __)");
            return;
        }
        text(entry, "LABEL", &input.label, path);
        const json* type = field(entry, "TYPE", path, json::value_t::string);
        // As with NAME, only a missing TYPE needs a message here.
        if (!type) {
            if (!entry.contains("TYPE")) problem(path, "input \"" + input.name + "\" needs a TYPE");
            return;
        }
        const std::string typeName = type->get<std::string>();
        const auto known = std::find_if(std::begin(kInputTypes), std::end(kInputTypes),
                                        [&](const auto& t) { return typeName == t.name; });
        if (known == std::end(kInputTypes)) {
            problem(join(path, "TYPE"), "unknown TYPE \"" + typeName +
                                            "\"; one of float, bool, long, color, point2D, event, image, audio, audioFFT");
            return;
        }
        input.type = known->type;
        // Color has 4 components and point2D 2, every other type 1; bool and event also accept
        // true/false. An image input reads no numeric fields, so any given are ignored.
        const std::size_t count = input.type == InputType::Color ? 4 : input.type == InputType::Point2D ? 2 : 1;
        const bool flag = input.type == InputType::Bool || input.type == InputType::Event;
        if (input.type != InputType::Image) {
            numbers(entry, "DEFAULT", path, count, flag, &input.defaultValue);
            numbers(entry, "MIN", path, count, flag, &input.minimum);
            numbers(entry, "MAX", path, count, flag, &input.maximum);
            numbers(entry, "IDENTITY", path, count, flag, &input.identity);
        }
        // Compared only when both MIN and MAX are complete. Strict files stop at the first
        // inverted component with an error, while ISF files swap each inverted pair and warn, so
        // MIN 1, MAX 0 becomes 0..1.
        if (input.minimum.size() == count && input.maximum.size() == count)
            for (std::size_t i = 0; i < count; ++i)
                if (input.minimum[i] > input.maximum[i]) {
                    const std::string message = "MIN " + number(input.minimum[i]) + " is above MAX " +
                                                number(input.maximum[i]) + " in input \"" + input.name + "\"";
                    if (!tolerant_) {
                        problem(join(path, "MIN"), message);
                        break;
                    }
                    warning(join(path, "MIN"), message + "; the two are swapped");
                    std::swap(input.minimum[i], input.maximum[i]);
                }
        if (input.type == InputType::Long) readChoices(entry, path, &input);
        if ((entry.contains("VALUES") || entry.contains("LABELS")) && input.type != InputType::Long)
            warning(join(path, entry.contains("VALUES") ? "VALUES" : "LABELS"), "only long inputs have VALUES and LABELS");
        header_.inputs.push_back(std::move(input));
        inputPaths_.push_back(path);
    }

    // VALUES must be whole numbers within ±1e9 so the int cast is exact, and the first bad element
    // ends all choice reading for this input. LABELS must match VALUES in count, and a DEFAULT
    // must be one of the VALUES.
    void readChoices(const json& entry, const std::string& path, HeaderInput* input) {
        if (const json* values = field(entry, "VALUES", path, json::value_t::array)) {
            for (std::size_t i = 0; i < values->size(); ++i) {
                const json& v = (*values)[i];
                const std::string at = join(path, "VALUES") + "[" + std::to_string(i) + "]";
                if (!v.is_number() || v.get<double>() != std::floor(v.get<double>()) || std::abs(v.get<double>()) > 1e9) {
                    problem(at, "expected a whole number, found " + (v.is_number() ? number(v.get<double>()) : kindOf(v)));
                    return;
                }
                input->values.push_back(static_cast<int>(v.get<double>()));
            }
            if (input->values.empty()) problem(join(path, "VALUES"), "a long input's VALUES lists at least one value");
        }
        if (const json* labels = field(entry, "LABELS", path, json::value_t::array)) {
            for (std::size_t i = 0; i < labels->size(); ++i) {
                if (!(*labels)[i].is_string()) {
                    problem(join(path, "LABELS") + "[" + std::to_string(i) + "]",
                            "expected a string, found " + kindOf((*labels)[i]));
                    return;
                }
                input->labels.push_back((*labels)[i].get<std::string>());
            }
            if (input->values.size() != input->labels.size())
                problem(join(path, "LABELS"), std::to_string(input->labels.size()) + " LABELS for " +
                                                  std::to_string(input->values.size()) + " VALUES");
        }
        if (!input->values.empty() && input->defaultValue.size() == 1 &&
            std::find(input->values.begin(), input->values.end(), input->defaultValue[0]) == input->values.end())
            problem(join(path, "DEFAULT"), "DEFAULT " + number(input->defaultValue[0]) + " is not one of the VALUES");
    }

    // Each later duplicate is reported once, against the earliest input with that name; e.g. the
    // names a, b, a report INPUTS[2].NAME against INPUTS[0].
    void checkNamesAreUnique() {
        for (std::size_t i = 0; i < header_.inputs.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (header_.inputs[i].name == header_.inputs[j].name) {
                    problem(join(inputPaths_[i], "NAME"), "duplicate name \"" + header_.inputs[i].name +
                                                              "\": already the name of " + inputPaths_[j]);
                    break;
                }
    }

    // Unlike an input, a pass is kept even when some of its fields are wrong; those fields are
    // reported and keep their defaults.
    void readPass(const json& entry, const std::string& path) {
        if (!entry.is_object()) {
            problem(path, "expected an object, found " + kindOf(entry));
            return;
        }
        for (const auto& [key, value] : entry.items())
            if (!known(kPassKeys, key)) warning(join(path, key.c_str()), "unknown key; it is ignored");
        HeaderPass pass;
        pass.position = at(path);
        text(entry, "TARGET", &pass.target, path);
        readPassSize(entry, path, &pass);
        if (const json* persistent = field(entry, "PERSISTENT", path, json::value_t::boolean)) pass.persistent = persistent->get<bool>();
        if (const json* isFloat = field(entry, "FLOAT", path, json::value_t::boolean)) pass.floatTarget = isFloat->get<bool>();
        header_.passes.push_back(pass);
    }

    // WIDTH and HEIGHT are stored as text: a string is kept as an expression and a number is
    // rendered through number(), so 512 and "512" store the same.
    void readPassSize(const json& entry, const std::string& path, HeaderPass* pass) {
        for (const char* key : {"WIDTH", "HEIGHT"}) {
            const auto found = entry.find(key);
            if (found == entry.end()) continue;
            // The key's first letter picks the field to fill.
            std::string& out = key[0] == 'W' ? pass->width : pass->height;
            if (found->is_string()) out = found->get<std::string>();
            else if (found->is_number()) out = number(found->get<double>());
            else problem(join(path, key), "expected an expression string or a number, found " + kindOf(*found));
        }
    }

    // ISF's IMPORTED: an object of NAME: {"PATH": ...}, or (older files) an array of objects with
    // NAME and PATH.
    void readImported(const json& imported) {
        // In the object form the key is the picture's name; in the array form the name comes from
        // the entry's NAME. Either way readImport then checks PATH and the name.
        if (imported.is_object()) {
            for (const auto& [name, value] : imported.items()) readImport(name, value, "IMPORTED." + name);
        } else if (imported.is_array()) {
            for (std::size_t i = 0; i < imported.size(); ++i) {
                const std::string path = "IMPORTED[" + std::to_string(i) + "]";
                const json& entry = imported[i];
                const json* name = entry.is_object() ? field(entry, "NAME", path, json::value_t::string) : nullptr;
                if (!name) {
                    problem(path, "expected an object with a NAME and a PATH string");
                    continue;
                }
                readImport(name->get<std::string>(), entry, path);
            }
        } else {
            problem("IMPORTED", "expected an object of NAME: {\"PATH\": FILE}, found " + kindOf(imported));
        }
    }

    void readImport(const std::string& name, const json& value, const std::string& path) {
        std::string file;
        if (const json* pathValue = value.is_object() ? field(value, "PATH", path, json::value_t::string) : nullptr)
            file = pathValue->get<std::string>();
        // A missing, non-string or empty PATH is rejected here; a PATH of the wrong kind has also
        // been reported by field().
        if (file.empty()) {
            problem(path, "expected an object with a PATH string");
            return;
        }
        if (!isGlslIdentifier(name)) {
            problem(path, "\"" + name + "\" is not a GLSL identifier; the picture is read by that name");
            return;
        }
        header_.imported.push_back({name, file, at(path)});
    }

    // Version 1 of ISF: the names of the buffers kept from frame to frame, as an array of names or
    // an object of NAME: {WIDTH, HEIGHT, FLOAT}.
    void readPersistentBuffers(const json& buffers) {
        // Every shape goes through add, which builds a persistent HeaderPass targeting the name;
        // size and FLOAT are read only in the object form.
        auto add = [&](const std::string& name, const json* entry, const std::string& path) {
            if (!isGlslIdentifier(name)) {
                problem(path, "\"" + name + "\" is not a GLSL identifier; the buffer is read by that name");
                return;
            }
            HeaderPass buffer;
            buffer.target = name;
            buffer.persistent = true;
            buffer.position = at(path);
            if (entry && entry->is_object()) {
                readPassSize(*entry, path, &buffer);
                if (const json* isFloat = field(*entry, "FLOAT", path, json::value_t::boolean))
                    buffer.floatTarget = isFloat->get<bool>();
            }
            header_.persistentBuffers.push_back(buffer);
        };
        if (buffers.is_array()) {
            for (std::size_t i = 0; i < buffers.size(); ++i) {
                const std::string path = "PERSISTENT_BUFFERS[" + std::to_string(i) + "]";
                if (buffers[i].is_string())
                    add(buffers[i].get<std::string>(), nullptr, path);
                else
                    problem(path, "expected a buffer's name, found " + kindOf(buffers[i]));
            }
        } else if (buffers.is_object()) {
            for (const auto& [name, value] : buffers.items()) add(name, &value, "PERSISTENT_BUFFERS." + name);
        } else if (buffers.is_string()) {
            // A lone string is taken as a single buffer name.
            add(buffers.get<std::string>(), nullptr, "PERSISTENT_BUFFERS");
        } else {
            problem("PERSISTENT_BUFFERS", "expected an array of names, found " + kindOf(buffers));
        }
    }

    std::string_view file_;
    // Offset of the JSON's opening brace in file_, added to every offset within the JSON.
    std::size_t jsonStart_;
    // Held by reference, so the Reader must not outlive the PositionedJson it was given.
    const PositionedJson& parsed_;
    bool tolerant_;
    HeaderReading* out_;
    EffectHeader& header_;
    // Paths of the inputs kept in header_.inputs, index for index, used in duplicate-name
    // messages.
    std::vector<std::string> inputPaths_;
};

}  // namespace

// Reverse lookup in kInputTypes; "?" for a value the table lacks.
const char* inputTypeName(InputType type) {
    for (const auto& t : kInputTypes)
        if (t.type == type) return t.name;
    return "?";
}

// Warnings alone leave a reading ok.
bool HeaderReading::ok() const {
    return std::none_of(problems.begin(), problems.end(),
                        [](const HeaderProblem& p) { return p.severity == Severity::Error; });
}

SourcePosition positionOf(std::string_view text, std::size_t offset) {
    SourcePosition at{1, 1};
    offset = std::min(offset, text.size());
    for (std::size_t i = 0; i < offset; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++at.line;
            at.column = 1;
        } else if ((c & 0xC0) != 0x80) {  // a UTF-8 continuation byte is part of the character before
            ++at.column;
        }
    }
    return at;
}

HeaderReading readEffectHeader(std::string_view file, HeaderDialect dialect) {
    HeaderReading out;
    std::size_t at = 0;
    if (file.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
    while (at < file.size() && (file[at] == ' ' || file[at] == '\t' || file[at] == '\r' || file[at] == '\n')) ++at;
    if (file.substr(at, 2) != "/*") return out;
    const std::size_t open = at;
    std::size_t json = open + 2;
    while (json < file.size() && std::isspace(static_cast<unsigned char>(file[json]))) ++json;
    if (json >= file.size() || file[json] != '{') return out;  // an ordinary comment, not a header
    out.header.present = true;
    const std::size_t close = file.find("*/", json);
    if (close == std::string_view::npos) {
        out.problems.push_back({Severity::Error, positionOf(file, open), "", "the header comment is never closed with */"});
        out.header.bodyStart = file.size();
        return out;
    }
    // bodyStart is set before parsing, so a header with bad JSON still has its extent for
    // blankHeader.
    out.header.bodyStart = close + 2;
    const PositionedJson parsed = parseWithPositions(file.substr(json, close - json), dialect == HeaderDialect::Isf);
    if (!parsed.ok) {
        out.problems.push_back({Severity::Error, positionOf(file, json + parsed.errorOffset), "",
                                "the header is not valid JSON: " + parsed.error});
        return out;
    }
    // The JSON's start is passed along so every problem position refers to the whole file.
    Reader(file, json, parsed, dialect, &out).read();
    return out;
}

// Gives "file:line:column: error: KEY: message", dropping the position when line is 0 and the key
// when it is empty.
std::string describeProblem(const HeaderProblem& problem, const std::string& fileName) {
    std::string text = fileName;
    if (problem.position.line > 0)
        text += ":" + std::to_string(problem.position.line) + ":" + std::to_string(problem.position.column);
    text += problem.severity == Severity::Error ? ": error: " : ": warning: ";
    if (!problem.key.empty()) text += problem.key + ": ";
    return text + problem.message;
}

// Reads up to two dot-separated numbers of at most three digits each, writing the outputs only
// when every part it reaches has a digit. E.g. "1.2.3" gives 1 and 2, "2" gives 2 and 0 and "1234"
// gives 123 and 0, while "v1" or "2.x" leave both outputs untouched.
void parseVersion(const std::string& text, unsigned* major, unsigned* minor) {
    unsigned parts[2] = {0, 0};
    size_t at = 0;
    for (int part = 0; part < 2; ++part) {
        size_t digits = 0;
        unsigned value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
            value = value * 10 + static_cast<unsigned>(text[at++] - '0');
            ++digits;
        }
        if (digits == 0) return;
        parts[part] = value;
        if (part == 0 && (at >= text.size() || text[at] != '.')) break;
        ++at;
    }
    *major = parts[0];
    *minor = parts[1];
}

// Every header byte except line breaks becomes a space, so lines and columns in the rest of the
// text are unchanged.
std::string blankHeader(std::string_view file, const EffectHeader& header) {
    std::string text(file);
    if (!header.present) return text;
    for (std::size_t i = 0; i < header.bodyStart && i < text.size(); ++i)
        if (text[i] != '\n' && text[i] != '\r') text[i] = ' ';
    return text;
}

// 1 to 1024 bytes of letters, digits and _, starting with a letter or _.
bool isGlslIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 1024) return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return name.substr(0, 3) != "gl_" && name.find("__") == std::string_view::npos;
}

// Strips folders and the last extension (but not a leading dot) and turns runs of _, - and space
// into one space. It also capitalises each word's first lowercase letter and drops control and
// non-ASCII bytes, so "fx/warm_glow-v2.glsl" becomes "Warm Glow V2". The name is cut to 16 bytes,
// trailing spaces are trimmed again since the cut can end on one, and an empty result falls back
// to a fixed name.
std::string pluginNameFromFileName(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    const std::size_t dot = fileName.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) fileName = fileName.substr(0, dot);
    std::string name;
    bool wordStart = true;
    for (char c : fileName) {
        if (c == '_' || c == '-' || c == ' ') {
            if (!name.empty() && name.back() != ' ') name += ' ';
            wordStart = true;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) continue;
        name += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.size() > kMaxPluginName) name.resize(kMaxPluginName);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name.empty() ? "Orvo FX Effect" : name;
}

// Hashes the name with 32-bit FNV-1a and takes four base-36 digits from its low end, least
// significant first, mapped to A–Z then 0–9. The same name always yields the same ID, and
// different names can share one.
std::string pluginIdFromName(std::string_view pluginName) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : pluginName) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string id(4, 'A');
    for (char& c : id) {
        c = kDigits[hash % 36];
        hash /= 36;
    }
    return id;
}

}  // namespace orvo::effect_header
