#include "gl/program_cache.h"
#include "host/headless_context.h"
#include "gl/pass_program.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

    host::HeadlessContext other;
    ASSERT_TRUE(other.create());
    const GLuint onOther = cache.acquire(sources("vec4(0.1)"));
    ASSERT_NE(onOther, 0u);
    EXPECT_EQ(cache.compileCount(), compiles + 2);
    cache.release(onOther);
    EXPECT_FALSE(glIsProgram(onOther));
    other.destroy();

    ASSERT_TRUE(test::ensureGLContext());
    cache.release(first);
    EXPECT_TRUE(glIsProgram(second));  // one reference left
    cache.release(second);
    EXPECT_FALSE(glIsProgram(first));
    EXPECT_EQ(cache.entryCount(), entries);
}

TEST(ProgramCache, KeySeparatesTheStages) {
    ProgramSources a{"ab", "c", "", {}}, b{"a", "bc", "", {}};
    EXPECT_NE(programCacheKey(a), programCacheKey(b));
    ProgramSources withVarying{"a", "b", "", {"v"}};
    EXPECT_EQ(programCacheKey(withVarying), std::string("a\x01\x01" "b\x01v\x02"));
}

TEST(ProgramCache, FailedCompileReportsAndCachesNothing) {
    ASSERT_TRUE(test::ensureGLContext());
    ProgramCache& cache = ProgramCache::instance();
    const size_t entries = cache.entryCount();
    ::testing::internal::CaptureStdout();
    const GLuint program = cache.acquire(sources("undefinedThing"), [](int line) { return "the test snippet"; });
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(program, 0u);
    EXPECT_NE(output.find("Fragment Shader error: "), std::string::npos) << output;
    EXPECT_NE(output.find("the test snippet"), std::string::npos) << output;
    EXPECT_EQ(cache.entryCount(), entries);
}

TEST(ProgramCache, ConcurrentLookupsFromTwoThreadsAreSafe) {
    // Each thread has its own context; both ask for the same texts many times.
    ProgramCache& cache = ProgramCache::instance();
    std::atomic<int> failures{0};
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
    EXPECT_EQ(cache.entryCount(), entries);
}
