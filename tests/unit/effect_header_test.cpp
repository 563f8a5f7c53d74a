// The effect file's header: what a good header declares, and a table of bad headers, each with
// the line, column, key and message its author reads.
#include "effect_file/effect_definition.h"
#include "effect_header/effect_header.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orvo::effect_header;
using orvo::effect_file::EffectDefinition;
using orvo::effect_file::readEffectDefinition;

const char* const kBody = "void main() {\n    fragColor = srcPM(i_uv / maxUV);\n}\n";

// Reads one header that uses every top-level key and one input of each of the six kinds, then
// checks three things: the parsed values, the blanked GLSL, and the definition built from the same
// text.
TEST(EffectHeader, ReadsEveryKeyAndInputKind) {
    const std::string file = R"(/*{
    "DESCRIPTION": "Every kind",
    "CREDIT": "Orvo",
    "CATEGORIES": ["Test", "Colour"],
    "ISFVSN": "2",
    "VSN": "1.4",
    "PLUGIN_NAME": "Every Kind",
    "PLUGIN_ID": "EVK1",
    "ECHO_FRAMES": 3,
    "ECHO_INTERVAL": 0.25,
    "STATE": true,
    "PRE_PASS": false,
    "INPUTS": [
        {"NAME": "amount", "LABEL": "Amount", "TYPE": "float", "DEFAULT": 0.25, "MIN": -1, "MAX": 2},
        {"NAME": "invert", "TYPE": "bool", "DEFAULT": true},
        {"NAME": "mode", "TYPE": "long", "VALUES": [0, 4, 9], "LABELS": ["A", "B", "C"], "DEFAULT": 4},
        {"NAME": "tint", "TYPE": "color", "DEFAULT": [1.0, 0.5, 0.0, 1.0]},
        {"NAME": "centre", "TYPE": "point2D", "DEFAULT": [0.5, 0.25], "MIN": [0, 0], "MAX": [1, 2]},
        {"NAME": "flash", "TYPE": "event"}
    ]
}*/
)" + std::string(kBody);
    const HeaderReading reading = readEffectHeader(file);
    // ASSERT stops the test here when reading fails. The message shows the first problem in the
    // form an author would read it.
    ASSERT_TRUE(reading.ok()) << (reading.problems.empty() ? "" : describeProblem(reading.problems[0], "every.glsl"));
    EXPECT_TRUE(reading.problems.empty());
    const EffectHeader& h = reading.header;
    EXPECT_TRUE(h.present);
    EXPECT_EQ(h.description, "Every kind");
    EXPECT_EQ(h.credit, "Orvo");
    EXPECT_EQ(h.categories, (std::vector<std::string>{"Test", "Colour"}));
    EXPECT_EQ(h.isfVersion, "2");
    EXPECT_EQ(h.version, "1.4");
    EXPECT_EQ(h.pluginName, "Every Kind");
    EXPECT_EQ(h.pluginId, "EVK1");
    EXPECT_EQ(h.echoFrames, 3);
    EXPECT_DOUBLE_EQ(h.echoInterval, 0.25);
    EXPECT_TRUE(h.state);
    EXPECT_FALSE(h.prePass);
    ASSERT_EQ(h.inputs.size(), 6u);
    EXPECT_EQ(h.inputs[0].name, "amount");
    EXPECT_EQ(h.inputs[0].label, "Amount");
    EXPECT_EQ(h.inputs[0].type, InputType::Float);
    // Every numeric DEFAULT, MIN and MAX is held as a vector of doubles. A float input's value is
    // a one-element vector.
    EXPECT_EQ(h.inputs[0].defaultValue, std::vector<double>{0.25});
    EXPECT_EQ(h.inputs[0].minimum, std::vector<double>{-1});
    EXPECT_EQ(h.inputs[0].position.line, 14);
    EXPECT_EQ(h.inputs[0].position.column, 10) << "the NAME key's opening quote";
    // A bool DEFAULT of true is held as the number 1.
    EXPECT_EQ(h.inputs[1].defaultValue, std::vector<double>{1});
    // A long input's VALUES are kept as whole numbers, in the order written.
    EXPECT_EQ(h.inputs[2].values, (std::vector<int>{0, 4, 9}));
    EXPECT_EQ(h.inputs[2].labels, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(h.inputs[3].defaultValue, (std::vector<double>{1.0, 0.5, 0.0, 1.0}));
    EXPECT_EQ(h.inputs[4].maximum, (std::vector<double>{1, 2}));
    EXPECT_EQ(h.inputs[5].type, InputType::Event);

    // The GLSL the framework gets keeps the file's lines, without the header's words.
    const std::string blanked = blankHeader(file, h);
    // Equal length and an equal count of newlines mean every line and byte offset of the body
    // stays where it was in the file.
    EXPECT_EQ(blanked.size(), file.size());
    EXPECT_EQ(std::count(blanked.begin(), blanked.end(), '\n'), std::count(file.begin(), file.end(), '\n'));
    // "Every" appears only in the header's DESCRIPTION and PLUGIN_NAME, never in the body, so
    // finding it would mean header text survived.
    EXPECT_EQ(blanked.find("Every"), std::string::npos);
    EXPECT_NE(blanked.find("void main()"), std::string::npos);

    // readEffectDefinition reads the same header and takes the plugin name and ID from it. It also
    // splits VSN "1.4" at the dot into major 1 and minor 4.
    const EffectDefinition d = readEffectDefinition("every.glsl", file);
    EXPECT_TRUE(d.ok()) << d.describeProblems();
    EXPECT_EQ(d.pluginName, "Every Kind");
    EXPECT_EQ(d.pluginId, "EVK1");
    EXPECT_EQ(d.versionMajor, 1u);
    EXPECT_EQ(d.versionMinor, 4u);
}

