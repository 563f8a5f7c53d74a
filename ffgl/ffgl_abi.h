// The FreeFrame GL 2.x binary interface as hosts see it: the value union, function codes, result
// codes, parameter types and the structures that cross plugMain. Layouts are checked below so a
// compiler or platform difference shows at build time, not as a crash inside a host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ffgl {

using FFUInt32 = std::uint32_t;
using FFUInt64 = std::uint64_t;
using FFResult = FFUInt32;
using FFInstanceID = void*;

// Integers, result codes and bit-cast floats travel in UIntValue; structures and strings by pointer.
union FFMixed {
    // Shares storage with PointerValue; on the checked 64-bit layout the union is 8 bytes, so a
    // 32-bit value fills only part of it.
    FFUInt32 UIntValue;
    void* PointerValue;
};

// Function codes.
enum : FFUInt32 {
    // Values are fixed by the interface and are not contiguous; match each one to the host's
    // number, and never renumber one or infer it from its neighbours.
    FF_GET_INFO = 0,
    FF_INITIALISE_V1 = 1,  // refused: 2.x plugins only answer FF_INITIALISE_V2
    FF_DEINITIALISE = 2,
    FF_GET_NUM_PARAMETERS = 4,
    FF_GET_PARAMETER_NAME = 5,
    FF_GET_PARAMETER_DEFAULT = 6,
    FF_GET_PARAMETER_DISPLAY = 7,
    FF_SET_PARAMETER = 8,
    FF_GET_PARAMETER = 9,
    FF_GET_PLUGIN_CAPS = 10,
    FF_GET_EXTENDED_INFO = 13,
    FF_GET_PARAMETER_TYPE = 15,
    FF_GET_INPUT_STATUS = 16,
    FF_PROCESS_OPENGL = 17,
    FF_INSTANTIATE_GL = 18,
    FF_DEINSTANTIATE_GL = 19,
    FF_SET_TIME = 20,
    FF_CONNECT = 21,
    FF_DISCONNECT = 22,
    FF_RESIZE = 23,
    FF_GET_NUM_PARAMETER_ELEMENTS = 31,
    FF_GET_PARAMETER_USAGE = 32,
    FF_GET_PLUGIN_SHORT_NAME = 33,
    FF_INITIALISE_V2 = 34,
    FF_GET_PARAMETER_ELEMENT_NAME = 35,
    FF_GET_PARAMETER_ELEMENT_VALUE = 36,
    FF_SET_PARAMETER_ELEMENT_VALUE = 37,
    FF_SET_BEATINFO = 38,
    FF_SET_HOSTINFO = 39,
    FF_SET_SAMPLERATE = 40,
    FF_GET_RANGE = 41,
    FF_GET_THUMBNAIL = 42,
    FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43,
    FF_GET_FILE_PARAMETER_EXTENSION = 44,
    FF_GET_PARAMETER_VISIBILITY = 45,
    FF_GET_PARAMETER_EVENTS = 46,
    FF_GET_NUM_ELEMENT_SEPARATORS = 47,
    FF_GET_SEPARATOR_ELEMENT_INDEX = 48,
    FF_ENABLE_PLUGIN_CAP = 49,
    FF_GET_PARAM_GROUP = 50,
    FF_GET_PARAM_DISPLAY_NAME = 51,
};

// Results. FF_FAIL is also the "failed pointer" value: hosts compare pointers against it, not null.
enum : FFUInt32 {
    // Several names share a number: FF_SUCCESS, FF_FALSE, FF_UNSUPPORTED, FF_INPUT_NOTINUSE and
    // FF_USAGE_STANDARD are all 0, so what a returned 0 means depends on the function code asked.
    FF_SUCCESS = 0,
    FF_FAIL = 0xFFFFFFFFu,
    FF_FALSE = 0,
    FF_TRUE = 1,
    FF_UNSUPPORTED = 0,
    FF_SUPPORTED = 1,
    FF_INPUT_NOTINUSE = 0,
    FF_INPUT_INUSE = 1,
    FF_USAGE_STANDARD = 0,
    FF_USAGE_FFT = 1,
};

// Plugin types.
enum : FFUInt32 { FF_EFFECT = 0, FF_SOURCE = 1, FF_MIXER = 2 };

// Capability codes.
enum : FFUInt32 {
    // Fixed by the interface and not contiguous, like the function codes.
    FF_CAP_SET_TIME = 5,
    FF_CAP_MINIMUM_INPUT_FRAMES = 10,
    FF_CAP_MAXIMUM_INPUT_FRAMES = 11,
    FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16,
};

