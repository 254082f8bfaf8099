# Checks that CI once wrote in shell, as tests: included from tests/CMakeLists.txt.
