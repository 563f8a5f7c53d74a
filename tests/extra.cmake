# The soak: ten thousand frames of one instance, its own executable so it gets its own time limit
# and a label (ctest -L soak runs it alone, -LE soak leaves it out).
add_executable(soak_tests soak/soak_test.cpp)
target_link_libraries(soak_tests PRIVATE orvo_test_support GTest::gtest_main)
add_test(NAME Soak COMMAND soak_tests)
# About 4 minutes of one core on llvmpipe; the limit leaves room for a busy machine.
set_tests_properties(Soak PROPERTIES TIMEOUT 900 LABELS soak ENVIRONMENT "${ORVO_GL_TEST_ENV}")
