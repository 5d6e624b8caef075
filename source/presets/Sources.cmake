# The presets: the preset manager and its files, the dialogs and the preset
# box. They know the processor only as the framework's AudioProcessor.
vellumor_add_layer(VellumorPresets
    ${CMAKE_CURRENT_LIST_DIR}/PresetDialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessorPresetManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBox.cpp)
target_link_libraries(VellumorPresets PUBLIC VellumorFramework)
