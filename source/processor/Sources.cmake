# The processor's work: its parameters and their state, the model banks and
# the texts they load, the processing chain, the model switch and the meters.
vellumor_add_layer(VellumorProcessor
    ${CMAKE_CURRENT_LIST_DIR}/Parameters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelBanks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StateStreamCheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LatencyReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessingChain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelSwitching.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Voicing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OnePoleFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GeometricGain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RmsWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlockRmsMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AutoGainEstimator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GainReductionCurve.cpp)
# The processor owns its preset manager.
target_link_libraries(VellumorProcessor PUBLIC VellumorModel VellumorPresets VellumorFramework)

# The 36 model texts, embedded in name order (model-01-... to model-36-...).
file(GLOB vellumor_model_texts CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/models/model-*.json")
list(SORT vellumor_model_texts)
list(LENGTH vellumor_model_texts vellumor_model_text_count)
if(NOT vellumor_model_text_count EQUAL 36)
    message(FATAL_ERROR "resources/models holds ${vellumor_model_text_count} model texts; the plug-in embeds all 36 "
                        "(model-01-... to model-36-...), without which it would not compress. They are part of the "
                        "repository: restore the folder from it.")
endif()
vellumor_add_binary_data(VellumorModelTexts ModelTextData ${vellumor_model_texts})
target_link_libraries(VellumorProcessor PRIVATE VellumorModelTexts)

# The shell: the processor's construction, its answers to the host and the
# editor it creates. The class is the processor's, but making one takes the
# editor, which shows the processor and so sits above it: the shell sits
# above both.
vellumor_add_layer(VellumorShell ${CMAKE_CURRENT_LIST_DIR}/GuipluginAudioProcessor.cpp)
target_link_libraries(VellumorShell
    PUBLIC VellumorProcessor
    PRIVATE VellumorEditor)
