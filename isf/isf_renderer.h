// The passes of an ISF file on the GPU, once per frame: each pass's size from its expressions,
// its named target (kept from frame to frame when persistent, 32-bit float when FLOAT), every
// picture bound on its own unit, ISF's uniforms and the inputs', and the last pass drawn into the
// framebuffer the host bound, its straight colour made premultiplied at that edge.
//
// A frame is planned as a list of pass descriptions (what each reads, what it draws into, at
// which size and with which uniforms), then drawn in order; the plan is what the framework's
// frame pipeline takes when ISF passes run inside it.
#pragma once

#include "gl/pass_program.h"
#include "gl/render_target.h"
#include "gl/screen_quad.h"
#include "isf/isf_file.h"
#include "isf/isf_glsl.h"
#include "pipeline/named_targets.h"

#include <GL/glew.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::isf {

// One picture the host hands in: the FFGL texture record's values.
struct HostPicture {
    GLuint texture = 0;
    int width = 0, height = 0;                  // the picture
    int hardwareWidth = 0, hardwareHeight = 0;  // the texture holding it (0: the picture's size)
};

struct FrameTime {
    float time = 0.0f;       // seconds since the effect started
    float timeDelta = 0.0f;  // seconds since the last frame, 0 on the first
    int frameIndex = 0;      // 0 on the first frame
    float date[4] = {0, 0, 0, 0};  // year, month, day, seconds into the day
};

// Where the output goes: the framebuffer bound when render() is called, at this viewport; or,
// for `orvo-fx check`, a float target that receives the last pass's colour as it is.
struct OutputDestination {
    GLint viewport[4] = {0, 0, 0, 0};
    const RenderTarget* raw = nullptr;
};

// What one pass draws, planned before anything is drawn.
struct IsfPassPlan {
    int index = 0;              // PASSINDEX
    std::string target;         // empty: the output
    int width = 0, height = 0;  // RENDERSIZE
    bool toOutput = false;      // drawn into the output (with its edge conversion)
    bool copyToOutput = false;  // the last pass has a target: copied to the output after it
};

class IsfRenderer {
public:
    explicit IsfRenderer(const IsfFile& file);
    ~IsfRenderer();
    IsfRenderer(const IsfRenderer&) = delete;
    IsfRenderer& operator=(const IsfRenderer&) = delete;

    const IsfShaderTexts& texts() const { return texts_; }

    // GL initialisation: the program, the quad and the imported pictures. False when something
    // does not compile or allocate; the program cache's listener has the driver's log.
    bool initialise();
    // Every GL object; the next initialise() makes them again.
    void release();
    bool ready() const { return program_.ready(); }

    // Sets the inputs' uniforms on the program, which is current.
    using SetInputs = std::function<void(PassProgram& program)>;
    // The value of an input for the size expressions ($NAME), false when there is none.
    using InputValue = std::function<bool(std::string_view name, double* value)>;

    // Plans the passes of a frame at this output size (sizes evaluated, every target allocated).
    // False when a target cannot be allocated.
    bool plan(int outputWidth, int outputHeight, const InputValue& inputValue, std::vector<IsfPassPlan>* passes);
    // One frame: plans it, then draws every pass. The host's pictures in FFGL's input order.
    bool render(const std::vector<HostPicture>& host, const OutputDestination& output, const FrameTime& time,
                const SetInputs& setInputs, const InputValue& inputValue);

    // The latest texture of a target (0 when it has none), for tests.
    GLuint targetTexture(const std::string& name) const { return targets_.latest(name); }
    const NamedTargets& targets() const { return targets_; }

private:
    struct Bound {
        GLuint texture = 0;
        float rect[4] = {0, 0, 1, 1};
    };
    void drawPass(const IsfPassPlan& pass, const std::vector<Bound>& pictures, const OutputDestination& output,
                  const FrameTime& time, const SetInputs& setInputs);
    void copyToOutput(const std::string& target, const OutputDestination& output);

    std::string fileName_;
    std::vector<IsfPass> passes_;
    std::vector<ImportedPicture> importedPictures_;
    IsfShaderTexts texts_;
    std::vector<std::string> rectUniforms_;  // per picture
    PassDescriptorRef pass_;                  // every pass of the file draws with one program

    PassProgram program_;
    PassProgram edgeCopy_;
    ffglex::FFGLScreenQuad quad_;
    NamedTargets targets_;
    std::vector<RenderTarget> imported_;  // per imported picture
};

// The size of a pass from its expression: rounded to the nearest whole number (halves away from
// zero), at least 1 and at most 16384; a value that is not finite gives the fallback.
int passSize(const SizeExpression& expression, const SizeExpression::Variables& variables, int fallback);

}  // namespace orvo::isf
