// A pass family drawn with one program, compiled from its descriptor through the program cache.
#pragma once

#include "gl/pass_program.h"

#include <utility>

namespace orvo {

class OneProgramPass {
public:
    explicit OneProgramPass(PassDescriptorRef pass) : pass_(std::move(pass)) {}

    bool compile() { return program_.compile(pass_); }
    void release() { program_.release(); }
    bool ready() const { return program_.ready(); }

protected:
    PassProgram program_;

private:
    PassDescriptorRef pass_;
};

}  // namespace orvo
