/*
 * Parses ISF pass size texts into a flat list of nodes and evaluates them. ExpressionParser reads
 * the text by recursive descent and appends each node after its arguments, so arguments have lower
 * indices than the nodes that use them. Each distinct $name is stored once in names_, and variable
 * nodes refer to it by index. parse() returns an empty expression and an error with its position
 * on the first failure. evaluate() starts at the last node and recurses; comparisons and logic
 * give 1 or 0, and variables nobody supplies read as 0.
 */
#include "isf/size_expression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace orvo::isf {

namespace {

// kFunction must stay last: a function node's op is kFunction plus that function's index in
// kFunctions.
enum Op {
    kNumber, kVariable, kNegate, kNot, kAdd, kSubtract, kMultiply, kDivide, kModulo, kPower,
    kLess, kGreater, kLessEqual, kGreaterEqual, kEqual, kNotEqual, kAnd, kOr, kChoice, kFunction
};

// Functions by name: how many arguments (-1: one or more) and what they do.
struct Function {
    const char* name;
    int arguments;
    double (*apply)(const std::vector<double>&);
};

double fract(double x) { return x - std::floor(x); }

// evaluate() finds each function by the same index the parser encoded in the op. mod floors the
// quotient, so mod(-7, 3) is 2, while -7 % 3 uses fmod and gives -1.
const Function kFunctions[] = {
    {"floor", 1, [](const std::vector<double>& a) { return std::floor(a[0]); }},
    {"ceil", 1, [](const std::vector<double>& a) { return std::ceil(a[0]); }},
    {"round", 1, [](const std::vector<double>& a) { return std::round(a[0]); }},
    {"rint", 1, [](const std::vector<double>& a) { return std::nearbyint(a[0]); }},
    {"trunc", 1, [](const std::vector<double>& a) { return std::trunc(a[0]); }},
    {"fract", 1, [](const std::vector<double>& a) { return fract(a[0]); }},
    {"abs", 1, [](const std::vector<double>& a) { return std::fabs(a[0]); }},
    {"sign", 1, [](const std::vector<double>& a) { return a[0] > 0 ? 1.0 : a[0] < 0 ? -1.0 : 0.0; }},
    {"sqrt", 1, [](const std::vector<double>& a) { return std::sqrt(a[0]); }},
    {"exp", 1, [](const std::vector<double>& a) { return std::exp(a[0]); }},
    {"log", 1, [](const std::vector<double>& a) { return std::log(a[0]); }},
    {"ln", 1, [](const std::vector<double>& a) { return std::log(a[0]); }},
    {"log2", 1, [](const std::vector<double>& a) { return std::log2(a[0]); }},
    {"log10", 1, [](const std::vector<double>& a) { return std::log10(a[0]); }},
    {"sin", 1, [](const std::vector<double>& a) { return std::sin(a[0]); }},
    {"cos", 1, [](const std::vector<double>& a) { return std::cos(a[0]); }},
    {"tan", 1, [](const std::vector<double>& a) { return std::tan(a[0]); }},
    {"asin", 1, [](const std::vector<double>& a) { return std::asin(a[0]); }},
    {"acos", 1, [](const std::vector<double>& a) { return std::acos(a[0]); }},
    {"atan", 1, [](const std::vector<double>& a) { return std::atan(a[0]); }},
    {"atan2", 2, [](const std::vector<double>& a) { return std::atan2(a[0], a[1]); }},
    {"pow", 2, [](const std::vector<double>& a) { return std::pow(a[0], a[1]); }},
    {"mod", 2, [](const std::vector<double>& a) { return a[0] - a[1] * std::floor(a[0] / a[1]); }},
    {"clamp", 3, [](const std::vector<double>& a) { return std::min(std::max(a[0], a[1]), a[2]); }},
    {"min", -1, [](const std::vector<double>& a) { return *std::min_element(a.begin(), a.end()); }},
    {"max", -1, [](const std::vector<double>& a) { return *std::max_element(a.begin(), a.end()); }},
};

// Counted in choice() and unary(), the two rules that recurse into themselves, so each parenthesis
// or unary sign adds one level.
constexpr int kMaxDepth = 64;  // nesting; a deeper text is refused rather than overflowing the stack

}  // namespace

