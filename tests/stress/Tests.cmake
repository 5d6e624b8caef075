list(APPEND vellumor_test_sources
    ${CMAKE_CURRENT_LIST_DIR}/ThreadsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterStepTest.cpp)
list(APPEND vellumor_test_layers VellumorShell)

vellumor_add_test_program(VellumorSoakTests soak SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoakTest.cpp LAYERS VellumorShell)
