// A pass family drawn with one program, compiled from its fragment text against the pass
// vertex stage through the program cache.
#pragma once

#include "gl/pass_program.h"

namespace orvo {

class OneProgramPass {
public:
    explicit OneProgramPass(const char* fragment) : fragment_(fragment) {}

    bool compile() { return program_.compile(fragment_); }
    void release() { program_.release(); }
    bool ready() const { return program_.ready(); }

protected:
    PassProgram program_;

private:
    const char* fragment_;
};

}  // namespace orvo
