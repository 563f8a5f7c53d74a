// A careless or hostile host: wrong codes, null pointers, bad indices, broken frame records and
// non-finite values never crash the module and always get a failure answer. Once for every module
// of the module table.
#include "module_cases.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace orvo;
using namespace ffgl;

// Shorthands for the two ways this file fills a plugMain input: a 32-bit value, or an address.
FFMixed value(FFUInt32 v) { return host::mixedValue(v); }
FFMixed pointer(const void* p) { return host::mixedPointer(p); }

// A failure answer: FF_FAIL in the low 32 bits, or, for codes answering with a pointer, the
// failure pointer or null.
bool failed(FFUInt32 code, FFMixed result) {
    // These five codes answer with a pointer, so their failure is judged with isFailPointer on
    // PointerValue. The others are judged by comparing the low 32 bits with FF_FAIL.
    const bool answersPointer = code == FF_INSTANTIATE_GL || code == FF_GET_PARAMETER_NAME ||
                                code == FF_GET_PARAMETER_DISPLAY || code == FF_GET_PARAMETER_ELEMENT_NAME ||
                                code == FF_GET_FILE_PARAMETER_EXTENSION;
    return answersPointer ? host::isFailPointer(result.PointerValue) : result.UIntValue == FF_FAIL;
}

// Each test starts with the module loaded and one live 64 x 36 instance. SetUp asserts both, so a
// test body runs only when instantiation succeeded.
class HostileHost : public ::testing::TestWithParam<test::ModuleCase> {
protected:
    void SetUp() override {
        loaded_ = test::loadedModule(GetParam().path);
        ASSERT_NE(loaded_, nullptr);
        ASSERT_TRUE(instance_.instantiate(loaded_->host, 64, 36));
    }
    // With withInstance false, the call goes out with a null instance ID. This drives the
    // module-level path for the same code.
    FFMixed call(FFUInt32 code, FFMixed input, bool withInstance = true) {
        return loaded_->host.call(code, input, withInstance ? instance_.handle() : nullptr);
    }

    const test::LoadedModule* loaded_ = nullptr;
    host::PluginInstance instance_;
};

TEST_P(HostileHost, UnknownCodesFail) {
    // Every code here must fail both without and with an instance. The list reaches the largest
    // signed and unsigned 32-bit values.
    const FFUInt32 codes[] = {1, 3, 11, 12, 14, 24, 25, 26, 27, 28, 29, 30, 52, 53, 100, 1000, 0x7FFFFFFF, 0xFFFFFFFF};
    for (FFUInt32 code : codes) {
        EXPECT_EQ(call(code, value(0), false).UIntValue, FF_FAIL) << "code " << code << " without an instance";
        EXPECT_EQ(call(code, value(0)).UIntValue, FF_FAIL) << "code " << code << " with an instance";
    }
}

TEST_P(HostileHost, NullPointerForEveryPointerCodeFails) {
    const FFUInt32 codes[] = {FF_SET_PARAMETER,        FF_PROCESS_OPENGL,      FF_INSTANTIATE_GL,
                              FF_SET_TIME,             FF_RESIZE,              FF_GET_PARAMETER_ELEMENT_NAME,
                              FF_GET_PARAMETER_ELEMENT_VALUE, FF_SET_PARAMETER_ELEMENT_VALUE, FF_SET_BEATINFO,
                              FF_SET_HOSTINFO,         FF_GET_RANGE,           FF_GET_THUMBNAIL,
                              FF_GET_FILE_PARAMETER_EXTENSION, FF_GET_PARAMETER_EVENTS, FF_GET_SEPARATOR_ELEMENT_INDEX,
                              FF_GET_PARAM_GROUP,      FF_GET_PARAM_DISPLAY_NAME};
    // Each pointer-taking code gets a null input twice: once with the fixture's instance and once
    // with none.
    for (FFUInt32 code : codes) {
        EXPECT_TRUE(failed(code, call(code, pointer(nullptr)))) << "code " << code << " with an instance";
        EXPECT_TRUE(failed(code, call(code, pointer(nullptr), false))) << "code " << code << " without an instance";
    }
    // Setting parameter 0 afterwards shows the null calls left the instance usable.
    EXPECT_TRUE(instance_.setParameter(0, 0.5f)) << "the instance still works";
}

