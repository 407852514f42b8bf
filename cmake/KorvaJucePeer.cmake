# The JUCE-built VST3 peer of the VST3 host's tests and benchmark
# (Tests/Modules/JuceVST3Peer), built as a project of its own: with JUCE's
# own flags, without our warnings and without the sanitizers of the build
# that includes it (the peer is outside code; a sanitized host loads it like
# any plug-in). It is always compiled by g++ when there is one, so the gcc and
# the clang builds of the tree would compile the same thing; they therefore
# share one build of it, in a folder of the source tree keyed by the JUCE
# version, the compiler and the peer's settings, and only the first build
# folder of a clone compiles it. Defines the target KorvaJuceVST3Peer and the
# bundle path KORVA_JUCE_VST3_PEER_BUNDLE.

find_program(KORVA_JUCE_PEER_CXX NAMES g++)
find_program(KORVA_JUCE_PEER_CC NAMES gcc)
if(NOT KORVA_JUCE_PEER_CXX OR NOT KORVA_JUCE_PEER_CC)
  set(KORVA_JUCE_PEER_CXX "${CMAKE_CXX_COMPILER}")
  set(KORVA_JUCE_PEER_CC "${CMAKE_C_COMPILER}")
endif()
set(korva_juce_peer_args
  -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_COMPILER=${KORVA_JUCE_PEER_CC}"
  "-DCMAKE_CXX_COMPILER=${KORVA_JUCE_PEER_CXX}")
if(CCACHE_PROGRAM)
  list(APPEND korva_juce_peer_args
    "-DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM}" "-DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM}")
endif()

# The key of the shared build: what the peer's objects depend on beyond its
# own sources, which its own build tracks.
find_file(KORVA_JUCE_STANDARD_HEADER juce_StandardHeader.h
  PATHS /usr/share/juce/modules/juce_core/system NO_DEFAULT_PATH)
set(korva_juce_version "unknown")
set(korva_juce_peer_source "${CMAKE_SOURCE_DIR}/Tests/Modules/JuceVST3Peer")
set(korva_juce_peer_key "${korva_juce_peer_source};${korva_juce_peer_args}")
if(KORVA_JUCE_STANDARD_HEADER)
  file(STRINGS "${KORVA_JUCE_STANDARD_HEADER}" korva_juce_version_lines
    REGEX "^#define JUCE_(MAJOR_VERSION|MINOR_VERSION|BUILDNUMBER) +[0-9]+")
  string(REGEX REPLACE "[^;]*JUCE_[A-Z_]+ +([0-9]+)[^;]*" "\\1" korva_juce_version "${korva_juce_version_lines}")
  string(REPLACE ";" "." korva_juce_version "${korva_juce_version}")
  file(SHA1 "${KORVA_JUCE_STANDARD_HEADER}" korva_juce_header_hash)
  string(APPEND korva_juce_peer_key ";${korva_juce_header_hash}")
endif()
execute_process(COMMAND "${KORVA_JUCE_PEER_CXX}" -dumpfullversion
  OUTPUT_VARIABLE korva_juce_peer_cxx_version OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
string(APPEND korva_juce_peer_key ";${korva_juce_peer_cxx_version}")
string(SHA1 korva_juce_peer_key "${korva_juce_peer_key}")
string(SUBSTRING "${korva_juce_peer_key}" 0 12 korva_juce_peer_key)
set(KORVA_JUCE_PEER_SHARED_DIR "${CMAKE_SOURCE_DIR}/build-juce-peer" CACHE PATH
  "Where the build folders of this tree share their build of the JUCE VST3 peer")
set(KORVA_JUCE_PEER_BINARY_DIR "${KORVA_JUCE_PEER_SHARED_DIR}/JUCE-${korva_juce_version}-${korva_juce_peer_key}")
set(KORVA_JUCE_VST3_PEER_BUNDLE
  "${KORVA_JUCE_PEER_BINARY_DIR}/KorvaJucePeer_artefacts/Release/VST3/KorvaJucePeer.vst3")
# The paths above are set in every directory that includes this file; the
# project itself is added once.
include_guard(GLOBAL)
include(ExternalProject)

# Two build folders building at once take turns on the shared folder.
find_program(KORVA_FLOCK flock)
set(korva_juce_peer_lock)
if(KORVA_FLOCK)
  set(korva_juce_peer_lock "${KORVA_FLOCK}" "${KORVA_JUCE_PEER_BINARY_DIR}.lock")
endif()
ExternalProject_Add(KorvaJuceVST3Peer
  SOURCE_DIR "${korva_juce_peer_source}"
  BINARY_DIR "${KORVA_JUCE_PEER_BINARY_DIR}"
  CONFIGURE_COMMAND ${korva_juce_peer_lock}
    "${CMAKE_COMMAND}" -G Ninja -S "${korva_juce_peer_source}" -B "${KORVA_JUCE_PEER_BINARY_DIR}" ${korva_juce_peer_args}
  BUILD_COMMAND ${korva_juce_peer_lock} "${CMAKE_COMMAND}" --build "${KORVA_JUCE_PEER_BINARY_DIR}"
  BUILD_BYPRODUCTS "${KORVA_JUCE_VST3_PEER_BUNDLE}/Contents/x86_64-linux/KorvaJucePeer.so"
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD OFF
  LOG_CONFIGURE ON
  LOG_BUILD ON
  LOG_OUTPUT_ON_FAILURE ON)