// Recursive descent, lowest precedence first: ?:, ||, &&, comparisons, + -, * / %, unary, ^.
class ExpressionParser {
public:
    ExpressionParser(std::string_view text, SizeExpression* out) : text_(text), out_(out) {}

    bool run(std::string* error) {
        const int root = choice();
        skipSpace();
        // Leftover text is an error: "2 3" fails with unexpected "3" at character 3.
        if (root >= 0 && at_ < text_.size()) fail("unexpected \"" + std::string(1, text_[at_]) + "\"");
        if (!error_.empty()) {
            *error = error_ + " at character " + std::to_string(errorAt_ + 1) + " of \"" + std::string(text_) + "\"";
            return false;
        }
        // The root must be the last node: evaluation starts there.
        if (root != static_cast<int>(out_->nodes_.size()) - 1) out_->nodes_.push_back(out_->nodes_[root]);
        return true;
    }

private:
    int add(int op, std::vector<int> args, double value = 0.0, int variable = -1) {
        SizeExpression::Node node;
        node.op = op;
        node.value = value;
        node.variable = variable;
        node.args = std::move(args);
        out_->nodes_.push_back(std::move(node));
        return static_cast<int>(out_->nodes_.size()) - 1;
    }

    // Only the first failure and its place are kept; later calls made while the parse unwinds
    // change nothing.
    void fail(const std::string& message) {
        if (error_.empty()) {
            error_ = message;
            errorAt_ = std::min(at_, text_.size());
        }
    }

    void skipSpace() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    bool accept(std::string_view token) {
        skipSpace();
        // This is a literal prefix match, so in comparison() the two-character operators are
        // listed first; otherwise "<=" would be read as "<" followed by a stray "=".
        if (text_.substr(at_, token.size()) != token) return false;
        at_ += token.size();
        return true;
    }

    struct Nesting {
        explicit Nesting(ExpressionParser& p) : p_(p) {
            if (++p_.depth_ > kMaxDepth) p_.fail("too deeply nested");
        }
        ~Nesting() { --p_.depth_; }
        ExpressionParser& p_;
    };

    int choice() {
        Nesting nesting(*this);
        if (!error_.empty()) return -1;
        const int condition = either();
        if (condition < 0 || !accept("?")) return condition;
        // Both branches recurse into choice(), so "a ? b : c ? d : e" groups as a ? b : (c ? d :
        // e).
        const int yes = choice();
        if (yes < 0) return -1;
        if (!accept(":")) {
            fail("expected \":\"");
            return -1;
        }
        const int no = choice();
        return no < 0 ? -1 : add(kChoice, {condition, yes, no});
    }

    int either() {
        int left = both();
        while (left >= 0 && accept("||")) {
            const int right = both();
            left = right < 0 ? -1 : add(kOr, {left, right});
        }
        return left;
    }

    int both() {
        int left = comparison();
        while (left >= 0 && accept("&&")) {
            const int right = comparison();
            left = right < 0 ? -1 : add(kAnd, {left, right});
        }
        return left;
    }

    int comparison() {
        int left = sum();
        static const struct {
            const char* token;
            Op op;
        } kComparisons[] = {{"<=", kLessEqual}, {">=", kGreaterEqual}, {"==", kEqual}, {"!=", kNotEqual},
                            {"<", kLess},       {">", kGreater}};
        // Left-associative: "1 < 2 < 3" is (1 < 2) < 3, which is 1 < 3, which is 1.
        while (left >= 0) {
            int op = -1;
            for (const auto& c : kComparisons)
                if (accept(c.token)) {
                    op = c.op;
                    break;
                }
            if (op < 0) break;
            const int right = sum();
            left = right < 0 ? -1 : add(op, {left, right});
        }
        return left;
    }

