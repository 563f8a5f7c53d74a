// A plugin module with one event parameter, "Hit", that reads it as plugins built on the FFGL
// SDK's quick-start read a trigger: the value it holds when the frame comes. It draws nothing.
// eventProbeFrames() tells a test what each frame so far saw, one character a frame ("1" for a
// press, "0" for none), across all instances. With ORVO_PROBE_REFUSE set to "initialise" or
// "info" it refuses FF_INITIALISE_V2, or its parameter count, as a broken module would.
#include "ffgl/ffgl_abi.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace ffgl;

struct Instance {
    float hit = 0;
};

std::string g_frames;
PluginInfoStruct g_info = {2, 1, {'E', 'V', 'P', 'R'}, "Event Probe", FF_EFFECT};
PluginExtendedInfoStruct g_extended = {1, 0, "", "", 0, nullptr};
char g_parameterName[] = "Hit";

FFMixed value(FFUInt32 v) {
    FFMixed mixed;
    mixed.PointerValue = nullptr;
    mixed.UIntValue = v;
    return mixed;
}

FFMixed pointer(void* p) {
    FFMixed mixed;
    mixed.PointerValue = p;
    return mixed;
}

bool refuses(const char* what) {
    const char* refused = std::getenv("ORVO_PROBE_REFUSE");
    return refused && std::strcmp(refused, what) == 0;
}

FFMixed answer(FFUInt32 code, FFMixed input, Instance* self) {
    const FFUInt32 in = input.UIntValue;
    switch (code) {
        case FF_INITIALISE_V2: return value(refuses("initialise") ? FFUInt32{FF_FAIL} : FFUInt32{FF_SUCCESS});
        case FF_DEINITIALISE: return value(FF_SUCCESS);
        case FF_GET_INFO: return pointer(&g_info);
        case FF_GET_EXTENDED_INFO: return pointer(&g_extended);
        case FF_GET_PLUGIN_CAPS:
            return value(in == FF_CAP_MINIMUM_INPUT_FRAMES || in == FF_CAP_MAXIMUM_INPUT_FRAMES ? 1u : FFUInt32{FF_FALSE});
        case FF_GET_NUM_PARAMETERS: return value(refuses("info") ? FFUInt32{FF_FAIL} : 1u);
        case FF_GET_PARAMETER_NAME: return in == 0 ? pointer(g_parameterName) : value(FF_FAIL);
        case FF_GET_PARAMETER_TYPE: return value(in == 0 ? FFUInt32{FF_TYPE_EVENT} : FFUInt32{FF_FAIL});
        case FF_GET_PARAMETER_DEFAULT: return value(in == 0 ? floatBits(0.0f) : FF_FAIL);
        case FF_GET_NUM_PARAMETER_ELEMENTS: return value(in == 0 ? 1u : FFUInt32{FF_FAIL});
        case FF_GET_RANGE: {
            auto* range = static_cast<GetRangeStruct*>(input.PointerValue);
            if (!range || range->parameterNumber != 0) return value(FF_FAIL);
            range->range = {0.0f, 1.0f};
            return value(FF_SUCCESS);
        }
        case FF_INSTANTIATE_GL: return pointer(new Instance);
        default: break;
    }
    if (!self) return value(FF_FAIL);
    switch (code) {
        case FF_DEINSTANTIATE_GL: delete self; return value(FF_SUCCESS);
        case FF_SET_PARAMETER: {
            const auto* set = static_cast<const SetParameterStruct*>(input.PointerValue);
            if (!set || set->ParameterNumber != 0) return value(FF_FAIL);
            self->hit = bitsFloat(set->NewParameterValue.UIntValue);
            return value(FF_SUCCESS);
        }
        case FF_GET_PARAMETER: return value(in == 0 ? floatBits(self->hit) : FF_FAIL);
        case FF_PROCESS_OPENGL:
            g_frames += self->hit != 0.0f ? '1' : '0';
            return value(FF_SUCCESS);
        case FF_SET_TIME:
        case FF_SET_BEATINFO:
        case FF_RESIZE: return value(FF_SUCCESS);
        default: return value(FF_FAIL);
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) FFMixed plugMain(FFUInt32 code, FFMixed input, FFInstanceID instance) {
    return answer(code, input, static_cast<Instance*>(instance));
}

extern "C" __attribute__((visibility("default"))) const char* eventProbeFrames() { return g_frames.c_str(); }
