# The JUCE-built VST3 host of the VST3 plug-in's tests
# (Tests/Modules/JuceVST3Host), built like the JUCE peer (KorvaJucePeer.cmake):
# a project of its own with JUCE's flags, without sanitizers, compiled once
# into the folder the build folders of a clone share, keyed by the JUCE
# version, the compiler and the host's settings. Defines the target
# KorvaJuceVST3Host and the program path KORVA_JUCE_VST3_HOST.

include(KorvaJucePeer)
set(korva_juce_host_source "${CMAKE_SOURCE_DIR}/Tests/Modules/JuceVST3Host")
set(korva_juce_host_key "${korva_juce_host_source};${korva_juce_peer_args};${korva_juce_peer_cxx_version}")
if(KORVA_JUCE_STANDARD_HEADER)
  string(APPEND korva_juce_host_key ";${korva_juce_header_hash}")
endif()
string(SHA1 korva_juce_host_key "${korva_juce_host_key}")
string(SUBSTRING "${korva_juce_host_key}" 0 12 korva_juce_host_key)
set(KORVA_JUCE_HOST_BINARY_DIR "${KORVA_JUCE_PEER_SHARED_DIR}/JUCE-host-${korva_juce_version}-${korva_juce_host_key}")
set(KORVA_JUCE_VST3_HOST "${KORVA_JUCE_HOST_BINARY_DIR}/KorvaJuceHost_artefacts/Release/KorvaJuceHost")
include_guard(GLOBAL)
include(ExternalProject)

set(korva_juce_host_lock)
if(KORVA_FLOCK)
  set(korva_juce_host_lock "${KORVA_FLOCK}" "${KORVA_JUCE_HOST_BINARY_DIR}.lock")
endif()
ExternalProject_Add(KorvaJuceVST3Host
  SOURCE_DIR "${korva_juce_host_source}"
  BINARY_DIR "${KORVA_JUCE_HOST_BINARY_DIR}"
  CONFIGURE_COMMAND ${korva_juce_host_lock}
    "${CMAKE_COMMAND}" -G Ninja -S "${korva_juce_host_source}" -B "${KORVA_JUCE_HOST_BINARY_DIR}" ${korva_juce_peer_args}
  BUILD_COMMAND ${korva_juce_host_lock} "${CMAKE_COMMAND}" --build "${KORVA_JUCE_HOST_BINARY_DIR}"
  BUILD_BYPRODUCTS "${KORVA_JUCE_VST3_HOST}"
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD OFF
  LOG_CONFIGURE ON
  LOG_BUILD ON
  LOG_OUTPUT_ON_FAILURE ON)
