// Every pass's descriptor against its program and against its draw. Compiled on its own, each
// program has exactly the uniforms and samplers its pass declares (a declared one that may go
// unread aside), on distinct units. After frames that run every pass, what the draws set is
// exactly what the passes declare, and no uniform was set without a location.
#include "framework/fx_base.h"
#include "frame/program_catalogue.h"
#include "gl/pass_program.h"
#include "pipeline/field_passes.h"
#include "support/gl_test_context.h"
#include "support/host_rig.h"
#include "support/in_process_plugin.h"
#include "support/test_pass.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace orvo;

namespace {

// Names of the program's active uniforms, samplers included; an array by its name alone.
std::set<std::string> activeUniforms(GLuint program) {
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    std::set<std::string> names;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        std::string n(name, static_cast<size_t>(length));
        if (const size_t bracket = n.find('['); bracket != std::string::npos) n.erase(bracket);
        names.insert(n);
    }
    return names;
}

// An effect that asks for every memory service and reads each of them, so its pre and state
// variants and the main pass's memory bindings are checked too. It has a motion sensitivity of its
// own, so the framework draws the mask pass alone (Gold's motion pass draws the mask with it).
class EveryMemoryEffect : public FXBase {
public:
    EveryMemoryEffect() {
        AddParam(ffglqs::ParamRange::Create("Motion_Sens", 0.5f, {0.0f, 1.0f}));
        EnableHistory(4, 0.5f, 0.02f);
        EnablePre();
        EnableState();
        setupEffect(R"(
vec4 fxPre(vec2 uv) { return srcPM(uv) * preTexel.x; }
vec4 fxState(vec2 uv) { return texture(stateTex, uv) * stateDt + texture(preTex, uv) * float(stateIter) * stateTexel.x; }
void main()
{
    vec2 uv = i_uv / maxUV;
    fragColor = safePM(srcPM(uv) + texture(echoTex0, uv) * echoAge.x + texture(echoTex3, uv) * float(echoCount) +
                       texture(stateTex, uv) * stateTexel.y * stateDt + texture(preTex, uv) * preTexel.y);
}
)",
                    0, 4, 0);
    }

protected:
    // A clock the test steps, so the echo ring captures every frame.
    void UpdateClock() override {
        time_ += 0.05f;
        deltaTime_ = 0.05f;
    }
};

// What the draws set since the last clear, by pass name.
std::map<std::string, std::set<std::string>> setByPass() {
    std::map<std::string, std::set<std::string>> set;
    for (const auto& [pass, name] : orvo::testing::uniformsSet()) set[pass].insert(name);
    return set;
}

// Each of `passes` set every sampler and uniform it declares (those that may go unread aside),
// and every pass that set anything set only what it declares.
void expectSetAsDeclared(const std::vector<PassDescriptorRef>& passes) {
    std::map<std::string, std::set<std::string>> set = setByPass();
    for (const PassDescriptorRef& pass : passes) {
        SCOPED_TRACE("pass " + pass->name);
        const std::set<std::string>& names = set[pass->name];
        EXPECT_FALSE(names.empty()) << "no draw of this pass ran";
        for (const SamplerUnit& s : pass->samplers)
            EXPECT_TRUE(s.mayGoUnread || names.count(s.name)) << "sampler " << s.name << " declared, never set";
        for (const PassUniform& u : pass->uniforms)
            EXPECT_TRUE(u.mayGoUnread || names.count(u.name)) << "uniform " << u.name << " declared, never set";
        for (const std::string& n : names) EXPECT_TRUE(pass->declares(n)) << "sets " << n << ", which it does not declare";
    }
}

}  // namespace

TEST(PassDescriptors, EachProgramHasExactlyTheUniformsAndSamplersItsPassDeclares) {
    ASSERT_TRUE(test::ensureGLContext());
    test::HostRig rig;
    ASSERT_TRUE(rig.create(48, 27));
    EveryMemoryEffect memory;
    std::vector<PassDescriptorRef> passes = programCatalogue(rig.fx()->configuration());
    for (const PassDescriptorRef& p : {memory.GetEffectPass(), memory.configuration().prePass, memory.configuration().statePass})
        passes.push_back(p);
    for (const PassDescriptorRef& pass : passes) {
        SCOPED_TRACE("pass " + pass->name);
        PassProgram program;
        ASSERT_TRUE(program.compile(pass));
        const std::set<std::string> active = activeUniforms(program.id());
        std::set<GLuint> units;
        for (const SamplerUnit& s : pass->samplers) {
            EXPECT_TRUE(s.mayGoUnread || active.count(s.name)) << "sampler " << s.name << " is not in the program";
            EXPECT_TRUE(units.insert(s.unit).second) << "two samplers on unit " << s.unit;
            EXPECT_LT(s.unit, 16u) << s.name;
        }
        for (const PassUniform& u : pass->uniforms)
            EXPECT_TRUE(u.mayGoUnread || active.count(u.name)) << "uniform " << u.name << " is not in the program";
        for (const std::string& name : active) EXPECT_TRUE(pass->declares(name)) << name << " is not declared";
        program.release();
    }
    rig.release();
}

