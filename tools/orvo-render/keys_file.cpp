/*
 * Turns the text of a --keys file into NamedKeys, one per member of the top-level object, with
 * every key tagged by the file and line it came from. nlohmann's SAX parser is fed through
 * CountingIterator, which records in a shared counter the furthest offset the parser has read.
 * LinedBuilder receives the parse events, reads that counter to give each value the line of its
 * last character, and assembles a LinedValue tree. parseKeysText then walks the tree, accepting
 * either a bare value or a list of [TIME, VALUE] pairs per name, and turns every wrong shape into
 * a bad-input error naming the line. readKeysFile only checks and loads the file before handing
 * its text over.
 */
#include "keys_file.h"

#include "render_error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace orvo::render {

namespace {

using json = nlohmann::json;

// A JSON value with the line it ends on. The file is small, so a tree of these is built whole
// and read afterwards, with every message able to name its line.
struct LinedValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    int line = 1;
    // For integers this is the decimal form the builder prints; for floats it is the text as the
    // file wrote it. Either way valueText passes it on unchanged, to be parsed the same way a
    // --set value is.
    std::string text;  // a string's contents, a number as written, "true" or "false"
    // A vector of pairs keeps the members in file order, and a name written twice gives two
    // entries instead of collapsing into one.
    std::vector<std::pair<std::string, LinedValue>> members;  // objects, in file order
    std::vector<LinedValue> items;                            // arrays
};

// Hands the parser one character at a time and keeps count of how many it has taken, so the
// events can be given their lines.
class CountingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // Every copy of the iterator shares the one counter that the builder reads, so the position
    // stays correct even when the parser copies the iterator.
    CountingIterator(const char* at, const char* base, std::size_t* taken) : at_(at), base_(base), taken_(taken) {}
    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        *taken_ = std::max(*taken_, static_cast<std::size_t>(at_ - base_));
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    // Equality compares positions only, which is all the parser needs to find the end of the
    // input.
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_;
    const char* base_;
    std::size_t* taken_;
};

// Builds the LinedValue tree from the parser's events.
class LinedBuilder : public nlohmann::json_sax<json> {
public:
    // The builder holds the text and the counter by reference, so both must outlive it;
    // parseKeysText keeps all three as locals of one call.
    LinedBuilder(const std::string& text, const std::size_t* taken) : text_(text), taken_(taken) {}

