# The JUCE-built VST3 peer of the VST3 host's tests and benchmark
# (Tests/Modules/JuceVST3Peer), built once as a project of its own: with
# JUCE's own flags, without our warnings and without the sanitizers of the
# build that includes it (the peer is outside code; a sanitized host loads
# it like any plug-in). ccache serves it across builds. Defines the target
# KorvaJuceVST3Peer and the bundle path KORVA_JUCE_VST3_PEER_BUNDLE.
set(KORVA_JUCE_PEER_BINARY_DIR "${CMAKE_BINARY_DIR}/JuceVST3Peer")
set(KORVA_JUCE_VST3_PEER_BUNDLE
  "${KORVA_JUCE_PEER_BINARY_DIR}/KorvaJucePeer_artefacts/Release/VST3/KorvaJucePeer.vst3")
# The paths above are set in every directory that includes this file; the
# project itself is added once.
include_guard(GLOBAL)
include(ExternalProject)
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
    "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}"
    "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
    ${korva_juce_peer_launcher}
  BUILD_BYPRODUCTS "${KORVA_JUCE_VST3_PEER_BUNDLE}/Contents/x86_64-linux/KorvaJucePeer.so"
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD OFF
  LOG_CONFIGURE ON
  LOG_BUILD ON
  LOG_OUTPUT_ON_FAILURE ON)
