// Base of the tests that account for GL objects: a real context with the plugin's entry points
// loaded, the ledger installed over them, and the state to come back to (live objects, program
// cache entries, shared-target records).
#pragma once

#include "ffgl/gl_loader.h"
#include "gl/program_cache.h"
#include "gl/shared_target_pool.h"
#include "support/gl_object_ledger.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvo::test {

class GLHygieneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ensureGLContext());
        // The plugin loads GLEW's entry points once; the ledger goes in over them afterwards.
        ASSERT_TRUE(ensureGLEntryPoints());
        ledger_ = std::make_unique<GLObjectLedger>();
        baseline_ = takeGLObjectCensus();
        cacheEntries_ = ProgramCache::instance().entryCount();
        poolRecords_ = sharedTargetPoolSize();
    }
    void TearDown() override { ledger_.reset(); }

    // No double delete, nobody else's object deleted, no GL error.
    void expectCleanDeletes(const std::string& when) {
        EXPECT_TRUE(ledger_->doubleDeletes().empty()) << when << ": deleted twice, first "
                                                      << ledger_->doubleDeletes().front();
        EXPECT_TRUE(ledger_->foreignDeletes().empty())
            << when << ": deleted an object it did not create, first " << ledger_->foreignDeletes().front();
        EXPECT_EQ(drainGLErrors(), "") << when;
    }
    // Back where the test started, and every deletion clean.
    void expectNothingLeft(const std::string& when) {
        EXPECT_EQ(takeGLObjectCensus().differenceFrom(baseline_), "") << when;
        EXPECT_EQ(ProgramCache::instance().entryCount(), cacheEntries_) << when;
        EXPECT_EQ(sharedTargetPoolSize(), poolRecords_) << when;
        expectCleanDeletes(when);
    }

    std::unique_ptr<GLObjectLedger> ledger_;
    GLObjectCensus baseline_;
    size_t cacheEntries_ = 0;
    size_t poolRecords_ = 0;
};

}  // namespace orvo::test
