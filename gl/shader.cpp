/*
 * Compiles a pass descriptor's texts through the shared program cache, caches uniform locations by
 * name and sets uniforms through them. Compile frees the previous program and its caches before
 * acquiring a new one, and FreeGLResources hands the program back to the cache. Each setter looks
 * its name up through FindUniform and sends nothing when the location is negative. In debug or
 * test-hook builds FindUniform also records each pass and name it is given and warns on a name's
 * first lookup.
 */
#include "gl/shader.h"

#include "platform/platform.h"

#include <cassert>
#include <cstdio>

namespace orvo {

namespace {

#if !defined(NDEBUG) || defined(ORVO_TEST_HOOKS)
std::vector<std::string> g_uniformWarnings;

// Every warning is kept for uniformWarnings; only debug builds also write it to the debugger
// output and standard error.
void warn(const PassDescriptor& pass, const char* name, const char* what) {
    g_uniformWarnings.push_back(pass.name + ": " + name + ": " + what);
#if !defined(NDEBUG)
    const std::string message = "OrvoFX: pass " + pass.name + " sets uniform " + name + ", " + what + "\n";
    platform::debugOutput(message.c_str());
    std::fputs(message.c_str(), stderr);
#endif
}
#endif

#if defined(ORVO_TEST_HOOKS)
std::set<std::pair<std::string, std::string>> g_uniformsSet;
#endif

}  // namespace

#if !defined(NDEBUG) || defined(ORVO_TEST_HOOKS)
const std::vector<std::string>& uniformWarnings() { return g_uniformWarnings; }
void clearUniformWarnings() { g_uniformWarnings.clear(); }
#endif

#if defined(ORVO_TEST_HOOKS)
namespace testing {
const std::set<std::pair<std::string, std::string>>& uniformsSet() { return g_uniformsSet; }
void clearUniformsSet() { g_uniformsSet.clear(); }
}  // namespace testing
#endif

}  // namespace orvo

namespace ffglex {

FFGLShader::~FFGLShader() {
    // GL names go at GL de-initialisation, with the context current; a program still held here
    // means a release was skipped.
    assert(program_ == 0 && "FFGLShader destroyed with its program still held");
}

bool FFGLShader::Compile(orvo::PassDescriptorRef pass) {
    // Freed before the null check, so a null pass leaves no program, while Pass() still names the
    // earlier descriptor.
    FreeGLResources();
    if (!pass) return false;
    pass_ = std::move(pass);
    const orvo::PassDescriptor& p = *pass_;
    orvo::diagnostics::ShaderFailure failure;
    // The lambda maps a fragment line from the driver's log to its place in the descriptor, so the
    // failure report can name the chunk it came from.
    program_ = orvo::ProgramCache::instance().acquire(orvo::ProgramSources{p.vertexText(), p.fragmentText(), {}, {}},
                                                      [&p](int line) { return p.placeOfFragmentLine(line); }, &failure);
    if (program_) return true;
    // The kit's report: the stage, the driver's log and where its lines came from, to the
    // debugger output and standard output.
    const std::string text = orvo::diagnostics::logText(failure);
    orvo::platform::debugOutput(text.c_str());
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return false;
}

void FFGLShader::FreeGLResources() {
    if (program_) orvo::ProgramCache::instance().release(program_);
    program_ = 0;
    // Locations belong to one linked program, so both caches are dropped with it.
    locations_.clear();
    parameterLocations_.clear();
}

GLint FFGLShader::FindUniform(const char* name) {
    if (!program_) return -1;
#if defined(ORVO_TEST_HOOKS)
    // Recorded on every call, cached or not, so the test set holds each name the passes set.
    if (pass_) orvo::g_uniformsSet.emplace(pass_->name, name);
#endif
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    // A name the program lacks is cached as -1 too, so the driver is asked once per name and later
    // setters skip it.
    GLint location = glGetUniformLocation(program_, name);
    locations_.emplace(name, location);
#if !defined(NDEBUG) || defined(ORVO_TEST_HOOKS)
    // The first lookup of a name is where a fault shows: said once, not every frame.
    if (pass_) {
        // An undeclared name is warned about whatever its location; a declared one only when it
        // has no location and the descriptor does not allow it to go unread.
        if (!pass_->declares(name))
            orvo::warn(*pass_, name, "which the pass does not declare");
        else if (location < 0 && !pass_->mayGoUnread(name))
            orvo::warn(*pass_, name, "which has no location in its program");
    }
#endif
    return location;
}

void FFGLShader::Set(const char* name, float v) {
    GLint l = FindUniform(name);
    // glUniform writes to the current program, so this program must be in use when a setter runs.
    if (l >= 0) glUniform1f(l, v);
}

void FFGLShader::Set(const char* name, float x, float y) {
    GLint l = FindUniform(name);
    if (l >= 0) glUniform2f(l, x, y);
}

void FFGLShader::Set(const char* name, float x, float y, float z, float w) {
    GLint l = FindUniform(name);
    if (l >= 0) glUniform4f(l, x, y, z, w);
}

void FFGLShader::SetInt(const char* name, int v) {
    GLint l = FindUniform(name);
    if (l >= 0) glUniform1i(l, v);
}

}  // namespace ffglex
