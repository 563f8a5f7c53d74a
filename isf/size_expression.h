// The WIDTH and HEIGHT of an ISF pass: an expression such as "floor($WIDTH/4.0)" or
// "max(8.0,floor($WIDTH*$buffQuality))", parsed once when the file is read and evaluated every
// frame with the output size and the inputs' values. A small evaluator of our own: the packed
// Windows module needs one too, and Debian ships no expression library built for MinGW.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::isf {

class SizeExpression {
public:
    // What a $NAME stands for this frame; false when the name is unknown (the value is then 0).
    using Variables = std::function<bool(std::string_view name, double* value)>;

    SizeExpression() = default;
    // Parses the text; on a fault returns an empty expression and sets *error to the reason with
    // the character where it was found. Numbers, $NAMES, + - * / % ^, comparisons, && || !,
    // a ? b : c, parentheses and the functions listed in the source.
    static SizeExpression parse(std::string_view text, std::string* error);

    bool empty() const { return nodes_.empty(); }
    // The names after $ that the expression reads, in the order they first appear.
    const std::vector<std::string>& variableNames() const { return names_; }
    // The value; not finite when the maths is (0/0), for the caller to handle.
    double evaluate(const Variables& variables) const;

    struct Node {
        int op = 0;
        double value = 0.0;     // a number
        int variable = -1;      // index into names_
        std::vector<int> args;  // indices of the operands in nodes_
    };

private:
    double evaluate(int node, const Variables& variables) const;

    std::vector<Node> nodes_;  // the root is the last
    std::vector<std::string> names_;
    friend class ExpressionParser;
};

}  // namespace orvo::isf
