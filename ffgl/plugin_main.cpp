// plugMain: the one dispatch function hosts call. Library-level queries are answered by a
// prototype instance; per-instance codes only accept handles this module handed out and has not
// taken back, so a stale or foreign handle gets FF_FAIL instead of a crash.
#include "ffgl/gl_loader.h"
#include "ffgl/host_log.h"
#include "ffgl/plugin.h"
#include "ffgl/plugin_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

using namespace ffgl;

namespace {

// Guards all state below; plugMain and SetLogCallback hold it for their whole call, so host calls
// from several threads are serialised.
std::mutex g_mutex;
// Created lazily from the registered info by the first query that needs it, destroyed by
// FF_DEINITIALISE, and recreated by the next query that needs it.
std::unique_ptr<CFFGLPlugin> g_prototype;
// Every instance handed to the host and not yet deinstantiated; membership in this set is what
// makes a handle valid.
std::set<CFFGLPlugin*> g_instances;
// Set by SetLogCallback; logToHost does nothing while it is null.
PFNLog g_logCallback = nullptr;

FFMixed uintResult(FFUInt32 value) {
    FFMixed r;
    r.PointerValue = nullptr;  // zero all eight bytes before filling the low four
    r.UIntValue = value;
    return r;
}

FFMixed pointerResult(const void* p) {
    FFMixed r;
    r.PointerValue = const_cast<void*>(p);
    return r;
}

// The failure code in pointer form, for codes whose successful answer is a pointer (instantiation,
// parameter display), so the host sees FF_FAIL across the whole word.
FFMixed failedPointer() {
    FFMixed r;
    r.PointerValue = reinterpret_cast<void*>(static_cast<uintptr_t>(FF_FAIL));
    return r;
}

// Builds the prototype on demand; it stays null when no info was registered or the factory returns
// null, and every caller treats null as failure.
CFFGLPlugin* prototype() {
    if (!g_prototype) {
        const CFFGLPluginInfo* info = GetRegisteredPluginInfo();
        if (info) g_prototype.reset(info->CreateInstance());
    }
    return g_prototype.get();
}

// The pointer is only compared against the set and never dereferenced here, so any unknown value,
// including null, yields null.
CFFGLPlugin* liveInstance(FFInstanceID id) {
    auto* p = static_cast<CFFGLPlugin*>(id);
    return p && g_instances.count(p) ? p : nullptr;
}

// The instance if one was given and is live, else the prototype (codes that take either).
CFFGLPlugin* instanceOrPrototype(FFInstanceID id) {
    if (CFFGLPlugin* p = liveInstance(id)) return p;
    return prototype();
}

// Copies at most maxToWrite bytes, so a longer text is cut short; a null or zero-sized buffer
// fails before any write.
FFResult copyString(const std::string& text, const StringBufferStruct& buffer) {
    if (!buffer.address || buffer.maxToWrite == 0) return FF_FAIL;
    const size_t n = std::min<size_t>(text.size(), buffer.maxToWrite);
    std::memcpy(buffer.address, text.data(), n);  // no terminating NUL: the host knows its buffer
    return FF_SUCCESS;
}

// Order matters here. The viewport and GL entry points are checked before anything is constructed,
// and every parameter is set to its default before GL is initialised. The unique_ptr lets go and
// the pointer enters the live set only after InitGL succeeds, so any earlier failure frees the
// object.
FFMixed instantiate(const FFGLViewportStruct* viewport) {
    const CFFGLPluginInfo* info = GetRegisteredPluginInfo();
    if (!info || !viewport || viewport->width == 0 || viewport->height == 0) return failedPointer();
    if (!orvo::ensureGLEntryPoints()) return failedPointer();
    std::unique_ptr<CFFGLPlugin> plugin(info->CreateInstance());
    if (!plugin) return failedPointer();
    // A parameter that rejects its own default aborts instantiation before InitGL, and the
    // unique_ptr deletes the half-made plugin.
    for (FFUInt32 i = 0; i < plugin->GetNumParams(); ++i)
        if (plugin->SetFloatParameter(i, plugin->GetParam(i)->GetDefault()) != FF_SUCCESS) return failedPointer();
    if (plugin->InitGL(viewport) != FF_SUCCESS) {
        // DeInitGL runs even after a failed InitGL, so whatever InitGL did create is released
        // before the object is deleted.
        plugin->DeInitGL();
        return failedPointer();
    }
    CFFGLPlugin* raw = plugin.release();
    // Registered only now, so every handle the host receives is one liveInstance accepts.
    g_instances.insert(raw);
    return pointerResult(raw);
}

// The handle leaves the live set before teardown, so once delete has run the pointer is never
// accepted again.
FFResult deinstantiate(FFInstanceID id) {
    CFFGLPlugin* p = liveInstance(id);
    if (!p) return FF_FAIL;
    g_instances.erase(p);
    p->DeInitGL();
    delete p;
    return FF_SUCCESS;
}

// Works in two stages. The first switch answers library-level codes, which need no instance or use
// one only if it is live, and handles instantiation. Every other code falls through to the second
// switch, which runs only for a live handle.
FFMixed dispatch(FFUInt32 code, FFMixed input, FFInstanceID id) {
    switch (code) {
        case FF_GET_INFO: {
            const CFFGLPluginInfo* info = GetRegisteredPluginInfo();
            return info ? pointerResult(info->GetPluginInfo()) : uintResult(FF_FAIL);
        }
        case FF_GET_EXTENDED_INFO: {
            const CFFGLPluginInfo* info = GetRegisteredPluginInfo();
            return info ? pointerResult(info->GetPluginExtendedInfo()) : uintResult(FF_FAIL);
        }
        // Succeeds only if the prototype can be built, which also builds it ahead of the metadata
        // queries.
        case FF_INITIALISE_V2: return uintResult(prototype() ? FF_SUCCESS : FF_FAIL);
        case FF_DEINITIALISE: {
            if (!GetRegisteredPluginInfo()) return uintResult(FF_FAIL);
            // Only the prototype is dropped; live instances stay in the set and are still
            // accepted.
            g_prototype.reset();
            return uintResult(FF_SUCCESS);
        }
        case FF_GET_NUM_PARAMETERS: {
            CFFGLPlugin* p = prototype();
            return uintResult(p ? static_cast<FFUInt32>(p->GetNumParams()) : FF_FAIL);
        }
        case FF_GET_PARAMETER_NAME: {
            CFFGLPlugin* p = prototype();
            ffglqs::Param* param = p ? p->GetParam(input.UIntValue) : nullptr;
            // An unknown index answers a null pointer rather than FF_FAIL.
            return param ? pointerResult(param->GetName().c_str()) : pointerResult(nullptr);
        }
        case FF_GET_PARAMETER_DEFAULT: {
            CFFGLPlugin* p = prototype();
            ffglqs::Param* param = p ? p->GetParam(input.UIntValue) : nullptr;
            // The default goes back through floatBits in the integer member; an unknown index
            // answers FF_FAIL.
            return uintResult(param ? floatBits(param->GetDefault()) : FF_FAIL);
        }
        case FF_GET_PARAMETER_TYPE: {
            CFFGLPlugin* p = prototype();
            ffglqs::Param* param = p ? p->GetParam(input.UIntValue) : nullptr;
            return uintResult(param ? param->GetType() : FF_FAIL);
        }
        case FF_GET_PARAMETER_USAGE: {
            CFFGLPlugin* p = prototype();
            // Every existing parameter reports standard usage.
            return uintResult(p && p->HasParam(input.UIntValue) ? FF_USAGE_STANDARD : FF_FAIL);
        }
        case FF_GET_RANGE: {
            auto* range = static_cast<GetRangeStruct*>(input.PointerValue);
            CFFGLPlugin* p = prototype();
            ffglqs::Param* param = (p && range) ? p->GetParam(range->parameterNumber) : nullptr;
            if (!param) return uintResult(FF_FAIL);
            range->range = param->GetRange();
            return uintResult(FF_SUCCESS);
        }
        // Only time-setting and the input-frame limits are claimed; every other capability answers
        // FF_FALSE.
        case FF_GET_PLUGIN_CAPS: {
            CFFGLPlugin* p = prototype();
            if (!p) return uintResult(FF_FAIL);
            switch (input.UIntValue) {
                case FF_CAP_SET_TIME: return uintResult(FF_TRUE);
                case FF_CAP_MINIMUM_INPUT_FRAMES: return uintResult(p->GetMinInputs());
                case FF_CAP_MAXIMUM_INPUT_FRAMES: return uintResult(p->GetMaxInputs());
                default: return uintResult(FF_FALSE);
            }
        }
        case FF_GET_NUM_PARAMETER_ELEMENTS: {
            CFFGLPlugin* p = instanceOrPrototype(id);
            ffglqs::Param* param = p ? p->GetParam(input.UIntValue) : nullptr;
            return uintResult(param ? static_cast<FFUInt32>(param->GetElementCount()) : FF_FAIL);
        }
        case FF_GET_PARAMETER_ELEMENT_NAME: {
            auto* request = static_cast<GetParameterElementNameStruct*>(input.PointerValue);
            CFFGLPlugin* p = instanceOrPrototype(id);
            ffglqs::Param* param = (p && request) ? p->GetParam(request->ParameterNumber) : nullptr;
            // A missing request, no usable instance or prototype, or an unknown parameter all
            // answer a null pointer.
            return pointerResult(param ? param->GetElementName(request->ElementNumber) : nullptr);
        }
        case FF_GET_PARAMETER_ELEMENT_VALUE: {
            auto* request = static_cast<GetParameterElementValueStruct*>(input.PointerValue);
            CFFGLPlugin* p = instanceOrPrototype(id);
            ffglqs::Param* param = (p && request) ? p->GetParam(request->ParameterNumber) : nullptr;
            // The element number is checked against the count before the value is read; out of
            // range answers FF_FAIL.
            if (!param || request->ElementNumber >= param->GetElementCount()) return uintResult(FF_FAIL);
            return uintResult(floatBits(param->GetElementValue(request->ElementNumber)));
        }
        case FF_GET_PARAMETER_VISIBILITY: {
            CFFGLPlugin* p = instanceOrPrototype(id);
            // Visibility is 1 for every existing parameter.
            return uintResult(p && p->HasParam(input.UIntValue) ? 1u : FF_FAIL);
        }
        // Separators, file extensions, the short name and thumbnails are not offered; these codes
        // answer zero, null or FF_FAIL.
        case FF_GET_NUM_ELEMENT_SEPARATORS: return uintResult(0);
        case FF_GET_SEPARATOR_ELEMENT_INDEX: return uintResult(FF_FAIL);
        case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS: return uintResult(0);
        case FF_GET_FILE_PARAMETER_EXTENSION: return pointerResult(nullptr);
        case FF_GET_PLUGIN_SHORT_NAME: return pointerResult(nullptr);
        case FF_GET_THUMBNAIL: {
            if (auto* thumbnail = static_cast<GetThumbnailStruct*>(input.PointerValue)) {
                // The size is zeroed before failing, so a host that reads the struct anyway sees
                // an empty thumbnail.
                thumbnail->width = 0;
                thumbnail->height = 0;
            }
            return uintResult(FF_FAIL);
        }
        case FF_GET_PARAM_GROUP: {
            auto* request = static_cast<GetStringStruct*>(input.PointerValue);
            CFFGLPlugin* p = instanceOrPrototype(id);
            // The request is validated as if text were to be copied; a valid one then succeeds
            // with the host buffer left untouched.
            if (!request || !p || !p->HasParam(request->parameterNumber) || !request->stringBuffer.address ||
                request->stringBuffer.maxToWrite == 0)
                return uintResult(FF_FAIL);
            return uintResult(FF_SUCCESS);  // no groups: nothing to write
        }
        // Instantiation has no instance yet, so it is handled before the live-handle check.
        case FF_INSTANTIATE_GL: return instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
        default: break;
    }

    // Everything below needs a live instance.
    CFFGLPlugin* p = liveInstance(id);
    // A dead or foreign handle fails here; the display code gets the pointer form of FF_FAIL
    // because its success value is a pointer.
    if (!p) return code == FF_GET_PARAMETER_DISPLAY ? failedPointer() : uintResult(FF_FAIL);
    switch (code) {
        // The handle is already known to be live, so deinstantiate's own lookup finds it again.
        case FF_DEINSTANTIATE_GL: return uintResult(deinstantiate(id));
        case FF_PROCESS_OPENGL: {
            auto* frame = static_cast<ProcessOpenGLStruct*>(input.PointerValue);
            return uintResult(frame ? p->ProcessOpenGL(frame) : FF_FAIL);
        }
        case FF_SET_PARAMETER: {
            auto* set = static_cast<SetParameterStruct*>(input.PointerValue);
            if (!set) return uintResult(FF_FAIL);
            // The new value arrives as bits in the integer member and is turned back into a float
            // with bitsFloat.
            return uintResult(p->SetFloatParameter(set->ParameterNumber, bitsFloat(set->NewParameterValue.UIntValue)));
        }
        case FF_GET_PARAMETER: {
            if (!p->HasParam(input.UIntValue)) return uintResult(FF_FAIL);
            return uintResult(floatBits(p->GetFloatParameter(input.UIntValue)));
        }
        case FF_GET_PARAMETER_DISPLAY: {
            if (!p->HasParam(input.UIntValue)) return failedPointer();
            // One buffer shared by every instance: the text stays valid until the next display
            // request, and the mutex keeps two requests from writing it at once.
            static char display[17];
            // At most 16 characters plus the terminator are written; a value of 0.5 prints as
            // 0.500000.
            std::snprintf(display, sizeof display, "%f", static_cast<double>(p->GetFloatParameter(input.UIntValue)));
            return pointerResult(display);
        }
        case FF_GET_PARAM_DISPLAY_NAME: {
            auto* request = static_cast<GetStringStruct*>(input.PointerValue);
            if (!request) return uintResult(FF_FAIL);
            ffglqs::Param* param = p->GetParam(request->parameterNumber);
            if (!param) return uintResult(FF_FAIL);
            return uintResult(copyString(param->GetDisplayName(), request->stringBuffer));
        }
        case FF_SET_TIME: {
            // The host passes its time as a pointer to a double, which is read only when non-null.
            auto* time = static_cast<const double*>(input.PointerValue);
            return uintResult(time ? p->SetTime(*time) : FF_FAIL);
        }
        case FF_SET_BEATINFO: {
            auto* beat = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
            return uintResult(beat ? p->SetBeatInfo(beat->bpm, beat->barPhase) : FF_FAIL);
        }
        case FF_RESIZE: return uintResult(p->Resize(static_cast<const FFGLViewportStruct*>(input.PointerValue)));
        case FF_SET_HOSTINFO: {
            auto* hostInfo = static_cast<const SetHostinfoStruct*>(input.PointerValue);
            return uintResult(hostInfo ? p->SetHostInfo(hostInfo->name, hostInfo->version) : FF_FAIL);
        }
        case FF_SET_SAMPLERATE: return uintResult(p->SetSampleRate(input.UIntValue));
        case FF_GET_INPUT_STATUS: return uintResult(p->GetInputStatus(input.UIntValue));
        // Connecting and disconnecting inputs needs no work and always succeeds.
        case FF_CONNECT:
        case FF_DISCONNECT: return uintResult(FF_SUCCESS);
        case FF_GET_PARAMETER_EVENTS: {
            auto* events = static_cast<GetParamEventsStruct*>(input.PointerValue);
            if (!events) return uintResult(FF_FAIL);
            events->numEvents = 0;  // this plugin never changes its own parameters
            return uintResult(FF_SUCCESS);
        }
        // Enabling capabilities and setting element values are refused like any unknown code.
        case FF_ENABLE_PLUGIN_CAP:
        case FF_SET_PARAMETER_ELEMENT_VALUE:
        default: return uintResult(FF_FAIL);
    }
}

}  // namespace

// Forwards to the host only while a callback is set and the message is non-null.
void ffgl::logToHost(const char* message) {
    if (g_logCallback && message) g_logCallback(message);
}

extern "C" {

#if defined(_WIN32)
// The exported entry point: each call runs under the single mutex, so dispatch and the state it
// touches are never entered by two threads at once.
__declspec(dllexport) FFMixed __stdcall plugMain(FFUInt32 code, FFMixed input, FFInstanceID instance)
#else
__attribute__((visibility("default"))) FFMixed plugMain(FFUInt32 code, FFMixed input, FFInstanceID instance)
#endif
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return dispatch(code, input, instance);
}

#if defined(_WIN32)
// Stores the host's logging function under the same mutex as plugMain; passing null turns logging
// off.
__declspec(dllexport) void __stdcall SetLogCallback(PFNLog callback)
#else
__attribute__((visibility("default"))) void SetLogCallback(PFNLog callback)
#endif
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_logCallback = callback;  // kept for the host; the effect reports through result codes only
}

}  // extern "C"
