/*
 * Checks the process-wide program cache. Acquiring the same source texts on one context compiles
 * them once and returns the same program each time; each acquire adds a reference, and the last
 * release deletes the program. Another context gets its own compile. A failed compile returns 0
 * with a failure record, reaches the listener outside the cache's lock and stores nothing. Tests
 * compare counts with those taken at their own start, because the singleton lives across tests.
 */
#include "gl/program_cache.h"
#include "host/headless_context.h"
#include "gl/pass_program.h"
#include "support/gl_test_context.h"
#include "support/shader_failure_printing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace orvo;

namespace {
ProgramSources sources(const char* colour) {
    return {kPassVertexShader,
            std::string("#version 410 core\nin vec2 uv;\nout vec4 fragColor;\nvoid main() { fragColor = ") + colour +
                "; }\n",
            {},
            {}};
}
}  // namespace

TEST(ProgramCache, OneCompilePerContextAndTextsAndReferenceCounted) {
    ASSERT_TRUE(test::ensureGLContext());
    ProgramCache& cache = ProgramCache::instance();
    const size_t entries = cache.entryCount(), compiles = cache.compileCount();

    const GLuint first = cache.acquire(sources("vec4(0.1)"));
    const GLuint second = cache.acquire(sources("vec4(0.1)"));
    ASSERT_NE(first, 0u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(cache.compileCount(), compiles + 1);
    EXPECT_EQ(cache.entryCount(), entries + 1);

    // Acquiring the same texts after another context is created compiles again (compiles + 2), so
    // programs are shared per context as well as per text; releasing its only reference deletes
    // it.
    host::HeadlessContext other;
    ASSERT_TRUE(other.create());
    const GLuint onOther = cache.acquire(sources("vec4(0.1)"));
    ASSERT_NE(onOther, 0u);
    EXPECT_EQ(cache.compileCount(), compiles + 2);
    cache.release(onOther);
    EXPECT_FALSE(glIsProgram(onOther));
    other.destroy();

    // Switches back to the test's own context before releasing first and second, which were made
    // there; the program survives the first release and is deleted at the second.
    ASSERT_TRUE(test::ensureGLContext());
    cache.release(first);
    EXPECT_TRUE(glIsProgram(second));  // one reference left
    cache.release(second);
    EXPECT_FALSE(glIsProgram(first));
    EXPECT_EQ(cache.entryCount(), entries);
}

TEST(ProgramCache, KeySeparatesTheStages) {
    // Joined as plain text, these two would be identical, so the key must mark where one stage
    // ends; the exact key for one case is pinned below.
    ProgramSources a{"ab", "c", "", {}}, b{"a", "bc", "", {}};
    EXPECT_NE(programCacheKey(a), programCacheKey(b));
    ProgramSources withVarying{"a", "b", "", {"v"}};
    EXPECT_EQ(programCacheKey(withVarying), std::string("a\x01\x01" "b\x01v\x02"));
}

TEST(ProgramCache, FailuresComeBackAsRecordsAndCacheNothing) {
    ASSERT_TRUE(test::ensureGLContext());
    using diagnostics::FailedStage;
    using diagnostics::ShaderFailure;
    using diagnostics::SourcePlace;
    const std::string vertex = kPassVertexShader;
    const struct {
        const char* what;
        ProgramSources sources;
        FailedStage stage;
        int driverLine;  // of the first error; 0: the driver names none
        SourcePlace place;
        const char* named;  // in the first error's message
    } cases[] = {
        {"fragment", sources("vec4(undefinedThing)"), FailedStage::Fragment, 4, {"the test snippet", 2}, "undefinedThing"},
        {"vertex", {"#version 410 core\nvoid main() {\n  gl_Position = undeclaredCorner;\n}\n", sources("vec4(1.0)").fragment, {}, {}},
         FailedStage::Vertex, 3, {}, "undeclaredCorner"},
        {"link", {vertex, "#version 410 core\nout vec4 fragColor;\nvoid notMain() { fragColor = vec4(1.0); }\n", {}, {}},
         FailedStage::Link, 0, {}, "main"},
    };
    ProgramCache& cache = ProgramCache::instance();
    const size_t entries = cache.entryCount();
    std::vector<ShaderFailure> heard;
    // The listener asks the cache for its entries, which takes the cache's lock: it is called
    // outside it, or this would never return.
    size_t entriesWhenHeard = 0;
    cache.setFailureListener([&](const ShaderFailure& f) {
        heard.push_back(f);
        entriesWhenHeard = cache.entryCount();
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        ShaderFailure failure;
        ::testing::internal::CaptureStdout();
        const GLuint program =
            cache.acquire(c.sources, [](int line) { return SourcePlace{"the test snippet", line - 2}; }, &failure);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "the cache prints nothing";
        EXPECT_EQ(program, 0u);
        EXPECT_EQ(failure.stage, c.stage);
        ASSERT_FALSE(failure.errors.empty()) << failure.driverLog;
        EXPECT_EQ(failure.errors[0].driverLine, c.driverLine) << failure.driverLog;
        EXPECT_EQ(failure.errors[0].place, c.place) << "only fragment lines are placed";
        EXPECT_NE(failure.errors[0].message.find(c.named), std::string::npos) << failure.driverLog;
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].errors, failure.errors);
        // No entry had been added when the listener ran, and none is left afterwards.
        EXPECT_EQ(entriesWhenHeard, entries);
        EXPECT_EQ(cache.entryCount(), entries);
    }
    // Cleared so that nothing later calls a lambda that refers to this test's locals.
    cache.setFailureListener({});
}

TEST(ProgramCache, ConcurrentLookupsFromTwoThreadsAreSafe) {
    // Each thread has its own context; both ask for the same texts many times.
    ProgramCache& cache = ProgramCache::instance();
    std::atomic<int> failures{0};
    // Each worker makes its own context, so the two threads meet only in the cache; a context that
    // cannot be created counts as a failure.
    auto worker = [&] {
        host::HeadlessContext context;
        if (!context.create()) {
            ++failures;
            return;
        }
        for (int i = 0; i < 50; ++i) {
            GLuint p = cache.acquire(sources("vec4(0.7)"));
            GLuint q = cache.acquire(sources("vec4(0.7)"));
            if (!p || p != q) ++failures;
            cache.release(q);
            cache.release(p);
        }
        context.destroy();
    };
    const size_t entries = cache.entryCount();
    std::thread t1(worker), t2(worker);
    t1.join();
    t2.join();
    EXPECT_EQ(failures.load(), 0);
    // Once both threads have released every reference, none of their entries remain.
    EXPECT_EQ(cache.entryCount(), entries);
}
