list(APPEND vellumor_sources
    ${CMAKE_CURRENT_LIST_DIR}/Parameters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GuipluginAudioProcessor.cpp)
