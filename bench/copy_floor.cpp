/*
 * Times a plain textured copy from the input texture into the host framebuffer, as a lower bound
 * for any effect's frame. create compiles and links the two shader stages and makes an empty
 * vertex array. run draws one triangle with that program between two glFinish calls. release
 * deletes both objects; the destructor calls it, so the GL context must still be current when a
 * CopyFloor is destroyed.
 */
#include "copy_floor.h"

#include "timed_frame.h"

#include <cstdio>

namespace orvo::bench {

namespace {

// A triangle that covers the viewport, made from gl_VertexID (no vertex buffer).
const char* const kCopyVertex = R"(#version 410 core
out vec2 uv;
void main()
{
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The triangle's three vertex IDs give uv (0,0), (2,0) and (0,2), so uv spans 0 to 1 across the
// viewport; maxUV then shrinks that range to the part of the texture the picture fills.
const char* const kCopyFragment = R"(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
void main()
{
    fragColor = texture(inputTexture, uv * maxUV);
}
)";

// Returns 0 after printing the info log when compilation fails.
GLuint compileStage(GLenum type, const char* text) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "orvo-bench: copy shader: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

CopyFloor::~CopyFloor() { release(); }

bool CopyFloor::create() {
    // Releasing first lets create be called again without leaking the previous program.
    release();
    const GLuint vertex = compileStage(GL_VERTEX_SHADER, kCopyVertex);
    const GLuint fragment = compileStage(GL_FRAGMENT_SHADER, kCopyFragment);
    if (vertex && fragment) {
        program_ = glCreateProgram();
        glAttachShader(program_, vertex);
        glAttachShader(program_, fragment);
        glLinkProgram(program_);
        GLint ok = GL_FALSE;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program_);
            program_ = 0;
        }
    }
    // The shaders are deleted whether or not linking worked; an attached shader is only flagged
    // for deletion and lives on with the program.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (!program_) return false;
    maxUVLocation_ = glGetUniformLocation(program_, "maxUV");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "inputTexture"), 0);
    glUseProgram(0);
    glGenVertexArrays(1, &vertexArray_);
    return true;
}

void CopyFloor::release() {
    if (program_) glDeleteProgram(program_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    program_ = vertexArray_ = 0;
}

double CopyFloor::run(const host::InputTexture& input, const host::HostFramebuffer& output) const {
    const ffgl::FFGLTextureStruct record = input.record();
    // glFinish before the clock starts keeps earlier queued GL work out of the measured time.
    glFinish();
    const double start = nowMs();
    output.bind();
    glUseProgram(program_);
    // For example, Width 1920 in a HardwareWidth of 2048 gives 0.9375; a zero hardware size falls
    // back to 1.
    glUniform2f(maxUVLocation_, record.HardwareWidth ? float(record.Width) / float(record.HardwareWidth) : 1.0f,
                record.HardwareHeight ? float(record.Height) / float(record.HardwareHeight) : 1.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, input.name());
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFinish();
    return nowMs() - start;
}

}  // namespace orvo::bench
