# Included by the top-level build: when clang is installed, builds the fuzz
# targets of fuzz/ in their own clang build and runs each under CTest for a
# bounded time.
find_program(TREVOND_CLANGXX NAMES clang++ clang++-14)
if(NOT TREVOND_CLANGXX)
  message(STATUS "clang++ not found: fuzz targets not built")
  return()
endif()

include(ExternalProject)
set(TREVOND_FUZZ_BUILD ${CMAKE_BINARY_DIR}/fuzz)
ExternalProject_Add(trevond_fuzz
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
  BINARY_DIR ${TREVOND_FUZZ_BUILD}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${TREVOND_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
             -DCMAKE_PREFIX_PATH=${CMAKE_PREFIX_PATH}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

set(TREVOND_FUZZ_SECONDS 60 CACHE STRING "How long CTest runs each fuzz target")
foreach(corpus pcfile strdb)
  # The keys of the PC file help the fuzzer past the names it must match.
  set(dict "")
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${corpus}.dict)
    set(dict ${CMAKE_CURRENT_LIST_DIR}/${corpus}.dict)
  endif()
  add_test(NAME fuzz_${corpus}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-target.sh ${TREVOND_FUZZ_BUILD}/fuzz_${corpus}
            ${CMAKE_CURRENT_LIST_DIR}/corpus/${corpus} ${TREVOND_FUZZ_BUILD}/run/${corpus}
            ${TREVOND_FUZZ_SECONDS} ${dict})
  set_tests_properties(fuzz_${corpus} PROPERTIES
    TIMEOUT 240
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8")
endforeach()
