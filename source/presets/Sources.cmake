list(APPEND vellumor_sources
    ${CMAKE_CURRENT_LIST_DIR}/PresetDialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessorPresetManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBox.cpp)
