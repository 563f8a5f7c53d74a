#include "effect_header/json_with_positions.h"

#include <iterator>
#include <vector>

namespace orvo::effect_header {

namespace {

using nlohmann::json;

// Reads the text one character at a time for the parser and remembers how many characters it
// has handed over, so a SAX event knows where in the text it was raised.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, const char* begin, std::size_t* consumed)
        : at_(at), begin_(begin), consumed_(consumed) {}
    reference operator*() const {
        *consumed_ = static_cast<std::size_t>(at_ - begin_) + 1;
        return *at_;
    }
    CountingIterator& operator++() {
        ++at_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++at_;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_;
    const char* begin_;
    std::size_t* consumed_;
};

class PositionRecorder {
public:
    PositionRecorder(std::string_view text, const std::size_t* consumed, PositionedJson* out, bool allowDuplicates)
        : text_(text), consumed_(consumed), out_(out), allowDuplicates_(allowDuplicates) {}

    bool null() { return add(json(nullptr)); }
    bool boolean(bool value) { return add(json(value)); }
    bool number_integer(json::number_integer_t value) { return add(json(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return add(json(value)); }
    bool number_float(json::number_float_t value, const std::string&) { return add(json(value)); }
    bool string(json::string_t& value) { return add(json(value)); }
    bool binary(json::binary_t& value) { return add(json(value)); }

    bool start_object(std::size_t) { return open(json::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_array() { return close(); }

    bool key(json::string_t& name) {
        json* object = stack_.back().value;
        if (object->contains(name) && allowDuplicates_) {
            out_->duplicates.emplace_back(childPath(name), keyOffset());
        } else if (object->contains(name)) {
            out_->errorOffset = keyOffset();
            out_->error = "duplicate key \"" + name + "\"";
            return false;
        }
        key_ = name;
        out_->offsets[childPath(name)] = keyOffset();
        return true;
    }

    bool parse_error(std::size_t position, const std::string& lastToken, const json::exception& error) {
        // position counts the characters read, the offending token's last among them: point at
        // the token's first character.
        out_->errorOffset = position > lastToken.size() ? position - lastToken.size() : 0;
        std::string message = error.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error while
        // parsing object - ..." : keep what follows the library's own position, which counts within
        // the header and not within the file.
        const std::size_t colon = message.find(": ");
        out_->error = colon == std::string::npos ? message : message.substr(colon + 2);
        return false;
    }

private:
    struct Open {
        json* value;
        std::string path;
    };

    // The opening quote of the key the parser has just read (its closing quote is the last
    // character handed over).
    std::size_t keyOffset() const {
        std::size_t at = *consumed_ > 0 ? *consumed_ - 1 : 0;
        while (at > 0) {
            --at;
            if (text_[at] != '"') continue;
            std::size_t backslashes = 0;
            while (at > backslashes && text_[at - 1 - backslashes] == '\\') ++backslashes;
            if (backslashes % 2 == 0) break;
        }
        return at;
    }

    std::string childPath(const std::string& name) const {
        const std::string& parent = stack_.back().path;
        return parent.empty() ? name : parent + "." + name;
    }

    // Puts a value where the parser is: the root, the next array element or the pending key.
    json* place(json value, std::string* path) {
        if (stack_.empty()) {
            out_->value = std::move(value);
            path->clear();
            return &out_->value;
        }
        json* parent = stack_.back().value;
        if (parent->is_array()) {
            *path = stack_.back().path + "[" + std::to_string(parent->size()) + "]";
            parent->push_back(std::move(value));
            return &parent->back();
        }
        *path = childPath(key_);
        json& slot = (*parent)[key_];
        slot = std::move(value);
        return &slot;
    }

    bool add(json value) {
        std::string path;
        place(std::move(value), &path);
        return true;
    }

    bool open(json container) {
        std::string path;
        json* placed = place(std::move(container), &path);
        const std::size_t bracket = *consumed_ > 0 ? *consumed_ - 1 : 0;
        if (!out_->offsets.count(path)) out_->offsets[path] = bracket;
        stack_.push_back({placed, path});
        return true;
    }

    bool close() {
        stack_.pop_back();
        return true;
    }

    std::string_view text_;
    const std::size_t* consumed_;
    PositionedJson* out_;
    std::vector<Open> stack_;
    std::string key_;
    bool allowDuplicates_;
};

}  // namespace

PositionedJson parseWithPositions(std::string_view text, bool allowDuplicates) {
    PositionedJson result;
    std::size_t consumed = 0;
    PositionRecorder recorder(text, &consumed, &result, allowDuplicates);
    const char* begin = text.data();
    try {
        result.ok = json::sax_parse(CountingIterator(begin, begin, &consumed),
                                    CountingIterator(begin + text.size(), begin, &consumed), &recorder);
    } catch (const std::exception& error) {  // the library reports through parse_error; kept for safety
        result.ok = false;
        result.errorOffset = consumed;
        result.error = error.what();
    }
    if (!result.ok && result.error.empty()) result.error = "not valid JSON";
    return result;
}

std::size_t offsetOf(const PositionedJson& json, const std::string& path, std::size_t fallback) {
    std::string at = path;
    while (!at.empty()) {
        const auto found = json.offsets.find(at);
        if (found != json.offsets.end()) return found->second;
        const std::size_t cut = at.find_last_of(".[");
        if (cut == std::string::npos) break;
        at.resize(cut);
    }
    return fallback;
}

}  // namespace orvo::effect_header