// A plain body, a line comment and a block comment whose text is not a JSON object all count as
// having no header.
TEST(EffectHeader, AFileWithoutAHeaderDeclaresNothingAndGetsItsNameFromTheFile) {
    for (const std::string& file : {std::string(kBody), "// an ordinary comment\n" + std::string(kBody),
                                   "/* an ordinary block comment */\n" + std::string(kBody)}) {
        const EffectDefinition d = readEffectDefinition("examples/echo_trail.glsl", file);
        EXPECT_TRUE(d.ok()) << d.describeProblems();
        EXPECT_FALSE(d.header.present);
        EXPECT_TRUE(d.header.inputs.empty());
        EXPECT_EQ(d.header.echoFrames, 0);
        // With no PLUGIN_NAME, the name comes from the file name. "examples/echo_trail.glsl" loses
        // its directory and extension, and its underscores become spaces between capitalised
        // words.
        EXPECT_EQ(d.pluginName, "Echo Trail");
        EXPECT_EQ(d.pluginId, pluginIdFromName("Echo Trail"));
        // Without a header, source() returns the file text unchanged.
        EXPECT_EQ(d.source(), file);
    }
}

TEST(EffectHeader, DerivedNamesAndIds) {
    EXPECT_EQ(pluginNameFromFileName("velocity_smear.glsl"), "Velocity Smear");
    // Hyphens also split words. "My Long Effect Name Here" is then cut to its first 16 characters,
    // giving "My Long Effect N".
    EXPECT_EQ(pluginNameFromFileName("/a/b/my-long effect_name_here.glsl"), "My Long Effect N");
    EXPECT_EQ(pluginNameFromFileName(".glsl"), ".glsl") << "a dot file keeps its name";
    // A name with no words left falls back to the fixed "Orvo FX Effect".
    EXPECT_EQ(pluginNameFromFileName("___"), "Orvo FX Effect");
    // An ID is four characters, each an upper-case letter or a digit. It depends only on the name,
    // and this pair shows that one changed letter changes it.
    const std::string id = pluginIdFromName("Velocity Smear");
    EXPECT_EQ(id.size(), 4u);
    EXPECT_EQ(id, pluginIdFromName("Velocity Smear")) << "the same name always gives the same ID";
    EXPECT_NE(id, pluginIdFromName("Velocity Smeat"));
    for (char c : id) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
}

// One row per bad header: the header text, where the error must point, the key it must name, and a
// fragment of its message.
struct BadHeader {
    const char* what;
    std::string header;  // the text before the body; lines counted from 1
    int line, column;    // where the message points (column 0: not checked)
    // A path such as "INPUTS[0].NAME". It is empty for problems that belong to no single key:
    // invalid JSON, an unclosed comment, a duplicate key.
    const char* key;
    const char* message;  // a part of the message
};

