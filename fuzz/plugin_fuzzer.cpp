// libFuzzer target: the bytes of one input are read as a sequence of host calls into plugMain
// (instantiate, deinstantiate, frames, parameters, resize, time, beat, any other code) on up to
// two instances, with sizes, indices and float values a careless host may send: 0, huge, NaN,
// infinities, null pointers where the interface lets a host pass one, stale and foreign handles.
// Everything runs on a real headless GL context. Besides crashes and sanitizer reports, an input
// fails when a call leaves a GL error or a changed GL state behind, when a drawn frame holds a
// pixel whose colour is above its alpha, or when GL objects outlive their instances.
#include "ffgl/ffgl_abi.h"
#include "frame_host.h"
#include "pipeline/frame_math.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace ffgl;

namespace {

// Reads the input from the front; past its end every read gives 0.
class Bytes {
public:
    Bytes(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(u8()) << (8 * i);
        return v;
    }
    template <typename T, size_t N>
    T pick(const T (&table)[N]) {
        return table[u8() % N];
    }

private:
    const std::uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Sizes as hosts send them in viewports and texture records: 0, small, ordinary, beyond any GL
// limit, and values that turn negative as a signed int.
std::uint32_t hostSize(Bytes& in) {
    static const std::uint32_t kSizes[] = {0,   1,    2,     3,     4,          9,          16,        17,
                                           36,  48,   64,    97,    128,        480,        16385,     65536,
                                           1u << 20, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    const std::uint8_t how = in.u8();
    return how < 200 ? in.pick(kSizes) : 1 + in.u8() % 200u;
}

// A viewport whose field would be both allowed and very tall (a 1 x 16 viewport gives 7680 rows)
// only makes frames slow; such a height is swapped for the width.
FFGLViewportStruct hostViewport(Bytes& in) {
    FFGLViewportStruct v{hostSize(in), hostSize(in), hostSize(in), hostSize(in)};
    const int rows = orvo::fieldHeight(static_cast<int>(v.width), static_cast<int>(v.height));
    if (rows > 600 && rows <= 16384) v.height = v.width;
    return v;
}

float hostFloat(Bytes& in) {
    static const float kValues[] = {std::numeric_limits<float>::quiet_NaN(),
                                    -std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 3.0f, 11.0f, 12.0f, 20.0f, 1e-30f,
                                    std::numeric_limits<float>::denorm_min(),
                                    std::numeric_limits<float>::max(),
                                    -std::numeric_limits<float>::max(), 1e9f, 4096.0f};
    const std::uint8_t how = in.u8();
    if (how < 160) return in.pick(kValues);
    if (how < 230) return static_cast<float>(in.u8()) / 64.0f;  // ordinary values in and near the ranges
    const std::uint32_t bits = in.u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double hostTime(Bytes& in) {
    static const double kTimes[] = {0.0, 1.0 / 60.0, -1.0, 4095.99, 4096.0, 1e300, -1e300,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(), 1e-300};
    const std::uint8_t how = in.u8();
    return how < 128 ? in.pick(kTimes) : static_cast<double>(in.u32()) / 1000.0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("FX_DEMO_CLOCK", "1", 1);  // the plugin clock follows FF_SET_TIME: runs repeat exactly
    orvo::fuzz::FrameHost::get();     // the context, the module and the long-lived instance
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    orvo::fuzz::FrameHost& host = orvo::fuzz::FrameHost::get();
    Bytes in(data, size);
    host.beginInput();
    for (int call = 0; call < 64 && !in.done(); ++call) {
        const std::uint8_t op = in.u8();
        const int slot = op & 1;
        switch ((op >> 1) % 10) {
            case 0: {  // instantiate, or a null viewport
                if (in.u8() % 8 == 0) {
                    host.instantiate(slot, nullptr);
                } else {
                    const FFGLViewportStruct viewport = hostViewport(in);
                    host.instantiate(slot, &viewport);
                }
                break;
            }
            case 1: host.deinstantiate(slot, in.u8()); break;
            case 2:
            case 3: {  // a frame; the record may lie about every size
                orvo::fuzz::FrameRecord frame;
                frame.framebuffer = in.u8();
                frame.viewportShape = in.u8();
                frame.textureCount = in.pick({0u, 1u, 1u, 1u, 2u, 0xFFFFFFFFu});
                frame.listShape = in.u8();
                frame.handle = in.u8();
                frame.width = hostSize(in);
                frame.height = hostSize(in);
                frame.hardwareWidth = in.u8() & 1 ? frame.width : hostSize(in);
                frame.hardwareHeight = in.u8() & 1 ? frame.height : hostSize(in);
                host.process(slot, in.u8(), frame);
                break;
            }
            case 4: {
                const std::uint32_t index = in.u8() < 240 ? in.u8() % 26 : in.u32();
                host.setParameter(slot, in.u8(), index, hostFloat(in));
                break;
            }
            case 5: {
                if (in.u8() % 8 == 0) {
                    host.resize(slot, nullptr);
                } else {
                    const FFGLViewportStruct viewport = hostViewport(in);
                    host.resize(slot, &viewport);
                }
                break;
            }
            case 6: host.setTime(slot, in.u8() % 8 == 0, hostTime(in)); break;
            case 7: host.setBeat(slot, in.u8() % 8 == 0, hostFloat(in), hostFloat(in)); break;
            case 8: {  // a query a host makes at any time
                const std::uint32_t code = in.u8() < 240 ? in.u8() % 56 : in.u32();
                host.query(slot, in.u8(), code, in.u32());
                break;
            }
            case 9: {  // one parameter to a set of values the soak never reaches, then a frame
                const std::uint32_t index = in.u8() % 24;
                host.setParameter(slot, 0, index, hostFloat(in));
                orvo::fuzz::FrameRecord frame;
                host.process(slot, 0, frame);
                break;
            }
        }
    }
    host.endInput();
    return 0;
}
