list(APPEND vellumor_test_sources
    ${CMAKE_CURRENT_LIST_DIR}/ProcessorPresetManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBoxTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetDialogLifetimeTest.cpp)
# The presets are tested on a whole processor.
list(APPEND vellumor_test_layers VellumorPresets VellumorShell)
