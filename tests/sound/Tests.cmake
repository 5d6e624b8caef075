# The sound: the reference compressor, the model texts and their measured goals.
set(vellumor_sound_tests
    ${CMAKE_CURRENT_LIST_DIR}/ReferenceCompressorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelGoalsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessorGoalsTest.cpp)

list(APPEND vellumor_test_sources ${vellumor_sound_tests})
# The sound tool's library, and whole processors for the processor's goals.
list(APPEND vellumor_test_layers VellumorSound VellumorShell)

# The tests read the texts that the plug-in embeds, from the source tree.
set_source_files_properties(${vellumor_sound_tests} PROPERTIES
    COMPILE_DEFINITIONS "VELLUMOR_MODEL_TEXT_DIR=\"${PROJECT_SOURCE_DIR}/resources/models\"")
