# Hardening of the built programs (QEBPL_HARDENING), included from the
# top-level CMakeLists.txt before any target is defined, so that every
# program and library of the build gets it:
#  - position-independent code, and executables linked as PIE, so that the
#    programs are loaded at a random address;
#  - -fstack-protector-strong: a canary in every function with a local array
#    or a local whose address is taken, checked on return;
#  - -D_FORTIFY_SOURCE=2 in the optimised configurations (Release,
#    RelWithDebInfo, MinSizeRel) only, and only where the flags or the
#    compiler do not define it already: the C library's checks of buffer
#    sizes need the optimiser's object sizes, and its headers warn without -O;
#  - -Wl,-z,relro,-z,now: every symbol is bound at start-up and the
#    relocated data is made read-only before main runs.
# A flag that the compiler or linker does not take is left out with a status
# line. With QEBPL_SANITIZE or QEBPL_FUZZ the stack protector and
# _FORTIFY_SOURCE are left out: AddressSanitizer guards the stack with red
# zones of its own, and it and libFuzzer watch the C library's calls through
# interceptors, which the checked variants that _FORTIFY_SOURCE substitutes
# would bypass. PIE and the RELRO flags stay. QEBPL_HARDENING=OFF adds none of these flags: the
# compiler's defaults and the packager's own flags hold.
#
# Sets QEBPL_HARDENING_APPLIED, what this build applies, for the test of the
# built programs (tests/hardening.cmake): a list of pie, relro, now,
# stack-protector and fortify, the last one a generator expression that is
# fortify in the optimised configurations and empty in the others.

option(QEBPL_HARDENING
       "Build position-independent executables with -fstack-protector-strong, -D_FORTIFY_SOURCE=2 (optimised builds) and -Wl,-z,relro,-z,now"
       ON)
set(QEBPL_HARDENING_APPLIED)
if(NOT QEBPL_HARDENING)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

# CMake compiles with -fPIE (executables) or -fPIC (libraries) and, once the
# linker is known to take it, links the executables with -pie.
check_pie_supported(OUTPUT_VARIABLE pieOutput LANGUAGES CXX)
unset(pieOutput)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  list(APPEND QEBPL_HARDENING_APPLIED pie)
else()
  message(STATUS "Hardening: the linker does not make position-independent executables")
endif()

# The linker's flags, each with the property of the programs it gives.
set(linkerFlags "LINKER:-z,relro" "LINKER:-z,now")
set(linkerChecks relro now)
foreach(flag check IN ZIP_LISTS linkerFlags linkerChecks)
  string(TOUPPER "QEBPL_LINKER_Z_${check}" result)
  check_linker_flag(CXX "${flag}" ${result})
  if(${result})
    add_link_options("${flag}")
    list(APPEND QEBPL_HARDENING_APPLIED ${check})
  else()
    message(STATUS "Hardening: the linker does not take ${flag}")
  endif()
endforeach()

if(QEBPL_SANITIZE OR QEBPL_FUZZ)
  message(STATUS "Hardening: no stack protector and no _FORTIFY_SOURCE with the sanitizers or libFuzzer")
  return()
endif()

check_cxx_compiler_flag(-fstack-protector-strong QEBPL_CXX_STACK_PROTECTOR_STRONG)
if(QEBPL_CXX_STACK_PROTECTOR_STRONG)
  add_compile_options(-fstack-protector-strong)
  list(APPEND QEBPL_HARDENING_APPLIED stack-protector)
else()
  message(STATUS "Hardening: the compiler does not take -fstack-protector-strong")
endif()

# _FORTIFY_SOURCE is added only where neither the flags of the build (a
# packager's CXXFLAGS, say) nor the compiler itself (some distributions' g++
# at -O) define it already: their level holds then, and it is not this
# build's to report.
include(CheckCXXSourceCompiles)
string(TOUPPER "${CMAKE_BUILD_TYPE}" buildType)
set(CMAKE_REQUIRED_FLAGS "-O2 ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${buildType}}")
check_cxx_source_compiles("#ifdef _FORTIFY_SOURCE\n#error defined\n#endif\nint main() {}"
                          QEBPL_FORTIFY_UNDEFINED)
unset(CMAKE_REQUIRED_FLAGS)
if(QEBPL_FORTIFY_UNDEFINED)
  set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  add_compile_options($<${optimised}:-D_FORTIFY_SOURCE=2>)
  list(APPEND QEBPL_HARDENING_APPLIED $<${optimised}:fortify>)
else()
  message(STATUS "Hardening: the flags or the compiler define _FORTIFY_SOURCE already")
endif()
