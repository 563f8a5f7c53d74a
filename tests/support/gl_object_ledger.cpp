/*
 * Counts GL objects two ways: takeGLObjectCensus probes every name from 1 up to a per-context
 * high-water mark with the glIs* queries, and GLObjectLedger swaps GLEW's create and delete
 * function pointers for counting wrappers that record each name in a set keyed by context, kind
 * and name. The real pointers are captured once in a function-local static before the first swap.
 * Both the wrappers and nextName call through them, so probing and forwarding are never counted.
 * Deletions are classified before the real delete runs, while glIs* still reflects the object. All
 * state is process-wide statics.
 */
#include "support/gl_object_ledger.h"

#include "platform/platform.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <set>
#include <tuple>

namespace orvo::test {

// Indexed by GLObjectKind, so the order must match the enum; used by describe(), differenceFrom()
// and the deletion messages.
const char* const kGLObjectKindNames[kGLObjectKinds] = {"textures", "framebuffers", "renderbuffers", "buffers",
                                                        "vertex arrays", "programs", "shaders", "queries"};

namespace {

// GLEW's pointers as they were before any ledger replaced them.
struct RealEntryPoints {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLGENBUFFERSPROC genBuffers;
    PFNGLDELETEBUFFERSPROC deleteBuffers;
    PFNGLGENVERTEXARRAYSPROC genVertexArrays;
    PFNGLDELETEVERTEXARRAYSPROC deleteVertexArrays;
    // Program and shader creation return the name instead of filling an array, so their wrappers
    // are written by hand below rather than through the templates.
    PFNGLCREATEPROGRAMPROC createProgram;
    PFNGLDELETEPROGRAMPROC deleteProgram;
    PFNGLCREATESHADERPROC createShader;
    PFNGLDELETESHADERPROC deleteShader;
    PFNGLGENQUERIESPROC genQueries;
    PFNGLDELETEQUERIESPROC deleteQueries;
};

// Initialised on the first call, so that call must happen before any GLEW pointer is replaced;
// otherwise it would capture the counting wrappers, and each wrapper would then call itself.
const RealEntryPoints& real() {
    static const RealEntryPoints entryPoints{
        glGenFramebuffers, glDeleteFramebuffers, glGenRenderbuffers, glDeleteRenderbuffers,
        glGenBuffers,      glDeleteBuffers,      glGenVertexArrays,  glDeleteVertexArrays,
        glCreateProgram,   glDeleteProgram,      glCreateShader,     glDeleteShader,
        glGenQueries,      glDeleteQueries};
    return entryPoints;
}

// Picks the glIs* query for each kind. For queries this is true only once the query has been
// begun, so a generated but never begun query is not counted; kinds outside the enum read as not
// an object.
bool isObject(GLObjectKind kind, GLuint name) {
    switch (kind) {
        case kGLTexture: return glIsTexture(name) == GL_TRUE;
        case kGLFramebuffer: return glIsFramebuffer(name) == GL_TRUE;
        case kGLRenderbuffer: return glIsRenderbuffer(name) == GL_TRUE;
        case kGLBuffer: return glIsBuffer(name) == GL_TRUE;
        case kGLVertexArray: return glIsVertexArray(name) == GL_TRUE;
        case kGLProgram: return glIsProgram(name) == GL_TRUE;
        case kGLShader: return glIsShader(name) == GL_TRUE;
        case kGLQuery: return glIsQuery(name) == GL_TRUE;
        default: return false;
    }
}

// The name the context would hand out next for a kind (names are not reused while higher ones
// are free, so every live name lies below it).
GLuint nextName(GLObjectKind kind) {
    // Goes through the captured real pointers so that probing while a ledger is installed adds
    // nothing to its counts or to the alive set.
    const RealEntryPoints& gl = real();
    GLuint name = 0;
    switch (kind) {
        case kGLTexture:
            // Textures are never replaced by the ledger, so the GLEW functions are called directly
            // here.
            glGenTextures(1, &name);
            glDeleteTextures(1, &name);
            break;
        case kGLFramebuffer:
            gl.genFramebuffers(1, &name);
            gl.deleteFramebuffers(1, &name);
            break;
        case kGLRenderbuffer:
            gl.genRenderbuffers(1, &name);
            gl.deleteRenderbuffers(1, &name);
            break;
        case kGLBuffer:
            gl.genBuffers(1, &name);
            gl.deleteBuffers(1, &name);
            break;
        case kGLVertexArray:
            gl.genVertexArrays(1, &name);
            gl.deleteVertexArrays(1, &name);
            break;
        case kGLProgram:
        case kGLShader:  // one name space for both
            // Creating and deleting a vertex shader probes the name space that programs and
            // shaders share, so the program case gets the same answer.
            name = gl.createShader(GL_VERTEX_SHADER);
            gl.deleteShader(name);
            break;
        case kGLQuery:
            gl.genQueries(1, &name);
            gl.deleteQueries(1, &name);
            break;
        default: break;
    }
    return name;
}

// Highest name seen per context and kind, so a driver that does reuse low names is still scanned
// far enough.
std::map<std::pair<platform::ContextHandle, int>, GLuint>& highWater() {
    // Keyed by context and kind, with shaders folded into the program key; entries are never
    // removed, so a mark only grows for the life of the process.
    static std::map<std::pair<platform::ContextHandle, int>, GLuint> marks;
    return marks;
}

// The ledger's state: one ledger at a time, entered from the GL thread only.
struct LedgerState {
    bool installed = false;
    std::set<std::tuple<platform::ContextHandle, int, GLuint>> alive;  // created while installed
    // Per-kind counters reset by clearCounts(); alive is not reset there, so aliveTotal() keeps
    // tracking across a reset.
    std::array<int, kGLObjectKinds> created{};
    std::array<int, kGLObjectKinds> deleted{};
    // Entries read like "buffers name 7", built in noteDeleted.
    std::vector<std::string> doubleDeletes;
    std::vector<std::string> foreignDeletes;
};

LedgerState& ledger() {
    static LedgerState state;
    return state;
}

void noteCreated(GLObjectKind kind, GLsizei n, const GLuint* names) {
    LedgerState& s = ledger();
    const platform::ContextHandle context = platform::currentGLContext();
    for (GLsizei i = 0; i < n; ++i) {
        // A failed create yields 0, which is skipped so it neither counts nor raises the mark.
        if (!names[i]) continue;
        // The current context is part of the key, so the same name in two contexts is two separate
        // entries.
        s.alive.insert({context, kind, names[i]});
        ++s.created[kind];
        // Creations through the ledger also raise the high-water mark that the census scans up to.
        GLuint& mark = highWater()[{context, kind == kGLShader ? kGLProgram : kind}];
        mark = std::max(mark, names[i]);
    }
}

// Called before the real deletion, while the names still mean what they meant.
void noteDeleted(GLObjectKind kind, GLsizei n, const GLuint* names) {
    LedgerState& s = ledger();
    const platform::ContextHandle context = platform::currentGLContext();
    for (GLsizei i = 0; i < n; ++i) {
        if (!names[i]) continue;  // deleting 0 is allowed and does nothing
        const std::string what = std::string(kGLObjectKindNames[kind]) + " name " + std::to_string(names[i]);
        // A name in the set is a normal delete. One absent from the set but still an object was
        // made outside the ledger (foreign), and one that is neither was already deleted (double).
        // Example: deleting buffer 7 twice counts once, then records "buffers name 7" as a double
        // delete, since the real delete ran in between.
        if (s.alive.erase({context, kind, names[i]}) == 1) {
            ++s.deleted[kind];
        } else if (isObject(kind, names[i])) {
            s.foreignDeletes.push_back(what);
        } else {
            s.doubleDeletes.push_back(what);
        }
    }
}

// Forwards to the real generator first, so the names array is filled before it is recorded.
template <GLObjectKind Kind, auto RealEntryPoints::*Gen>
void GLAPIENTRY countingGen(GLsizei n, GLuint* names) {
    (real().*Gen)(n, names);
    noteCreated(Kind, n, names);
}

// Records before forwarding: after the real delete, glIs* would report false and a foreign delete
// would be misfiled as a double delete.
template <GLObjectKind Kind, auto RealEntryPoints::*Delete>
void GLAPIENTRY countingDelete(GLsizei n, const GLuint* names) {
    noteDeleted(Kind, n, names);
    (real().*Delete)(n, names);
}

GLuint GLAPIENTRY countingCreateProgram() {
    const GLuint name = real().createProgram();
    noteCreated(kGLProgram, 1, &name);
    return name;
}

void GLAPIENTRY countingDeleteProgram(GLuint name) {
    // A program still current is only flagged for deletion; the name stays valid until then.
    noteDeleted(kGLProgram, 1, &name);
    real().deleteProgram(name);
}

GLuint GLAPIENTRY countingCreateShader(GLenum type) {
    const GLuint name = real().createShader(type);
    noteCreated(kGLShader, 1, &name);
    return name;
}

void GLAPIENTRY countingDeleteShader(GLuint name) {
    noteDeleted(kGLShader, 1, &name);
    real().deleteShader(name);
}

}  // namespace

int GLObjectCensus::total() const {
    int sum = 0;
    for (int n : live) sum += n;
    return sum;
}

// Example: live = {2, 1, 0, ...} gives "textures 2, framebuffers 1"; all zero gives "none".
std::string GLObjectCensus::describe() const {
    std::string text;
    for (int k = 0; k < kGLObjectKinds; ++k) {
        if (!live[k]) continue;
        if (!text.empty()) text += ", ";
        text += std::string(kGLObjectKindNames[k]) + " " + std::to_string(live[k]);
    }
    return text.empty() ? "none" : text;
}

// Negative differences carry their own minus sign from to_string, so only positive ones get " +".
// For instance textures 3 to 5 and programs 2 to 1 give "textures +2, programs -1".
std::string GLObjectCensus::differenceFrom(const GLObjectCensus& before) const {
    std::string text;
    for (int k = 0; k < kGLObjectKinds; ++k) {
        const int d = live[k] - before.live[k];
        if (!d) continue;
        if (!text.empty()) text += ", ";
        text += std::string(kGLObjectKindNames[k]) + (d > 0 ? " +" : " ") + std::to_string(d);
    }
    return text;
}

// Probes only the current context. Each kind's scan bound is the larger of the next name the
// context would hand out and the highest name ever recorded, so live names above a reused low name
// are still reached. Example: a mark of 5 with textures 2 and 4 live counts 2. Every name from 1
// to the mark is queried.
GLObjectCensus takeGLObjectCensus() {
    const platform::ContextHandle context = platform::currentGLContext();
    GLObjectCensus census;
    for (int k = 0; k < kGLObjectKinds; ++k) {
        const auto kind = static_cast<GLObjectKind>(k);
        GLuint& mark = highWater()[{context, kind == kGLShader ? kGLProgram : kind}];
        mark = std::max(mark, nextName(kind));
        for (GLuint name = 1; name <= mark; ++name) census.live[k] += isObject(kind, name);
    }
    return census;
}

GLObjectLedger::GLObjectLedger() {
    LedgerState& s = ledger();
    // installed is cleared only by the destructor's reset, so constructing a second ledger while
    // one lives trips this assertion.
    assert(!s.installed && "one GL object ledger at a time");
    (void)real();  // remember the real entry points before replacing them
    s = LedgerState{};
    s.installed = true;
    // From here on, every create and delete of these kinds made through GLEW's pointers goes
    // through the counting wrappers, on whichever context is current.
    glGenFramebuffers = countingGen<kGLFramebuffer, &RealEntryPoints::genFramebuffers>;
    glDeleteFramebuffers = countingDelete<kGLFramebuffer, &RealEntryPoints::deleteFramebuffers>;
    glGenRenderbuffers = countingGen<kGLRenderbuffer, &RealEntryPoints::genRenderbuffers>;
    glDeleteRenderbuffers = countingDelete<kGLRenderbuffer, &RealEntryPoints::deleteRenderbuffers>;
    glGenBuffers = countingGen<kGLBuffer, &RealEntryPoints::genBuffers>;
    glDeleteBuffers = countingDelete<kGLBuffer, &RealEntryPoints::deleteBuffers>;
    glGenVertexArrays = countingGen<kGLVertexArray, &RealEntryPoints::genVertexArrays>;
    glDeleteVertexArrays = countingDelete<kGLVertexArray, &RealEntryPoints::deleteVertexArrays>;
    glCreateProgram = countingCreateProgram;
    glDeleteProgram = countingDeleteProgram;
    glCreateShader = countingCreateShader;
    glDeleteShader = countingDeleteShader;
    glGenQueries = countingGen<kGLQuery, &RealEntryPoints::genQueries>;
    glDeleteQueries = countingDelete<kGLQuery, &RealEntryPoints::deleteQueries>;
}

GLObjectLedger::~GLObjectLedger() {
    // Puts back the pointers captured before the first install, then drops all recorded state
    // including installed, so a new ledger may be constructed.
    const RealEntryPoints& gl = real();
    glGenFramebuffers = gl.genFramebuffers;
    glDeleteFramebuffers = gl.deleteFramebuffers;
    glGenRenderbuffers = gl.genRenderbuffers;
    glDeleteRenderbuffers = gl.deleteRenderbuffers;
    glGenBuffers = gl.genBuffers;
    glDeleteBuffers = gl.deleteBuffers;
    glGenVertexArrays = gl.genVertexArrays;
    glDeleteVertexArrays = gl.deleteVertexArrays;
    glCreateProgram = gl.createProgram;
    glDeleteProgram = gl.deleteProgram;
    glCreateShader = gl.createShader;
    glDeleteShader = gl.deleteShader;
    glGenQueries = gl.genQueries;
    glDeleteQueries = gl.deleteQueries;
    ledger() = LedgerState{};
}

int GLObjectLedger::created(GLObjectKind kind) const { return ledger().created[kind]; }
int GLObjectLedger::deleted(GLObjectKind kind) const { return ledger().deleted[kind]; }

int GLObjectLedger::createdTotal() const {
    int sum = 0;
    for (int n : ledger().created) sum += n;
    return sum;
}

int GLObjectLedger::deletedTotal() const {
    int sum = 0;
    for (int n : ledger().deleted) sum += n;
    return sum;
}

int GLObjectLedger::aliveTotal() const { return static_cast<int>(ledger().alive.size()); }

const std::vector<std::string>& GLObjectLedger::doubleDeletes() const { return ledger().doubleDeletes; }
const std::vector<std::string>& GLObjectLedger::foreignDeletes() const { return ledger().foreignDeletes; }

// alive is left intact, so objects created before the reset still count as the ledger's own when
// deleted later and are not reported as foreign.
void GLObjectLedger::clearCounts() {
    LedgerState& s = ledger();
    s.created.fill(0);
    s.deleted.fill(0);
    s.doubleDeletes.clear();
    s.foreignDeletes.clear();
}

}  // namespace orvo::test