    bool null() override { return add(LinedValue::Kind::Null, "null", false); }
    bool boolean(bool value) override { return add(LinedValue::Kind::Boolean, value ? "true" : "false", false); }
    bool number_integer(number_integer_t value) override {
        // The last argument is true for every number, because the parser reads the character after
        // a number before it knows the number has ended.
        return add(LinedValue::Kind::Number, std::to_string(value), true);
    }
    bool number_unsigned(number_unsigned_t value) override {
        return add(LinedValue::Kind::Number, std::to_string(value), true);
    }
    // The written form is kept, so a value like 0.50 reaches the parameter parser as typed and not
    // as a reprinted double.
    bool number_float(number_float_t, const string_t& written) override {
        return add(LinedValue::Kind::Number, written, true);
    }
    bool string(string_t& value) override { return add(LinedValue::Kind::String, value, false); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(LinedValue::Kind::Object); }
    // The name waits here until the next value or container is placed; place attaches it only when
    // the innermost open container is an object.
    bool key(string_t& name) override {
        pendingKey_ = name;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(LinedValue::Kind::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override {
        errorLine_ = lineAt(position > 0 ? position - 1 : 0);
        // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
        const std::string what = error.what();
        const size_t colon = what.find(": ");
        // This drops everything up to the first ": ", including the library's own line and column.
        // The message then reads only "syntax error ...", after the tool's own "path, line N:"
        // built from errorLine_.
        errorText_ = colon == std::string::npos ? what : what.substr(colon + 2);
        return false;
    }

    LinedValue& root() { return root_; }
    int errorLine() const { return errorLine_; }
    const std::string& errorText() const { return errorText_; }

private:
    // The line of the character at this offset.
    int lineAt(std::size_t offset) const {
        // An offset past the end is clamped, so the count never reads beyond the text.
        offset = std::min(offset, text_.size());
        return 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    }
    // The first value, placed while nothing is open, becomes the root. Each later value is
    // appended to the innermost open container, and the returned pointer lets open() record a new
    // container.
    LinedValue* place(LinedValue value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        LinedValue& parent = *open_.back();
        if (parent.kind == LinedValue::Kind::Object) {
            parent.members.emplace_back(pendingKey_, std::move(value));
            return &parent.members.back().second;
        }
        parent.items.push_back(std::move(value));
        return &parent.items.back();
    }
    bool add(LinedValue::Kind kind, const std::string& text, bool readOnePast) {
        LinedValue value;
        value.kind = kind;
        value.text = text;
        value.line = lineOfLastToken(readOnePast);
        place(std::move(value));
        return true;
    }
    bool open(LinedValue::Kind kind) {
        LinedValue value;
        value.kind = kind;
        value.line = lineOfLastToken(false);
        open_.push_back(place(std::move(value)));
        return true;
    }
    bool close() {
        // The parser pairs every end event with its start, so the container being closed is always
        // the innermost one.
        open_.pop_back();
        return true;
    }
    // The last character of the token just read: the one before the count, or for a number the
    // one before that (the parser read one past it to see where it ends).
    int lineOfLastToken(bool readOnePast) const {
        const std::size_t taken = *taken_;
        // taken is one past the last character read. That is enough for a quote or a letter, but a
        // number needs one more step back. For example, if a number's last digit is at offset 7
        // and the parser read offset 8 to end it, taken is 9, and 9 - 2 gives 7.
        const std::size_t back = readOnePast ? 2 : 1;
        return lineAt(taken >= back ? taken - back : 0);
    }

    const std::string& text_;
    const std::size_t* taken_;
    LinedValue root_;
    std::vector<LinedValue*> open_;  // pointers stay valid: a container grows only while it is the last one open
    std::string pendingKey_;
    int errorLine_ = 0;
    std::string errorText_;
};

std::string lineText(const std::string& path, int line) { return path + ", line " + std::to_string(line); }

// A key's VALUE as --set would take it.
std::string valueText(const LinedValue& value, const std::string& where) {
    switch (value.kind) {
        case LinedValue::Kind::Number:
        case LinedValue::Kind::String: return value.text;
        // Booleans become 1 and 0, the same form a --set value would take for an on/off parameter.
        // Null, arrays and objects fall to the refusal below.
        case LinedValue::Kind::Boolean: return value.text == "true" ? "1" : "0";
        default: badInput(where + ": a value is a number, an option's label, true or false");
    }
}

}  // namespace

std::vector<NamedKeys> parseKeysText(const std::string& text, const std::string& path) {
    // The counter must exist before the iterators and the builder, all of which point at it.
    std::size_t taken = 0;
    LinedBuilder builder(text, &taken);
    const CountingIterator first(text.data(), text.data(), &taken);
    const CountingIterator last(text.data() + text.size(), text.data(), &taken);
    if (!json::sax_parse(first, last, &builder, json::input_format_t::json, true, true))
        badInput(lineText(path, builder.errorLine()) + ": not valid JSON: " + builder.errorText());

    const LinedValue& root = builder.root();
    // This sample object appears in the message when the top level is anything but an object.
    const std::string example = "{\"Mix\": [[\"0s\", 0], [\"2s\", 1]]}";
    if (root.kind != LinedValue::Kind::Object)
        badInput(lineText(path, root.line) + ": the file holds one object of parameter names, like " + example);
    std::vector<NamedKeys> all;
    // A name written twice produces two entries here; when ParameterAnimation builds its tracks,
    // the later one's keys replace the earlier.
    for (const auto& [name, entry] : root.members) {
        NamedKeys named;
        named.name = name;
        named.where = lineText(path, entry.line);
        if (entry.kind != LinedValue::Kind::Array) {
            // A single value becomes one key at 0s and holds for the whole render. For example,
            // "Bands": 8 becomes the key value "8", time "0s".
            named.keys.push_back({valueText(entry, named.where + ": " + name), "0s", named.where + ": " + name});
            all.push_back(std::move(named));
            continue;
        }
        // An empty list is refused here, so resolveKeys never sees a parameter from the file with
        // no keys.
        if (entry.items.empty()) badInput(named.where + ": " + name + " has no keys");
        int number = 0;
        for (const LinedValue& key : entry.items) {
            // Keys are numbered from 1 in messages; the line comes from the key's own entry, which
            // may differ from the parameter's line.
            const std::string where = lineText(path, key.line) + ": " + name + ", key " + std::to_string(++number);
            if (key.kind != LinedValue::Kind::Array || key.items.size() != 2)
                badInput(where + ": a key is [TIME, VALUE], like [\"1.5s\", 0.5] or [\"45f\", \"Viscous\"]");
            const LinedValue& time = key.items[0];
            // A bare number passes this check. It is refused later by parseKeyTime, whose message
            // asks for an s or f unit.
            if (time.kind != LinedValue::Kind::String && time.kind != LinedValue::Kind::Number)
                badInput(where + ": the time is a string like \"1.5s\" or \"45f\"");
            // Only the shapes are checked here; the time and the value are parsed once the
            // parameter is known.
            named.keys.push_back({valueText(key.items[1], where), time.text, where});
        }
        all.push_back(std::move(named));
    }
    return all;
}

std::vector<NamedKeys> readKeysFile(const std::string& path) {
    std::error_code error;
    // Any error from the filesystem query leaves error set and the result false, so a path that
    // cannot be checked is reported as missing.
    if (!std::filesystem::exists(path, error)) badInput("--keys: " + path + " does not exist");
    if (std::filesystem::is_directory(path, error)) badInput("--keys: " + path + " is a folder, not a JSON file");
    // The file is read in binary mode, so the text reaches the parser byte for byte; lines are
    // counted by '\n' alone.
    std::ifstream file(path, std::ios::binary);
    if (!file) badInput("--keys: " + path + " cannot be read");
    std::stringstream text;
    text << file.rdbuf();
    return parseKeysText(text.str(), path);
}

}  // namespace orvo::render
