list(APPEND vellumor_test_sources
    ${CMAKE_CURRENT_LIST_DIR}/ActivationsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LstmNetworkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LstmModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LstmModelLoaderTest.cpp)
# The wide paths are checked on every embedded model text, which the
# processor's banks hold.
list(APPEND vellumor_test_layers VellumorModel VellumorProcessor)
