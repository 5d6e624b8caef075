# The sound: the reference compressor, the model texts and their measured goals.
set(vellumor_sound_tests
    ${CMAKE_CURRENT_LIST_DIR}/ReferenceCompressorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelGoalsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessorGoalsTest.cpp)

# The tools' shared sources are compiled into the tests directly.
include_directories("${PROJECT_SOURCE_DIR}/tools")
set(vellumor_sound_tool_dir "${PROJECT_SOURCE_DIR}/tools/sound")
vellumor_add_test_program(VellumorSoundTests sound SOURCES
    ${vellumor_sound_tests}
    ${vellumor_sound_tool_dir}/ReferenceCompressor.cpp
    ${vellumor_sound_tool_dir}/Measurements.cpp
    ${vellumor_sound_tool_dir}/CompressorNetwork.cpp
    ${vellumor_sound_tool_dir}/ModelText.cpp
    ${vellumor_sound_tool_dir}/ModelCalibration.cpp
    ${vellumor_sound_tool_dir}/Evaluation.cpp)

# The tests read the texts that the plug-in embeds, from the source tree.
set_source_files_properties(${vellumor_sound_tests} PROPERTIES
    COMPILE_DEFINITIONS "VELLUMOR_MODEL_TEXT_DIR=\"${PROJECT_SOURCE_DIR}/resources/models\"")
