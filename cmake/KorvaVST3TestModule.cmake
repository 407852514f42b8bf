# Our configurable VST3 test module (Tests/Modules/VST3TestPlugin), which the
# VST3 host's tests and its benchmark load, laid out as a bundle folder
# (NAME.vst3/Contents/<arch>-linux/NAME.so) as hosts find VST3 plug-ins. The
# benchmarks may be built without the tests, so either may add it. Defines
# the target KorvaVST3TestPlugin, the bundle path KORVA_VST3_TEST_BUNDLE and
# KORVA_VST3_TEST_CONTROL_DIR, the folder of the header through which a
# program steers the module.

set(KORVA_VST3_TEST_BUNDLE "${CMAKE_BINARY_DIR}/Modules/KorvaVST3TestPlugin.vst3")
set(KORVA_VST3_TEST_CONTROL_DIR "${CMAKE_SOURCE_DIR}/Tests/Modules/VST3TestPlugin")
# The paths above are set in every directory that includes this file; the
# target itself is added once.
include_guard(GLOBAL)

add_library(KorvaVST3TestPlugin MODULE
  "${KORVA_VST3_TEST_CONTROL_DIR}/VST3TestPlugin.cpp"
  $<TARGET_OBJECTS:KorvaVST3Interfaces>)
target_link_libraries(KorvaVST3TestPlugin PRIVATE KorvaVST3Interfaces)
set_target_properties(KorvaVST3TestPlugin PROPERTIES
  PREFIX "" OUTPUT_NAME "KorvaVST3TestPlugin"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY "${KORVA_VST3_TEST_BUNDLE}/Contents/${CMAKE_SYSTEM_PROCESSOR}-linux")
