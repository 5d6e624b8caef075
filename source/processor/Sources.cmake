list(APPEND vellumor_sources
    ${CMAKE_CURRENT_LIST_DIR}/Parameters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GuipluginAudioProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelTexts.cpp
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
if(vellumor_model_text_count EQUAL 36)
    vellumor_add_binary_data(VellumorModelTexts ModelTextData ${vellumor_model_texts})
    target_link_libraries(Vellumor PRIVATE VellumorModelTexts)
    target_compile_definitions(Vellumor PRIVATE VELLUMOR_HAS_MODEL_TEXTS=1)
elseif(vellumor_model_text_count EQUAL 0)
    message(WARNING "resources/models holds no model texts: every model passes its input through")
else()
    message(FATAL_ERROR "resources/models must hold 36 model texts, not ${vellumor_model_text_count}")
endif()
