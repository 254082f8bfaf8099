# Hostile workfiles and broken output, included from tests/CMakeLists.txt:
#  - the seed corpus (fuzz/) replayed through the fuzz target, which checks
#    that every file is listed or refused as its first two PRUs say;
#  - the tool's exit status and message when standard output cannot be
#    written: a full device, a pipe without a reader.

get_property(fuzzSeedDir GLOBAL PROPERTY QEBPL_FUZZ_SEED_DIR)
add_test(NAME fuzz_corpus_replay COMMAND fuzz_replay ${fuzzSeedDir})
set_tests_properties(fuzz_corpus_replay PROPERTIES LABELS fuzz TIMEOUT 120)

add_executable(write_error_tests write_error_test.cpp tool_process.cpp)
target_link_libraries(write_error_tests PRIVATE qebpl_tool workfile_builder GTest::gtest_main)
target_compile_definitions(write_error_tests PRIVATE QEBPLLIST_PATH="$<TARGET_FILE:QEBPLList>")
add_dependencies(write_error_tests QEBPLList)
gtest_discover_tests(write_error_tests)