TEST_P(HostileHost, ParameterIndexOutOfRangeFailsForEveryParameterCode) {
    const FFUInt32 count = static_cast<FFUInt32>(loaded_->info.parameters.size());
    // These are the first index past the end, the one after it, and the largest 32-bit value. With
    // 5 parameters they are 5, 6 and 4294967295.
    for (FFUInt32 index : {count, count + 1, 0xFFFFFFFFu}) {
        SCOPED_TRACE("index " + std::to_string(index));
        for (FFUInt32 code : {FF_GET_PARAMETER_NAME, FF_GET_PARAMETER_DEFAULT, FF_GET_PARAMETER_DISPLAY, FF_GET_PARAMETER,
                              FF_GET_PARAMETER_TYPE, FF_GET_NUM_PARAMETER_ELEMENTS, FF_GET_PARAMETER_USAGE,
                              FF_GET_PARAMETER_VISIBILITY})
            EXPECT_TRUE(failed(code, call(code, value(index)))) << "code " << code;
        // Counts of things the parameter would have: none, whether or not the code says FF_FAIL.
        for (FFUInt32 code : {FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, FF_GET_NUM_ELEMENT_SEPARATORS}) {
            // Either a zero count or FF_FAIL is accepted, so a module may answer these codes
            // either way for a missing parameter.
            const FFUInt32 count = call(code, value(index)).UIntValue;
            EXPECT_TRUE(count == 0 || count == FF_FAIL) << "code " << code << " answers " << count;
        }

        SetParameterStruct set{};
        set.ParameterNumber = index;
        // The new value travels as the bit pattern of 0.5f in the integer field, not as a
        // converted number.
        set.NewParameterValue = value(floatBits(0.5f));
        EXPECT_TRUE(failed(FF_SET_PARAMETER, call(FF_SET_PARAMETER, pointer(&set))));
        // Element 0 is paired with the bad parameter index, so any failure here comes from the
        // parameter index alone.
        GetParameterElementNameStruct element{index, 0};
        EXPECT_TRUE(failed(FF_GET_PARAMETER_ELEMENT_NAME, call(FF_GET_PARAMETER_ELEMENT_NAME, pointer(&element))));
        EXPECT_TRUE(failed(FF_GET_PARAMETER_ELEMENT_VALUE, call(FF_GET_PARAMETER_ELEMENT_VALUE, pointer(&element))));
        SetParameterElementValueStruct setElement{index, 0, value(0)};
        EXPECT_TRUE(failed(FF_SET_PARAMETER_ELEMENT_VALUE, call(FF_SET_PARAMETER_ELEMENT_VALUE, pointer(&setElement))));
        GetRangeStruct range{index, {0, 1}};
        EXPECT_TRUE(failed(FF_GET_RANGE, call(FF_GET_RANGE, pointer(&range))));
        GetFileParameterExtensionStruct extension{index, 0};
        EXPECT_TRUE(failed(FF_GET_FILE_PARAMETER_EXTENSION, call(FF_GET_FILE_PARAMETER_EXTENSION, pointer(&extension))));
        GetSeparatorElementIndexStruct separator{index, 0};
        EXPECT_TRUE(failed(FF_GET_SEPARATOR_ELEMENT_INDEX, call(FF_GET_SEPARATOR_ELEMENT_INDEX, pointer(&separator))));
        // The size given is one less than the buffer, leaving a byte for a terminator. One record
        // is reused for both the group and the display-name request.
        char buffer[64] = {};
        GetStringStruct text{index, {buffer, sizeof buffer - 1}};
        EXPECT_TRUE(failed(FF_GET_PARAM_GROUP, call(FF_GET_PARAM_GROUP, pointer(&text))));
        EXPECT_TRUE(failed(FF_GET_PARAM_DISPLAY_NAME, call(FF_GET_PARAM_DISPLAY_NAME, pointer(&text))));
    }
    // An option element past the end fails as well.
    for (const host::ParameterInfo& option : loaded_->info.parameters) {
        if (!option.isOption()) continue;
        // The element index equals the label count. An option with 3 labels is asked for element
        // 3, one past its last.
        GetParameterElementNameStruct pastEnd{option.index, static_cast<FFUInt32>(option.optionLabels.size())};
        EXPECT_TRUE(failed(FF_GET_PARAMETER_ELEMENT_NAME, call(FF_GET_PARAMETER_ELEMENT_NAME, pointer(&pastEnd))));
        EXPECT_TRUE(failed(FF_GET_PARAMETER_ELEMENT_VALUE, call(FF_GET_PARAMETER_ELEMENT_VALUE, pointer(&pastEnd))));
    }
}