TEST(PassDescriptors, EveryPassSetsWhatItDeclaresAndNothingElse) {
    ASSERT_TRUE(test::ensureGLContext());
    orvo::testing::clearUniformsSet();
    clearUniformWarnings();

    // Gold through every pass: the default look, half scale with the blit, the inertia pre-filter, and
    // debris in every material, which between them use every piece shape.
    test::HostRig rig;
    ASSERT_TRUE(rig.create(96, 54));
    rig.fx()->pipeline().fieldPasses().forceInertiaPrefilter = true;
    // The default look draws the program with the off switches as constants; the reveal's
    // Motion_Mode is one of them, so the frames after it draw the effect program itself.
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    ASSERT_TRUE(rig.set("Motion_Mode", 1.0f));
    ASSERT_TRUE(rig.set("Render_Scale", 3.0f));
    for (int f = 0; f < 3; ++f) ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    ASSERT_TRUE(rig.set("Debris", 1.0f));
    for (float material = 1.0f; material <= 11.0f; material += 1.0f) {
        ASSERT_TRUE(rig.set("Material", material));
        ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    }
    std::vector<PassDescriptorRef> goldPasses;
    for (const PassDescriptorRef& p : programCatalogue(rig.fx()->configuration()))
        // Gold keeps no past pictures, and its motion pass draws the mask.
        if (p->name != "echo-copy" && p->name != "mask") goldPasses.push_back(p);
    {
        SCOPED_TRACE("Gold");
        expectSetAsDeclared(goldPasses);
    }
    orvo::testing::clearUniformsSet();

    // The memory effect's passes, on two frames so the state and echo are drawn from history.
    EveryMemoryEffect memory;
    const ffgl::FFGLViewportStruct viewport{0, 0, 64, 36};
    ASSERT_EQ(memory.InitGL(&viewport), ffgl::FF_SUCCESS);
    host::InputTexture input;
    host::HostFramebuffer output;
    ASSERT_TRUE(input.create(test::solidImage(64, 36, 200, 100, 50, 255)) && output.create(64, 36));
    for (int f = 0; f < 2; ++f) {
        ffgl::FFGLTextureStruct record = input.record();
        ffgl::FFGLTextureStruct* list[] = {&record};
        ffgl::ProcessOpenGLStruct frame{1, list, output.framebuffer()};
        output.bind();
        ASSERT_EQ(memory.ProcessOpenGL(&frame), ffgl::FF_SUCCESS);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    {
        SCOPED_TRACE("memory effect");
        std::map<std::string, std::set<std::string>> set = setByPass();
        std::vector<PassDescriptorRef> ran;
        for (const PassDescriptorRef& p : programCatalogue(memory.configuration()))
            if (set.count(p->name)) ran.push_back(p);
        for (const char* name : {"effect", "effect-pre", "effect-state", "echo-copy", "mask"})
            EXPECT_EQ(set.count(name), 1u) << name << " did not run";
        expectSetAsDeclared(ran);
    }

    EXPECT_EQ(uniformWarnings(), std::vector<std::string>{});

    memory.DeInitGL();
    rig.release();
}

TEST(PassDescriptors, AUniformWithoutALocationIsReportedOncePerProgram) {
    ASSERT_TRUE(test::ensureGLContext());
    PassProgram program;
    ASSERT_TRUE(program.compile(test::testPass(
        "one-uniform", "#version 410 core\nout vec4 c;\nuniform float gain;\nvoid main() { c = vec4(gain); }\n", {},
        {"gain", "unread"})));
    clearUniformWarnings();
    glUseProgram(program.id());
    for (int i = 0; i < 3; ++i) {
        program.set("gain", 1.0f);
        program.set("unread", 1.0f);     // declared, but the text has no such uniform
        program.set("undeclared", 1.0f);  // neither declared nor in the text
    }
    glUseProgram(0);
    EXPECT_EQ(uniformWarnings(), (std::vector<std::string>{"one-uniform: unread: which has no location in its program",
                                                           "one-uniform: undeclared: which the pass does not declare"}));
    program.release();
}