// Parameter types.
enum : FFUInt32 {
    // The kit maps BOOLEAN and EVENT to bool uniforms and BUFFER, TEXT and FILE to none; every
    // other type becomes a float unless a parameter class overrides it.
    FF_TYPE_BOOLEAN = 0,
    FF_TYPE_EVENT = 1,
    FF_TYPE_RED = 2,
    FF_TYPE_GREEN = 3,
    FF_TYPE_BLUE = 4,
    FF_TYPE_XPOS = 5,
    FF_TYPE_YPOS = 6,
    FF_TYPE_STANDARD = 10,
    FF_TYPE_OPTION = 11,
    FF_TYPE_BUFFER = 12,
    FF_TYPE_INTEGER = 13,
    FF_TYPE_FILE = 14,
    FF_TYPE_TEXT = 100,
    FF_TYPE_HUE = 200,
    FF_TYPE_SATURATION = 201,
    FF_TYPE_BRIGHTNESS = 202,
    FF_TYPE_ALPHA = 203,
};

// Parameter event flags (64-bit).
enum : FFUInt64 {
    // Single bits, so several can be ORed into one eventFlags value; for example, VALUE | ELEMENTS
    // is 0x0C.
    FF_EVENT_FLAG_VISIBILITY = 0x01,
    FF_EVENT_FLAG_DISPLAY_NAME = 0x02,
    FF_EVENT_FLAG_VALUE = 0x04,
    FF_EVENT_FLAG_ELEMENTS = 0x08,
};

// Bytes 0..8 hold the two versions, 8..12 the ID, 12..28 the name and 28..32 the type; read the ID
// and the name by length, not as C strings.
struct PluginInfoStruct {
    FFUInt32 APIMajorVersion;
    FFUInt32 APIMinorVersion;
    char PluginUniqueID[4];  // not NUL-terminated
    char PluginName[16];     // not NUL-terminated when 16 characters long
    FFUInt32 PluginType;
};

// The two 32-bit versions fill bytes 0..8 and the pointers sit at 8 and 16; 4 bytes of padding
// after the size field keep the data block pointer at 32.
struct PluginExtendedInfoStruct {
    FFUInt32 PluginMajorVersion;
    FFUInt32 PluginMinorVersion;
    const char* Description;
    const char* About;
    FFUInt32 FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};

// ParameterNumber is followed by 4 bytes of padding because FFMixed is 8-aligned; a float value
// arrives as bits in UIntValue and is read with bitsFloat.
struct SetParameterStruct {
    FFUInt32 ParameterNumber;
    FFMixed NewParameterValue;
};

// Plain floats, not bit-cast; CFFGLPlugin::SetBeatInfo refuses the pair when either one is not
// finite.
struct SetBeatinfoStruct {
    float bpm;
    float barPhase;
};

// CFFGLPlugin::SetHostInfo stores a null pointer here as an empty string.
struct SetHostinfoStruct {
    const char* name;
    const char* version;
};

struct RangeStruct {
    float min;
    float max;
};

// The plugin fills range for parameterNumber; floats need only 4-byte alignment, so range starts
// at 4 and the struct is 12 bytes.
struct GetRangeStruct {
    FFUInt32 parameterNumber;
    RangeStruct range;
};

// The 32-bit count follows the pointer at offset 8, and 4 bytes of trailing padding bring the size
// to 16.
struct StringBufferStruct {
    char* address;
    FFUInt32 maxToWrite;  // characters to copy at most; the plugin writes no terminating NUL
};

// The pointer inside stringBuffer pushes it to offset 8, leaving 4 bytes of padding after
// parameterNumber and 24 bytes in all.
struct GetStringStruct {
    FFUInt32 parameterNumber;
    StringBufferStruct stringBuffer;
};

struct GetThumbnailStruct {
    FFUInt32 width;
    FFUInt32 height;
    void* rgbaPixelBuffer;
};

// Four unsigned ints, 16 bytes; CFFGLPlugin::Resize copies the whole struct, x and y as well as
// the size.
struct FFGLViewportStruct {
    unsigned int x;
    unsigned int y;
    unsigned int width;
    unsigned int height;
};

struct FFGLTextureStruct {
    FFUInt32 Width;
    FFUInt32 Height;
    FFUInt32 HardwareWidth;
    FFUInt32 HardwareHeight;
    unsigned int Handle;  // GL texture name
};

// inputTextures points to numInputTextures texture pointers (with two inputs, entries [0] and
// [1]); HostFBO at 16 is followed by 4 bytes of tail padding.
struct ProcessOpenGLStruct {
    FFUInt32 numInputTextures;
    FFGLTextureStruct** inputTextures;
    unsigned int HostFBO;
};

// Reused under another name to ask for an element's value, since both requests carry just a
// parameter number and an element number (8 bytes).
struct GetParameterElementNameStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
};
using GetParameterElementValueStruct = GetParameterElementNameStruct;

// As in SetParameterStruct, the value sits at offset 8 after padding and carries a float as bits.
struct SetParameterElementValueStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
    FFMixed NewParameterValue;
};

struct GetSeparatorElementIndexStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 SeparatorIndex;
};