const BadHeader kBadHeaders[] = {
    {"not JSON", "/*{\n  \"INPUTS\": [\n    {\"NAME\": \"a\" \"TYPE\": \"float\"}\n  ]\n}*/\n", 3, 18, "",
     "the header is not valid JSON"},
    {"a comment never closed", "/* {\"INPUTS\": []}\n", 1, 1, "", "never closed"},
    {"a duplicate key", "/*{\n  \"DESCRIPTION\": \"a\",\n  \"DESCRIPTION\": \"b\"\n}*/\n", 3, 3, "", "duplicate key \"DESCRIPTION\""},
    {"INPUTS of the wrong type", "/*{\n  \"INPUTS\": {}\n}*/\n", 2, 3, "INPUTS", "expected an array, found an object"},
    {"a NAME of the wrong type", "/*{\"INPUTS\": [\n  {\"NAME\": 3, \"TYPE\": \"float\"}\n]}*/\n", 2, 4, "INPUTS[0].NAME",
     "expected a string, found a number"},
    {"a missing NAME", "/*{\"INPUTS\": [\n  {\"TYPE\": \"float\"}\n]}*/\n", 2, 3, "INPUTS[0]", "needs a NAME"},
    {"a missing TYPE", "/*{\"INPUTS\": [{\"NAME\": \"a\"}]}*/\n", 1, 15, "INPUTS[0]", "needs a TYPE"},
    {"an unknown TYPE", "/*{\"INPUTS\": [{\"NAME\": \"a\", \"TYPE\": \"slider\"}]}*/\n", 1, 29, "INPUTS[0].TYPE",
     "unknown TYPE \"slider\""},
    {"MIN above MAX", "/*{\"INPUTS\": [\n  {\"NAME\": \"a\", \"TYPE\": \"float\",\n   \"MIN\": 2, \"MAX\": 1}\n]}*/\n", 3, 4,
     "INPUTS[0].MIN", "MIN 2 is above MAX 1"},
    {"a point's MIN above its MAX", "/*{\"INPUTS\": [{\"NAME\": \"p\", \"TYPE\": \"point2D\", \"MIN\": [0, 3], \"MAX\": [1, 2]}]}*/\n",
     1, 0, "INPUTS[0].MIN", "MIN 3 is above MAX 2"},
    {"a colour DEFAULT of three numbers", "/*{\"INPUTS\": [{\"NAME\": \"c\", \"TYPE\": \"color\", \"DEFAULT\": [1, 0, 0]}]}*/\n", 1, 0,
     "INPUTS[0].DEFAULT", "expected an array of 4 numbers, found an array of 3"},
    {"a float DEFAULT that is a string", "/*{\"INPUTS\": [{\"NAME\": \"a\", \"TYPE\": \"float\", \"DEFAULT\": \"1\"}]}*/\n", 1, 0,
     "INPUTS[0].DEFAULT", "expected a number, found a string"},
    {"a duplicate name", "/*{\"INPUTS\": [\n  {\"NAME\": \"a\", \"TYPE\": \"float\"},\n  {\"NAME\": \"a\", \"TYPE\": \"bool\"}\n]}*/\n", 3,
     4, "INPUTS[1].NAME", "duplicate name \"a\""},
    {"a name with a space", "/*{\"INPUTS\": [{\"NAME\": \"my amount\", \"TYPE\": \"float\"}]}*/\n", 1, 0, "INPUTS[0].NAME",
     "is not a GLSL identifier"},
    {"a name starting with a digit", "/*{\"INPUTS\": [{\"NAME\": \"2x\", \"TYPE\": \"float\"}]}*/\n", 1, 0, "INPUTS[0].NAME",
     "is not a GLSL identifier"},
    {"a name with the gl_ prefix", "/*{\"INPUTS\": [{\"NAME\": \"gl_Amount\", \"TYPE\": \"float\"}]}*/\n", 1, 0,
     "INPUTS[0].NAME", "is not a GLSL identifier"},
    {"a name with a double underscore", "/*{\"INPUTS\": [{\"NAME\": \"a__b\", \"TYPE\": \"float\"}]}*/\n", 1, 0,
     "INPUTS[0].NAME", "is not a GLSL identifier"},
    {"a name that is a standard uniform", "/*{\"INPUTS\": [\n {\"NAME\": \"time\", \"TYPE\": \"float\"}]}*/\n", 2, 3,
     "INPUTS[0].NAME", "\"time\" clashes with a uniform"},
    {"a name that is a library function", "/*{\"INPUTS\": [{\"NAME\": \"maskAt\", \"TYPE\": \"float\"}]}*/\n", 1, 0,
     "INPUTS[0].NAME", "clashes with a uniform, function or parameter"},
    {"a name that is a field sampler", "/*{\"INPUTS\": [{\"NAME\": \"physField\", \"TYPE\": \"float\"}]}*/\n", 1, 0,
     "INPUTS[0].NAME", "clashes with a uniform, function or parameter"},
    {"a name that is a framework parameter", "/*{\"INPUTS\": [{\"NAME\": \"Debris\", \"TYPE\": \"float\"}]}*/\n", 1, 0,
     "INPUTS[0].NAME", "clashes with a uniform, function or parameter"},
    {"a name that is a safe-math function", "/*{\"INPUTS\": [{\"NAME\": \"fxPow\", \"TYPE\": \"float\"}]}*/\n", 1, 0,
     "INPUTS[0].NAME", "clashes with a uniform, function or parameter"},
    {"a name that is a GLSL keyword", "/*{\"INPUTS\": [{\"NAME\": \"float\", \"TYPE\": \"float\"}]}*/\n", 1, 0,
     "INPUTS[0].NAME", "clashes with a GLSL keyword"},
    {"a name that is a GLSL function", "/*{\"INPUTS\": [{\"NAME\": \"mix\", \"TYPE\": \"float\"}]}*/\n", 1, 0,
     "INPUTS[0].NAME", "clashes with a GLSL built-in function"},
    {"a point whose parameter takes another input's name",
     "/*{\"INPUTS\": [{\"NAME\": \"p_x\", \"TYPE\": \"float\"},\n {\"NAME\": \"p\", \"TYPE\": \"point2D\"}]}*/\n", 2, 3,
     "INPUTS[1].NAME", "would add the parameter \"p_x\", already taken by input \"p_x\""},
    {"an image input", "/*{\"INPUTS\": [{\"NAME\": \"inputImage\", \"TYPE\": \"image\"}]}*/\n", 1, 0, "INPUTS[0].TYPE",
     "an effect file takes no image input"},
    {"a long without VALUES or a range", "/*{\"INPUTS\": [{\"NAME\": \"n\", \"TYPE\": \"long\"}]}*/\n", 1, 0, "INPUTS[0]",
     "needs VALUES, or MIN and MAX"},
    {"LABELS that do not match VALUES",
     "/*{\"INPUTS\": [{\"NAME\": \"n\", \"TYPE\": \"long\", \"VALUES\": [1, 2], \"LABELS\": [\"one\"]}]}*/\n", 1, 0,
     "INPUTS[0].LABELS", "1 LABELS for 2 VALUES"},
    {"a long DEFAULT that is not a value",
     "/*{\"INPUTS\": [{\"NAME\": \"n\", \"TYPE\": \"long\", \"VALUES\": [1, 2], \"DEFAULT\": 3}]}*/\n", 1, 0,
     "INPUTS[0].DEFAULT", "DEFAULT 3 is not one of the VALUES"},
    {"a VALUES entry that is not whole", "/*{\"INPUTS\": [{\"NAME\": \"n\", \"TYPE\": \"long\", \"VALUES\": [1, 2.5]}]}*/\n", 1,
     0, "INPUTS[0].VALUES[1]", "expected a whole number, found 2.5"},
    {"a LABEL that is a number", "/*{\"INPUTS\": [{\"NAME\": \"a\", \"TYPE\": \"float\", \"LABEL\": 1}]}*/\n", 1, 0,
     "INPUTS[0].LABEL", "expected a string, found a number"},
    {"CATEGORIES that are not strings", "/*{\n\"CATEGORIES\": [\"a\", 2]\n}*/\n", 2, 1, "CATEGORIES[1]",
     "expected a string, found a number"},
    {"a plugin ID of five characters", "/*{\n\"PLUGIN_ID\": \"ABCDE\"\n}*/\n", 2, 1, "PLUGIN_ID", "exactly four"},
    {"a plugin name of seventeen characters", "/*{\"PLUGIN_NAME\": \"Seventeen letters\"}*/\n", 1, 4, "PLUGIN_NAME",
     "1 to 16 characters"},
    {"nine echo frames", "/*{\"ECHO_FRAMES\": 9}*/\n", 1, 0, "ECHO_FRAMES", "from 0 to 4, found 9"},
    {"half an echo frame", "/*{\"ECHO_FRAMES\": 2.5}*/\n", 1, 0, "ECHO_FRAMES", "found 2.5"},
    {"a negative echo interval", "/*{\"ECHO_FRAMES\": 2, \"ECHO_INTERVAL\": -1}*/\n", 1, 0, "ECHO_INTERVAL", "above 0"},
    {"STATE that is a string", "/*{\"STATE\": \"yes\"}*/\n", 1, 0, "STATE", "expected true or false, found a string"},
    {"named passes", "/*{\"PASSES\": [{\"TARGET\": \"a\"}]}*/\n", 1, 0, "PASSES", "not run for effect files yet"},
    {"a header that is an array inside", "/*{\"INPUTS\": [[1]]}*/\n", 1, 0, "INPUTS[0]", "expected an object"},
    {"a position after a multi-byte character", "/*{\"DESCRIPTION\": \"\xC3\xA9\xC3\xA9\", \"STATE\": 1}*/\n", 1, 25, "STATE",
     "expected true or false"},
};