    int sum() {
        int left = product();
        while (left >= 0) {
            // "2--3" parses as 2 minus the negation of 3, which is 5.
            const int op = accept("+") ? kAdd : accept("-") ? kSubtract : -1;
            if (op < 0) break;
            const int right = product();
            left = right < 0 ? -1 : add(op, {left, right});
        }
        return left;
    }

    int product() {
        int left = unary();
        while (left >= 0) {
            const int op = accept("*") ? kMultiply : accept("/") ? kDivide : accept("%") ? kModulo : -1;
            if (op < 0) break;
            const int right = unary();
            left = right < 0 ? -1 : add(op, {left, right});
        }
        return left;
    }

    int unary() {
        Nesting nesting(*this);
        if (!error_.empty()) return -1;
        if (accept("-")) {
            const int operand = unary();
            return operand < 0 ? -1 : add(kNegate, {operand});
        }
        if (accept("+")) return unary();
        if (accept("!")) {
            const int operand = unary();
            return operand < 0 ? -1 : add(kNot, {operand});
        }
        const int base = primary();
        if (base < 0 || !accept("^")) return base;
        // The exponent may carry a sign, so "2^-1" is 0.5; "2^3^2" is 2^9, which is 512.
        const int exponent = unary();  // right-associative, and -x^2 is -(x^2)
        return exponent < 0 ? -1 : add(kPower, {base, exponent});
    }

    int primary() {
        skipSpace();
        if (at_ >= text_.size()) {
            fail("the expression ends too early");
            return -1;
        }
        const char c = text_[at_];
        if (c == '(') {
            ++at_;
            const int inner = choice();
            if (inner >= 0 && !accept(")")) {
                fail("expected \")\"");
                return -1;
            }
            return inner;
        }
        // A leading '.' also goes to number(), so ".5" is read, while a lone "." fails there.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number();
        if (c == '$') {
            ++at_;
            const std::string name = identifier();
            if (name.empty()) {
                fail("expected a name after $");
                return -1;
            }
            auto& names = out_->names_;
            const auto found = std::find(names.begin(), names.end(), name);
            const int index = static_cast<int>(found - names.begin());
            // Repeated names share one slot: "$W*$W" stores W once.
            if (found == names.end()) names.push_back(name);
            return add(kVariable, {}, 0.0, index);
        }
        const size_t start = at_;
        const std::string name = identifier();
        if (name.empty()) {
            fail("unexpected \"" + std::string(1, c) + "\"");
            return -1;
        }
        if (name == "pi" || name == "PI" || name == "_pi") return add(kNumber, {}, 3.14159265358979323846);
        if (name == "e" || name == "_e") return add(kNumber, {}, 2.71828182845904523536);
        const auto function = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                           [&](const Function& f) { return name == f.name; });
        if (function == std::end(kFunctions)) {
            // The position is moved back so the error points at the start of the name, not its
            // end.
            at_ = start;
            fail("unknown name \"" + name + "\" (inputs and the output size are written $NAME, $WIDTH, $HEIGHT)");
            return -1;
        }
        if (!accept("(")) {
            fail("expected \"(\" after " + name);
            return -1;
        }
        std::vector<int> args;
        // "min()" gets an empty argument list here and is refused by the count check below.
        if (!accept(")")) {
            do {
                const int arg = choice();
                if (arg < 0) return -1;
                args.push_back(arg);
            } while (accept(","));
            if (!accept(")")) {
                fail("expected \")\" or \",\"");
                return -1;
            }
        }
        const int wanted = function->arguments;
        // -1 means one or more arguments, as min and max take. Otherwise the count must match
        // exactly: "pow(2)" fails with "pow takes 2 arguments".
        if ((wanted < 0 && args.empty()) || (wanted >= 0 && static_cast<int>(args.size()) != wanted)) {
            at_ = start;
            fail(name + " takes " +
                 (wanted < 0 ? std::string("one or more arguments")
                             : std::to_string(wanted) + " argument" + (wanted == 1 ? "" : "s")));
            return -1;
        }
        return add(kFunction + static_cast<int>(function - std::begin(kFunctions)), std::move(args));
    }

    int number() {
        // strtod needs a null-terminated string, and a string_view gives none, so up to 64
        // characters are copied first. An exponent such as "1e3" is consumed as part of the
        // number.
        const std::string rest(text_.substr(at_, 64));
        char* end = nullptr;
        const double value = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str()) {
            fail("expected a number");
            return -1;
        }
        at_ += static_cast<size_t>(end - rest.c_str());
        return add(kNumber, {}, value);
    }

    std::string identifier() {
        const size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
        // Only a '$' can lead here with a digit, since primary() sends digits to number(); "$1" is
        // therefore refused as a missing name.
        if (start < text_.size() && std::isdigit(static_cast<unsigned char>(text_[start]))) {
            at_ = start;
            return {};
        }
        return std::string(text_.substr(start, at_ - start));
    }

    std::string_view text_;
    SizeExpression* out_;
    size_t at_ = 0;
    int depth_ = 0;
    std::string error_;
    size_t errorAt_ = 0;
};

