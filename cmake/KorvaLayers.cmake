# Helpers that turn the folder layout into one library target per layer.
# A layer globs the sources of its folders, so adding a file needs no edit here.
# The layers are declared here once: each declaration also enters its folders
# in the layer table that Tests/check_layer_includes.py reads.

set(KORVA_SOURCE_ROOT "${CMAKE_SOURCE_DIR}/Source")
set_property(GLOBAL PROPERTY KORVA_LAYER_TABLE "")

# The standard headers most of the layers' sources include, parsed once into
# a precompiled header of the lowest layer that every other layer reuses (the
# layers compile with the same flags). Parsing them was about half of the
# parsing time of a typical source.
set(KORVA_LAYER_PRECOMPILED_HEADERS
  <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <limits> <list> <map> <memory> <mutex> <string> <string_view> <thread>
  <type_traits> <unordered_map> <utility> <vector>)
set_property(GLOBAL PROPERTY KORVA_LAYER_PCH_TARGET "")

# korva_precompile_headers(<target> <headers>...): <target> gets a precompiled
# header of <headers> that other targets with the same flags can reuse.
# clang stamps the header with the times of the files it read, which a fresh
# clone changes; without the stamp ccache can serve it to another clone.
function(korva_precompile_headers target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# The layer's C++ sources use the precompiled standard headers of the first
# layer (a layer's C sources, which that header has no form for, mark
# themselves SKIP_PRECOMPILE_HEADERS).
# Every user compiles position-independent code as the layers do (the plug-in
# modules link them into shared objects), for a precompiled header serves
# only code compiled the same way.
function(korva_use_layer_precompiled_headers target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_compile_options(${target} PRIVATE -fPIC)
  else()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  get_property(owner GLOBAL PROPERTY KORVA_LAYER_PCH_TARGET)
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    korva_precompile_headers(${target} ${KORVA_LAYER_PRECOMPILED_HEADERS})
    set_property(GLOBAL PROPERTY KORVA_LAYER_PCH_TARGET ${target})
  endif()
endfunction()

# korva_declare_layer(FOLDERS <folders relative to Source>)
# The next rank of the layer table, lowest first. korva_add_layer calls it;
# called alone it ranks folders whose code has no target yet.
function(korva_declare_layer)
  cmake_parse_arguments(LAYER "" "" "FOLDERS" ${ARGN})
  list(JOIN LAYER_FOLDERS " " line)
  set_property(GLOBAL APPEND_STRING PROPERTY KORVA_LAYER_TABLE "${line}\n")
endfunction()

# korva_write_layer_table(<file>): the table, one layer a line.
function(korva_write_layer_table file)
  get_property(table GLOBAL PROPERTY KORVA_LAYER_TABLE)
  file(CONFIGURE OUTPUT "${file}" CONTENT
    "# Layers, lowest first; the folders of one line form one layer. Written by CMake.\n${table}" @ONLY)
endfunction()

# korva_add_layer(<target> FOLDERS <folders relative to Source> DEPENDS <targets>
#                  [EXCLUDE <sub-folders relative to Source that belong to higher layers>])
function(korva_add_layer target)
  cmake_parse_arguments(LAYER "" "" "FOLDERS;DEPENDS;SYSTEM_LIBS;EXCLUDE" ${ARGN})
  korva_declare_layer(FOLDERS ${LAYER_FOLDERS})
  set(sources)
  foreach(folder IN LISTS LAYER_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${KORVA_SOURCE_ROOT}/${folder}/*.cpp" "${KORVA_SOURCE_ROOT}/${folder}/*.c")
    list(APPEND sources ${found})
  endforeach()
  foreach(excluded IN LISTS LAYER_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${KORVA_SOURCE_ROOT}/${excluded}/")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    korva_use_layer_precompiled_headers(${target})
    target_include_directories(${target} PUBLIC "${KORVA_SOURCE_ROOT}/Common" "${KORVA_SOURCE_ROOT}")
    target_link_libraries(${target} PUBLIC ${LAYER_DEPENDS} ${LAYER_SYSTEM_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${KORVA_SOURCE_ROOT}/Common" "${KORVA_SOURCE_ROOT}")
    target_link_libraries(${target} INTERFACE ${LAYER_DEPENDS} ${LAYER_SYSTEM_LIBS})
  endif()
endfunction()

# korva_add_layer_tests(<target> FOLDERS <folders relative to Tests> DEPENDS <targets>
#                        [EXCLUDE <sub-folders relative to Tests>])
# One test program per layer; each GoogleTest case becomes its own CTest test.
function(korva_add_layer_tests target)
  cmake_parse_arguments(LAYER "" "" "FOLDERS;DEPENDS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(folder IN LISTS LAYER_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/Tests/${folder}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  foreach(excluded IN LISTS LAYER_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/Tests/${excluded}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  # A test program owns its process, as the standalone does; the core's
  # tests run below the layer that starts processes.
  if(NOT LAYER_DEPENDS STREQUAL "KorvaCore")
    list(APPEND sources "${CMAKE_SOURCE_DIR}/Tests/Support/TestProgramProcess.cpp")
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${LAYER_DEPENDS} KorvaTestSupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE KORVA_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/Tests")
  # The test support's precompiled GoogleTest and standard headers
  # (Tests/CMakeLists.txt).
  target_precompile_headers(${target} REUSE_FROM KorvaTestSupport)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT 300
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
endfunction()
