/*
 * Keeps a process-wide list of linked GL programs, each tied to the context that made it, to a key
 * built from its source texts, and to a reference count. acquire either finds a matching entry or
 * compiles and links under the mutex and adds one. release drops a reference and deletes the
 * program on the last. A failed compile or link becomes a ShaderFailure record outside the lock,
 * which goes to the listener and then to the caller. The counters and test hooks use the same
 * mutex.
 */
#include "gl/program_cache.h"

#include "platform/platform.h"

#include <list>
#include <mutex>
#include <optional>

namespace orvo {

namespace {

struct Entry {
    platform::ContextHandle context;
    std::string key;
    GLuint program;
    // Number of acquire calls not yet matched by release; the entry and its program go when it
    // reaches 0.
    int references;
};

std::mutex g_mutex;
std::list<Entry> g_entries;
// Counts every compileAndLink attempt, failed ones included; cache hits do not count.
size_t g_compiles = 0;
#if defined(ORVO_TEST_HOOKS)
std::string g_failMarker;
#endif

std::function<void(const diagnostics::ShaderFailure&)> g_failureListener;

using diagnostics::FailedStage;
using diagnostics::ShaderFailure;
// The stage that failed and its driver log, read into a record once the lock is released.
struct RawFailure {
    FailedStage stage;
    std::string log;
};
using Failure = std::optional<RawFailure>;

// The reported length includes the terminating NUL, so trailing NULs are trimmed; a length of 0 or
// less gives an empty log.
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::string log(static_cast<size_t>(length), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && log.back() == '\0') log.pop_back();
    return log;
}

// Returns the shader name, or 0 with failure set to this stage and its log; a shader that failed
// is deleted here.
GLuint compileStage(GLenum stage, const std::string& text, FailedStage failedStage, Failure* failure) {
    GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
#if defined(ORVO_TEST_HOOKS)
    if (stage == GL_FRAGMENT_SHADER && !g_failMarker.empty() && text.find(g_failMarker) != std::string::npos)
        ok = GL_FALSE;
#endif
    if (ok == GL_TRUE) return shader;
    *failure = RawFailure{failedStage, infoLog(shader, false)};
    glDeleteShader(shader);
    return 0;
}

// Compiles vertex, then the optional geometry stage, then fragment, and each failure deletes the
// stages already compiled. Varyings are declared before the link, as transform feedback requires.
// The shaders are detached and deleted whatever the link result, and the linked program works
// without them. Every path that returns 0 fills failure.
GLuint compileAndLink(const ProgramSources& sources, Failure* failure) {
    GLuint vertex = compileStage(GL_VERTEX_SHADER, sources.vertex, FailedStage::Vertex, failure);
    if (!vertex) return 0;
    GLuint geometry = 0;
    if (!sources.geometry.empty()) {
        geometry = compileStage(GL_GEOMETRY_SHADER, sources.geometry, FailedStage::Geometry, failure);
        if (!geometry) {
            glDeleteShader(vertex);
            return 0;
        }
    }
    GLuint fragment = compileStage(GL_FRAGMENT_SHADER, sources.fragment, FailedStage::Fragment, failure);
    if (!fragment) {
        glDeleteShader(vertex);
        if (geometry) glDeleteShader(geometry);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    if (geometry) glAttachShader(program, geometry);
    glAttachShader(program, fragment);
    if (!sources.varyings.empty()) {
        std::vector<const char*> names;
        for (const auto& v : sources.varyings) names.push_back(v.c_str());
        glTransformFeedbackVaryings(program, static_cast<GLsizei>(names.size()), names.data(), GL_INTERLEAVED_ATTRIBS);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    glDetachShader(program, vertex);
    glDeleteShader(vertex);
    if (geometry) {
        glDetachShader(program, geometry);
        glDeleteShader(geometry);
    }
    glDetachShader(program, fragment);
    glDeleteShader(fragment);
    if (linked != GL_TRUE) {
        *failure = RawFailure{FailedStage::Link, infoLog(program, true)};
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

ProgramCache& ProgramCache::instance() {
    static ProgramCache cache;
    return cache;
}

// The separators keep the fields apart: without them, vertex "ab" with geometry "" and vertex "a"
// with geometry "b" would give the same key.
std::string programCacheKey(const ProgramSources& sources) {
    std::string key;
    key.reserve(sources.vertex.size() + sources.geometry.size() + sources.fragment.size() + 8);
    key += sources.vertex;
    key += '\x01';
    key += sources.geometry;
    key += '\x01';
    key += sources.fragment;
    key += '\x01';
    for (const auto& v : sources.varyings) {
        key += v;
        key += '\x02';
    }
    return key;
}

GLuint ProgramCache::acquire(const ProgramSources& sources, const diagnostics::LineDescriber& describe,
                             ShaderFailure* failureOut) {
    const platform::ContextHandle context = platform::currentGLContext();
    // Without a current context nothing is compiled and no failure is recorded.
    if (!context) return 0;
    std::string key = programCacheKey(sources);
    Failure failure;
    std::function<void(const ShaderFailure&)> listener;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (auto it = g_entries.begin(); it != g_entries.end(); ++it) {
            if (it->context != context || it->key != key) continue;
            // An entry whose program the driver no longer knows is dropped, and the sources are
            // compiled again below.
            if (glIsProgram(it->program)) {
                ++it->references;
                return it->program;
            }
            g_entries.erase(it);  // deleted behind our back: compile afresh
            break;
        }
        // Compiling under the lock means that two callers with the same sources on one context
        // compile once, and the second finds the entry.
        const GLuint program = compileAndLink(sources, &failure);
        ++g_compiles;
        if (program) {
            g_entries.push_back(Entry{context, std::move(key), program, 1});
            return program;
        }
        // The listener is copied under the lock and called after it is released, so a listener
        // that uses the cache does not block on this non-recursive mutex. failure is always set
        // here, because compileAndLink fills it on every path that returns 0. Line placement goes
        // only with fragment failures, since the describer maps lines of the fragment text.
        listener = g_failureListener;
    }
    // Placing the lines calls back into the caller: outside the lock too.
    ShaderFailure record = diagnostics::shaderFailure(failure->stage, std::move(failure->log),
                                                      failure->stage == FailedStage::Fragment ? describe
                                                                                              : diagnostics::LineDescriber{});
    if (listener) listener(record);
    if (failureOut) *failureOut = std::move(record);
    return 0;
}

// Matches both the name and the current context, since program names repeat across contexts; an
// unknown program is ignored.
void ProgramCache::release(GLuint program) {
    if (!program) return;
    const platform::ContextHandle context = platform::currentGLContext();
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto it = g_entries.begin(); it != g_entries.end(); ++it) {
        if (it->program != program || it->context != context) continue;
        if (--it->references <= 0) {
            glDeleteProgram(it->program);
            g_entries.erase(it);
        }
        return;
    }
}

void ProgramCache::setFailureListener(std::function<void(const ShaderFailure&)> listener) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_failureListener = std::move(listener);
}

size_t ProgramCache::entryCount() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_entries.size();
}

size_t ProgramCache::compileCount() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_compiles;
}

#if defined(ORVO_TEST_HOOKS)
// The marker is checked only in fragment texts, after the driver has compiled them, so the record
// carries whatever log the driver gave.
void ProgramCache::failCompilesContaining(std::string marker) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_failMarker = std::move(marker);
}

std::vector<std::string> ProgramCache::keysOnCurrentContext() const {
    const platform::ContextHandle context = platform::currentGLContext();
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<std::string> keys;
    for (const Entry& e : g_entries)
        if (e.context == context) keys.push_back(e.key);
    return keys;
}
#endif

}  // namespace orvo