SizeExpression SizeExpression::parse(std::string_view text, std::string* error) {
    SizeExpression expression;
    std::string why;
    if (!ExpressionParser(text, &expression).run(&why)) {
        // The error is optional; on failure the result is an empty expression.
        if (error) *error = why;
        return {};
    }
    return expression;
}

double SizeExpression::evaluate(const Variables& variables) const {
    // An empty expression evaluates to 0; passSize checks for empty first and uses its fallback.
    return nodes_.empty() ? 0.0 : evaluate(static_cast<int>(nodes_.size()) - 1, variables);
}

double SizeExpression::evaluate(int index, const Variables& variables) const {
    const Node& node = nodes_[static_cast<size_t>(index)];
    auto arg = [&](size_t i) { return evaluate(node.args[i], variables); };
    switch (node.op) {
        case kNumber: return node.value;
        case kVariable: {
            double value = 0.0;
            // With no callback, or a name the callback does not know, the variable is 0.
            if (!variables || !variables(names_[static_cast<size_t>(node.variable)], &value)) return 0.0;
            return value;
        }
        case kNegate: return -arg(0);
        case kNot: return arg(0) == 0.0 ? 1.0 : 0.0;
        case kAdd: return arg(0) + arg(1);
        case kSubtract: return arg(0) - arg(1);
        case kMultiply: return arg(0) * arg(1);
        case kDivide: return arg(0) / arg(1);
        // fmod takes the sign of the dividend, unlike the mod function.
        case kModulo: return std::fmod(arg(0), arg(1));
        case kPower: return std::pow(arg(0), arg(1));
        case kLess: return arg(0) < arg(1) ? 1.0 : 0.0;
        case kGreater: return arg(0) > arg(1) ? 1.0 : 0.0;
        case kLessEqual: return arg(0) <= arg(1) ? 1.0 : 0.0;
        case kGreaterEqual: return arg(0) >= arg(1) ? 1.0 : 0.0;
        case kEqual: return arg(0) == arg(1) ? 1.0 : 0.0;
        case kNotEqual: return arg(0) != arg(1) ? 1.0 : 0.0;
        case kAnd: return arg(0) != 0.0 && arg(1) != 0.0 ? 1.0 : 0.0;
        case kOr: return arg(0) != 0.0 || arg(1) != 0.0 ? 1.0 : 0.0;
        // Only the chosen branch is evaluated.
        case kChoice: return arg(0) != 0.0 ? arg(1) : arg(2);
        default: {
            std::vector<double> values;
            values.reserve(node.args.size());
            for (size_t i = 0; i < node.args.size(); ++i) values.push_back(arg(i));
            // The op minus kFunction is the table index the parser stored.
            return kFunctions[node.op - kFunction].apply(values);
        }
    }
}

}  // namespace orvo::isf