TEST_P(HostileHost, BrokenFrameRecordsFailAndLeaveTheHostFramebufferAlone) {
    const host::Image picture = test::performerImage(64, 36);
    host::InputTexture input;
    ASSERT_TRUE(input.create(picture));
    host::HostFramebuffer output;
    ASSERT_TRUE(output.create(64, 36));
    FFGLTextureStruct texture = input.record();
    FFGLTextureStruct* textures[1] = {&texture};
    FFGLTextureStruct* nullTexture[1] = {nullptr};
    // Both are copies of the good record with one dimension zeroed, so each case has exactly one
    // fault.
    FFGLTextureStruct noWidth = input.record(), noHeight = input.record();
    noWidth.Width = 0;
    noHeight.Height = 0;
    FFGLTextureStruct* noWidthTexture[1] = {&noWidth};
    FFGLTextureStruct* noHeightTexture[1] = {&noHeight};

    struct Case {
        const char* what;
        ProcessOpenGLStruct frame;
    };
    // Each case breaks a single field of an otherwise valid frame, all aimed at the host's own
    // framebuffer.
    const Case cases[] = {
        {"zero input textures", {0, textures, output.framebuffer()}},
        {"a null texture list", {1, nullptr, output.framebuffer()}},
        {"a null texture", {1, nullTexture, output.framebuffer()}},
        {"a picture of zero width", {1, noWidthTexture, output.framebuffer()}},
        {"a picture of zero height", {1, noHeightTexture, output.framebuffer()}},
    };
    for (const Case& c : cases) {
        // The clear colour reads back as bytes 64, 128, 191 and 255: 0.25, 0.5 and 0.75 of 255,
        // rounded. The loop below counts every pixel that differs in any of the four.
        output.clear(0.25f, 0.5f, 0.75f, 1.0f);  // a colour the plugin never draws as a whole frame
        EXPECT_EQ(instance_.process(c.frame), FF_FAIL) << c.what;
        const host::Image after = output.read();
        int changed = 0;
        for (size_t i = 0; i < after.rgba.size(); i += 4)
            changed += after.rgba[i] != 64 || after.rgba[i + 1] != 128 || after.rgba[i + 2] != 191 ||
                       after.rgba[i + 3] != 255;
        EXPECT_EQ(changed, 0) << c.what << ": the host framebuffer was drawn into";
    }
    // After all five refusals, a proper frame still renders with the same instance and
    // framebuffer.
    EXPECT_EQ(instance_.processFrame(input, output), FF_SUCCESS) << "a good frame still renders";
}

TEST_P(HostileHost, BadViewportsAndStaleHandlesFail) {
    // Both viewports go through the module-level path with no instance. The first is all zero; the
    // second has width 64 but zero height.
    FFGLViewportStruct empty{0, 0, 0, 0};
    EXPECT_TRUE(failed(FF_INSTANTIATE_GL, call(FF_INSTANTIATE_GL, pointer(&empty), false)));
    FFGLViewportStruct flat{0, 0, 64, 0};
    EXPECT_TRUE(failed(FF_INSTANTIATE_GL, call(FF_INSTANTIATE_GL, pointer(&flat), false)));

    host::PluginInstance gone;
    ASSERT_TRUE(gone.instantiate(loaded_->host, 32, 32));
    // The handle is kept past deinstantiation, so the calls below use an ID the module has already
    // released.
    const FFInstanceID stale = gone.handle();
    ASSERT_TRUE(gone.deinstantiate());
    EXPECT_EQ(loaded_->host.callValue(FF_DEINSTANTIATE_GL, 0, stale), FF_FAIL);
    EXPECT_EQ(loaded_->host.callValue(FF_GET_PARAMETER, 0, stale), FF_FAIL);
    // The address of a local int is an ID the module never issued.
    int foreign = 0;
    EXPECT_EQ(loaded_->host.callValue(FF_GET_PARAMETER, 0, &foreign), FF_FAIL);
}

TEST_P(HostileHost, NonFiniteParameterValuesStillGiveValidPremultipliedFrames) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float hostile[] = {nan, inf, -inf, nan, inf, -inf};
    size_t k = 0;
    // Every parameter gets one of the three non-finite values, cycling through them. Parameter 7,
    // for example, gets hostile[7 % 6] = infinity. Return values are ignored, because a refusal is
    // an allowed answer.
    for (const host::ParameterInfo& p : loaded_->info.parameters) instance_.setParameter(p.index, hostile[k++ % 6]);

    const host::Image picture = test::performerImage(64, 36);
    host::InputTexture input;
    ASSERT_TRUE(input.create(picture));
    host::HostFramebuffer output;
    ASSERT_TRUE(output.create(64, 36));
    for (int i = 0; i < 3; ++i) {
        instance_.setTime(i / 30.0);
        // The framebuffer is cleared to transparent black, so a refused frame leaves zeros that
        // still pass the check below.
        output.clear(0, 0, 0, 0);
        instance_.processFrame(input, output);  // may refuse; must not crash
        const host::Image frame = output.read();
        int invalid = 0;
        // A premultiplied pixel is valid only when no colour byte exceeds its alpha byte. Each
        // pixel breaking that rule in any channel counts once.
        for (size_t j = 0; j < frame.rgba.size(); j += 4)
            invalid += frame.rgba[j] > frame.rgba[j + 3] || frame.rgba[j + 1] > frame.rgba[j + 3] ||
                       frame.rgba[j + 2] > frame.rgba[j + 3];
        EXPECT_EQ(invalid, 0) << "frame " << i << ": pixels with colour above alpha";
    }
    // The GL error queue is emptied here but not asserted, since these frames may have been
    // refused.
    test::drainGLErrors();
}

// The fixture runs once for each entry of the module table, and each run is named by
// moduleCaseName.
INSTANTIATE_TEST_SUITE_P(Modules, HostileHost, ::testing::ValuesIn(test::moduleCases()),
                         [](const auto& info) { return test::moduleCaseName(info.param); });

}  // namespace
