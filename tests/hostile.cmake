# Hostile workfiles and broken output, included from tests/CMakeLists.txt:
#  - the seed corpus (fuzz/) replayed through the fuzz target, which checks
#    that every file is listed or refused as its first two PRUs say;
#  - the tool's exit status and message when standard output cannot be
#    written: a full device, a pipe without a reader.

get_property(fuzzSeedDir GLOBAL PROPERTY QEBPL_FUZZ_SEED_DIR)
add_test(NAME fuzz_corpus_replay COMMAND fuzz_replay ${fuzzSeedDir})
set_tests_properties(fuzz_corpus_replay PROPERTIES LABELS fuzz TIMEOUT 120)

add_executable(write_error_tests write_error_test.cpp)
target_link_libraries(write_error_tests PRIVATE tool_process GTest::gtest_main)
gtest_discover_tests(write_error_tests PROPERTIES LABELS tool)
