# The model: the LSTM network, its loader and the model object. It needs the
# framework's core only, so the offline tools can build models without a GUI.
set(vellumor_model_sources
    ${CMAKE_CURRENT_LIST_DIR}/LstmNetwork.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LstmNetworkAvx.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LstmNetworkAvx512.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LstmModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LstmModelLoader.cpp)

# The network's arithmetic rounds every product before it is added: never let
# the compiler fuse them.
set_source_files_properties(${vellumor_model_sources} PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
# Only the wide steps' own files use the wider instructions; the CPU check
# decides at run time whether they run.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/LstmNetworkAvx.cpp PROPERTIES COMPILE_OPTIONS "-ffp-contract=off;-mavx")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/LstmNetworkAvx512.cpp PROPERTIES COMPILE_OPTIONS "-ffp-contract=off;-mavx512f")

vellumor_add_layer(VellumorModel ${vellumor_model_sources})
target_link_libraries(VellumorModel
    PUBLIC VellumorFrameworkCore
    PRIVATE nlohmann_json::nlohmann_json)
