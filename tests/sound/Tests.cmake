# The sound: the reference compressor, the model texts and their measured goals.
set(vellumor_sound_tests
    ${CMAKE_CURRENT_LIST_DIR}/ReferenceCompressorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelGoalsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessorGoalsTest.cpp)

# The sound tool's library, and whole processors for the processor's goals.
vellumor_add_test_program(VellumorSoundTests sound SOURCES ${vellumor_sound_tests} LAYERS VellumorSound VellumorShell)

# The tests read the texts that the plug-in embeds, from the source tree.
set_source_files_properties(${vellumor_sound_tests} PROPERTIES
    COMPILE_DEFINITIONS "VELLUMOR_MODEL_TEXT_DIR=\"${PROJECT_SOURCE_DIR}/resources/models\"")
