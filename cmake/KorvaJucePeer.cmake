# The JUCE-built VST3 peer of the VST3 host's tests and benchmark
# (Tests/Modules/JuceVST3Peer), built as a project of its own: with JUCE's
# own flags, without our warnings and without the sanitizers of the build
# that includes it (the peer is outside code; a sanitized host loads it like
# any plug-in). It is always compiled by g++ when there is one, so that the
# gcc and the clang builds of the tree compile the same thing and ccache
# serves the second from the first. Defines the target KorvaJuceVST3Peer and
# the bundle path KORVA_JUCE_VST3_PEER_BUNDLE.
set(KORVA_JUCE_PEER_BINARY_DIR "${CMAKE_BINARY_DIR}/JuceVST3Peer")
set(KORVA_JUCE_VST3_PEER_BUNDLE
  "${KORVA_JUCE_PEER_BINARY_DIR}/KorvaJucePeer_artefacts/Release/VST3/KorvaJucePeer.vst3")
# The paths above are set in every directory that includes this file; the
# project itself is added once.
include_guard(GLOBAL)
include(ExternalProject)

find_program(KORVA_JUCE_PEER_CXX NAMES g++)
find_program(KORVA_JUCE_PEER_CC NAMES gcc)
if(NOT KORVA_JUCE_PEER_CXX OR NOT KORVA_JUCE_PEER_CC)
  set(KORVA_JUCE_PEER_CXX "${CMAKE_CXX_COMPILER}")
  set(KORVA_JUCE_PEER_CC "${CMAKE_C_COMPILER}")
endif()
set(korva_juce_peer_launcher)
if(CCACHE_PROGRAM)
  set(korva_juce_peer_launcher
    "-DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM}" "-DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM}")
endif()
ExternalProject_Add(KorvaJuceVST3Peer
  SOURCE_DIR "${CMAKE_SOURCE_DIR}/Tests/Modules/JuceVST3Peer"
  BINARY_DIR "${KORVA_JUCE_PEER_BINARY_DIR}"
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_C_COMPILER=${KORVA_JUCE_PEER_CC}"
    "-DCMAKE_CXX_COMPILER=${KORVA_JUCE_PEER_CXX}"
    ${korva_juce_peer_launcher}
  BUILD_BYPRODUCTS "${KORVA_JUCE_VST3_PEER_BUNDLE}/Contents/x86_64-linux/KorvaJucePeer.so"
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD OFF
  LOG_CONFIGURE ON
  LOG_BUILD ON
  LOG_OUTPUT_ON_FAILURE ON)
