// The preview's plugin side as its worker drives it, frame by frame, with a module that reads its
// event parameter when the frame comes, as plugins built on the FFGL SDK read a trigger.
#include "preview_plugin.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orvo;

class PreviewPluginEvents : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::ensureGLContext());
        plugin_ = std::make_unique<preview::PreviewPlugin>(ORVO_EVENT_PROBE_MODULE, "", 32, 18,
                                                           std::vector<std::pair<std::string, std::string>>{});
        framesSeen_ = reinterpret_cast<const char* (*)()>(plugin_->session().module().symbol("eventProbeFrames"));
        ASSERT_NE(framesSeen_, nullptr);
        ASSERT_EQ(plugin_->info().parameters.size(), 1u);
        ASSERT_EQ(plugin_->info().parameters[0].type, ffgl::FF_TYPE_EVENT);
        seenBefore_ = std::string(framesSeen_()).size();
    }

    void frame() {
        plugin_->upload(picture_);
        EXPECT_EQ(plugin_->process(frames_++ / 30.0, 120.0f), ffgl::FF_SUCCESS);
    }

    // What the module saw at each frame drawn by this test: "1" for the event on.
    std::string seen() const { return std::string(framesSeen_()).substr(seenBefore_); }

    std::unique_ptr<preview::PreviewPlugin> plugin_;
    const char* (*framesSeen_)() = nullptr;
    size_t seenBefore_ = 0;
    host::Image picture_{32, 18};
    int frames_ = 0;
};

TEST_F(PreviewPluginEvents, APressIsOnForTheNextFrameOnly) {
    frame();
    plugin_->press(0);
    frame();
    frame();
    plugin_->press(0);
    plugin_->press(0);  // two clicks between two frames are one press
    frame();
    frame();
    EXPECT_EQ(seen(), "01010");
    EXPECT_EQ(plugin_->values()[0], 0.0f) << "an event rests off";
}

// The press as the controls once sent it, on and off before the frame: this module never sees it.
TEST_F(PreviewPluginEvents, OnAndOffBeforeOneFrameIsNoPress) {
    plugin_->setParameter(0, 1.0f);
    plugin_->setParameter(0, 0.0f);
    frame();
    EXPECT_EQ(seen(), "0");
}

}  // namespace
