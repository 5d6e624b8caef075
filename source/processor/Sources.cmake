list(APPEND vellumor_sources
    ${CMAKE_CURRENT_LIST_DIR}/Parameters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GuipluginAudioProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelBanks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StateStreamCheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessingChain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelSwitching.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Voicing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OnePoleFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GeometricGain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RmsWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlockRmsMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AutoGainEstimator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GainReductionCurve.cpp)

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
target_link_libraries(Vellumor PRIVATE VellumorModelTexts)