struct GetFileParameterExtensionStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ExtensionNumber;
};

// eventFlags is 64-bit, so 4 bytes of padding follow ParameterNumber and each entry is 16 bytes.
struct ParamEventStruct {
    FFUInt32 ParameterNumber;
    FFUInt64 eventFlags;
};

struct GetParamEventsStruct {
    FFUInt32 numEvents;  // in: capacity of events; out: entries written (or pending when events is null)
    ParamEventStruct* events;
};

#if defined(_WIN32)
// Host and plugin must agree on the calling convention of every function pointer type below; on
// Windows that is __stdcall, elsewhere the compiler's default.
#define FFGL_CALL __stdcall
#else
#define FFGL_CALL
#endif

using PFNLog = void(FFGL_CALL*)(const char*);
using FF_Main_FuncPtr = FFMixed(FFGL_CALL*)(FFUInt32, FFMixed, FFInstanceID);
using FF_SetLogCallback_FuncPtr = void(FFGL_CALL*)(PFNLog);

// Copies the bits instead of reading through a union member or a cast pointer, which C++ leaves
// undefined; 1.0f gives 0x3F800000.
inline FFUInt32 floatBits(float f) {
    FFUInt32 u;
    static_assert(sizeof u == sizeof f, "float is 32 bits");
    __builtin_memcpy(&u, &f, sizeof u);
    return u;
}

// The inverse of floatBits: bitsFloat(floatBits(x)) returns x's bits unchanged. The result can be
// NaN or infinite, and SetFloatParameter refuses such values.
inline float bitsFloat(FFUInt32 u) {
    float f;
    __builtin_memcpy(&f, &u, sizeof f);
    return f;
}

// The layouts hosts were built against (x86_64).
static_assert(sizeof(FFMixed) == 8 && alignof(FFMixed) == 8, "FFMixed");
// A failing assert stops the build and names the struct; these numbers are what hosts expect, so
// the declarations must be made to meet them.
static_assert(sizeof(PluginInfoStruct) == 32 && offsetof(PluginInfoStruct, PluginUniqueID) == 8 &&
                  offsetof(PluginInfoStruct, PluginName) == 12 && offsetof(PluginInfoStruct, PluginType) == 28,
              "PluginInfoStruct");
static_assert(sizeof(PluginExtendedInfoStruct) == 40 && offsetof(PluginExtendedInfoStruct, Description) == 8 &&
                  offsetof(PluginExtendedInfoStruct, About) == 16 &&
                  offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataSize) == 24 &&
                  offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataBlock) == 32,
              "PluginExtendedInfoStruct");
static_assert(sizeof(SetParameterStruct) == 16 && offsetof(SetParameterStruct, NewParameterValue) == 8,
              "SetParameterStruct");
static_assert(sizeof(SetBeatinfoStruct) == 8 && offsetof(SetBeatinfoStruct, barPhase) == 4, "SetBeatinfoStruct");
static_assert(sizeof(SetHostinfoStruct) == 16, "SetHostinfoStruct");
static_assert(sizeof(GetRangeStruct) == 12 && offsetof(GetRangeStruct, range) == 4, "GetRangeStruct");
static_assert(sizeof(StringBufferStruct) == 16 && offsetof(StringBufferStruct, maxToWrite) == 8,
              "StringBufferStruct");
static_assert(sizeof(GetStringStruct) == 24 && offsetof(GetStringStruct, stringBuffer) == 8, "GetStringStruct");
static_assert(sizeof(GetThumbnailStruct) == 16 && offsetof(GetThumbnailStruct, rgbaPixelBuffer) == 8,
              "GetThumbnailStruct");
static_assert(sizeof(FFGLViewportStruct) == 16 && offsetof(FFGLViewportStruct, height) == 12,
              "FFGLViewportStruct");
static_assert(sizeof(FFGLTextureStruct) == 20 && offsetof(FFGLTextureStruct, Handle) == 16, "FFGLTextureStruct");
static_assert(sizeof(ProcessOpenGLStruct) == 24 && offsetof(ProcessOpenGLStruct, inputTextures) == 8 &&
                  offsetof(ProcessOpenGLStruct, HostFBO) == 16,
              "ProcessOpenGLStruct");
static_assert(sizeof(GetParameterElementNameStruct) == 8, "GetParameterElementNameStruct");
static_assert(sizeof(SetParameterElementValueStruct) == 16 &&
                  offsetof(SetParameterElementValueStruct, NewParameterValue) == 8,
              "SetParameterElementValueStruct");
static_assert(sizeof(ParamEventStruct) == 16 && offsetof(ParamEventStruct, eventFlags) == 8, "ParamEventStruct");
static_assert(sizeof(GetParamEventsStruct) == 16 && offsetof(GetParamEventsStruct, events) == 8,
              "GetParamEventsStruct");

}  // namespace ffgl
