// Argument values the tools' command lines share; each throws ToolError (bad input) with a
// one-line message naming the option.
#pragma once

#include <string>
#include <utility>

namespace orvo::render {

// Walks a command line: "--name=value" and "--name value" both give the option's value.
class ArgumentReader {
public:
    ArgumentReader(int argc, char** argv) : argc_(argc), argv_(argv) {}
    // Moves to the next argument; false after the last.
    bool next();
    // The argument, without any "=value" of a long option.
    const std::string& arg() const { return arg_; }
    bool isOption() const { return arg_.size() > 1 && arg_[0] == '-'; }
    // The option's value; throws ToolError when there is none.
    std::string value();

private:
    int argc_;
    char** argv_;
    int index_ = 0;
    std::string arg_, inlineValue_;
    bool hasInlineValue_ = false;
};

// A whole number from minimum to 10,000,000.
int parseCount(const std::string& option, const std::string& text, long minimum = 1);
// A number above 0 and at most maximum.
double parsePositive(const std::string& option, const std::string& text, double maximum);
// --bpm's tempo, above 0 and at most 1000 beats a minute. "auto" (the sound's tempo) sets
// *automatic and gives 120 until that tempo is known; where automatic is null the tool has no
// sound to take it from and refuses it. A number clears *automatic.
double parseBpm(const std::string& text, bool* automatic = nullptr);
// WIDTHxHEIGHT, each 16 to 8192.
void parseSize(const std::string& text, int* width, int* height);
// An argument that is no known option: the one input, or an error (an unknown option, a second
// input).
void takeInput(const ArgumentReader& args, std::string* input, bool* haveInput);
// --effect's file name; it and --plugin exclude each other (checked once all is read).
std::string parseEffectFile(const std::string& text);
void checkModuleChoice(const std::string& plugin, const std::string& effect);
// NAME=VALUE of --set.
std::pair<std::string, std::string> parseSetting(const std::string& text);

}  // namespace orvo::render
