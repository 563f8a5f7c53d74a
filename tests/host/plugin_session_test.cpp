// The host session every tool and test meets a module through: which step failed and why, and
// initialising again while an instance runs.
#include "host/plugin_session.h"
#include "support/gl_test_context.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orvo;
using Step = host::PluginSession::Step;

// For each case, the session's open must fail and report the step, an error naming the cause and,
// past loading, the module's path. ORVO_PROBE_REFUSE is set only for the cases that need the probe
// to refuse.
TEST(PluginSession, NamesTheStepThatFailed) {
    const std::string probe = ORVO_EVENT_PROBE_MODULE;
    struct Case {
        const char* what;
        std::string path;
        const char* refuse;  // ORVO_PROBE_REFUSE
        Step step;
        const char* inError;
    } cases[] = {
        {"no file", probe + ".missing", nullptr, Step::Load, ".missing"},
        {"FF_INITIALISE_V2 refused", probe, "initialise", Step::Initialise, "refused to initialise"},
        {"no parameter count", probe, "info", Step::ReadInfo, "FF_GET_NUM_PARAMETERS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedEnv env;
        if (c.refuse) env.set("ORVO_PROBE_REFUSE", c.refuse);
        host::PluginSession session;
        EXPECT_FALSE(session.open(c.path));
        EXPECT_EQ(session.failedStep(), c.step);
        EXPECT_NE(session.error().find(c.inError), std::string::npos) << session.error();
        // A load failure is only required to name the missing file.
        if (c.step != Step::Load) {
            EXPECT_NE(session.error().find(probe), std::string::npos) << "names the module";
        }
        ASSERT_TRUE(test::ensureGLContext());
        host::PluginInstance instance;
        // Only the ReadInfo case got past initialise. For the other cases, instantiate must fail
        // and record Instantiate as the failed step.
        EXPECT_EQ(c.step == Step::ReadInfo, session.initialised()) << "initialised only past FF_INITIALISE_V2";
        if (!session.initialised()) {
            EXPECT_FALSE(session.instantiate(instance, 32, 18));
            EXPECT_EQ(session.failedStep(), Step::Instantiate);
        }
    }
}

// A second initialise while an instance is live must reread the same info. It must leave the
// earlier instance working and still allow new instances. After close, the session is neither
// initialised nor loaded.
TEST(PluginSession, InitialisingAgainReadsAnewWhileAnInstanceRuns) {
    ASSERT_TRUE(test::ensureGLContext());
    host::PluginSession session;
    ASSERT_TRUE(session.open(ORVO_EVENT_PROBE_MODULE)) << session.error();
    EXPECT_EQ(session.failedStep(), Step::None);
    ASSERT_EQ(session.info().parameters.size(), 1u);
    EXPECT_EQ(session.info().parameters[0].name, "Hit");
    EXPECT_EQ(session.info().name, "Event Probe");
    host::PluginInstance first;
    ASSERT_TRUE(session.instantiate(first, 32, 18)) << session.error();
    ASSERT_TRUE(session.initialise());
    EXPECT_EQ(session.info().parameters.size(), 1u);
    EXPECT_TRUE(first.setParameter(0, 1.0f)) << "the instance made before runs on";
    host::PluginInstance second;
    EXPECT_TRUE(session.instantiate(second, 32, 18));
    // Both instances are ended before close, the second one first.
    second.deinstantiate();
    first.deinstantiate();
    session.close();
    EXPECT_FALSE(session.initialised());
    EXPECT_FALSE(session.module().loaded());
}

}  // namespace
