# The hardening of the built programs, included from tests/CMakeLists.txt.