// Each row is read as a whole definition. Any error with exactly the row's key and a message
// containing its fragment passes, and other problems may be reported alongside it.
TEST(EffectHeader, BadHeadersEachGetTheirMessage) {
    for (const BadHeader& c : kBadHeaders) {
        SCOPED_TRACE(c.what);
        const EffectDefinition d = readEffectDefinition("bad.glsl", c.header + kBody);
        EXPECT_FALSE(d.ok());
        ASSERT_FALSE(d.problems.empty());
        const HeaderProblem* found = nullptr;
        // When several problems match, found ends on the last of them.
        for (const HeaderProblem& p : d.problems)
            if (p.severity == HeaderProblem::Severity::Error && p.key == c.key &&
                p.message.find(c.message) != std::string::npos)
                found = &p;
        ASSERT_NE(found, nullptr) << "got: " << d.describeProblems();
        EXPECT_EQ(found->position.line, c.line) << d.describeProblems();
        if (c.column > 0) {
            EXPECT_EQ(found->position.column, c.column) << d.describeProblems();
        }
        // What the author reads names the file, the place and the key.
        const std::string text = describeProblem(*found, "bad.glsl");
        // rfind with start 0 returns 0 only when the text begins with "bad.glsl:<line>:", so this
        // is a starts-with check.
        EXPECT_EQ(text.rfind("bad.glsl:" + std::to_string(c.line) + ":", 0), 0u) << text;
        // Rows with an empty key skip this check; the others must show the key between ": "
        // separators.
        if (*c.key) {
            EXPECT_NE(text.find(std::string(": ") + c.key + ": "), std::string::npos) << text;
        }
    }
}

// Misspelled keys, whether at the top level or inside an input, are reported only as warnings, so
// d.ok() stays true. The problems come in the order the keys appear in the header.
TEST(EffectHeader, UnknownKeysAreWarningsThatDoNotStopTheEffect) {
    const EffectDefinition d = readEffectDefinition(
        "warn.glsl", std::string("/*{\"DESCRITPION\": \"typo\", \"INPUTS\": [{\"NAME\": \"a\", \"TYPE\": \"float\", \"DEFUALT\": 1}]}*/\n") + kBody);
    EXPECT_TRUE(d.ok());
    ASSERT_EQ(d.problems.size(), 2u);
    EXPECT_EQ(d.problems[0].key, "DESCRITPION");
    EXPECT_EQ(d.problems[1].key, "INPUTS[0].DEFUALT");
    EXPECT_NE(d.describeProblems().find("warning: DESCRITPION: unknown key"), std::string::npos) << d.describeProblems();
}

}  // namespace
