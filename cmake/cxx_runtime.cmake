# The C++ runtime of mkworkfile (QEBPL_STATIC_CXX_RUNTIME), included from the
# top-level CMakeLists.txt after the target exists. Linked into mkworkfile
# (-static-libstdc++ -static-libgcc), the runtime costs no start-up: the
# loader maps the C library alone instead of libstdc++, libm, libgcc_s and
# the C library, relocates a tenth of the symbols, and libgcc_s does not ask
# the processor for its features. mkworkfile then starts in about half the
# time, which is most of the time of a check of one file (bench/README.md).
# The templates of the C++ library that mkworkfile uses are compiled into it
# either way; a packager who wants the distribution's shared runtime sets the
# option OFF. The sanitizers and libFuzzer bring runtimes of their own, so
# those builds keep the shared one. The lister needs no C++ runtime at all.
#
# Sets QEBPL_STATIC_CXX_RUNTIME_APPLIED when mkworkfile links it so, for the
# test of the libraries it needs (tests/c_library_alone.cmake).
option(QEBPL_STATIC_CXX_RUNTIME "Link the C++ runtime library into mkworkfile" ON)
set(QEBPL_STATIC_CXX_RUNTIME_APPLIED OFF)
if(NOT QEBPL_STATIC_CXX_RUNTIME OR QEBPL_SANITIZE OR QEBPL_FUZZ)
  return()
endif()

include(CheckLinkerFlag)
check_linker_flag(CXX "-static-libstdc++" QEBPL_LINKER_STATIC_LIBSTDCXX)
check_linker_flag(CXX "-static-libgcc" QEBPL_LINKER_STATIC_LIBGCC)
check_linker_flag(CXX "LINKER:--as-needed" QEBPL_LINKER_AS_NEEDED)
if(QEBPL_LINKER_STATIC_LIBSTDCXX AND QEBPL_LINKER_STATIC_LIBGCC)
  target_link_options(mkworkfile PRIVATE -static-libstdc++ -static-libgcc)
  # clang++ names libm for the runtime, which mkworkfile calls nothing of:
  # --as-needed leaves it unloaded.
  if(QEBPL_LINKER_AS_NEEDED)
    target_link_options(mkworkfile PRIVATE "LINKER:--as-needed")
  endif()
  set(QEBPL_STATIC_CXX_RUNTIME_APPLIED ON)
else()
  message(STATUS "mkworkfile links the shared C++ runtime: the compiler does not take -static-libstdc++ -static-libgcc")
endif()
