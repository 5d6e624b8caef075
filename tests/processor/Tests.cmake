list(APPEND vellumor_test_sources
    ${CMAKE_CURRENT_LIST_DIR}/ProcessorShellTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MeteringTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreparationTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelSwitchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VoicingTest.cpp)
list(APPEND vellumor_test_sources
    ${CMAKE_CURRENT_LIST_DIR}/ProcessingFaultsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RealTimeSafetyTest.cpp)
list(APPEND vellumor_test_sources
    ${CMAKE_CURRENT_LIST_DIR}/HostConditionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GeometricGainTest.cpp)
# The processor tests make whole processors: the shell makes them.
list(APPEND vellumor_test_layers VellumorProcessor VellumorShell)
