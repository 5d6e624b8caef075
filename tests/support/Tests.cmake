list(APPEND vellumor_test_sources
    ${CMAKE_CURRENT_LIST_DIR}/AllocationCounterTest.cpp)
