# The plug-in's own code goes into layered static libraries, one per job,
# each listed in its folder's Sources.cmake and linking only the layers below
# it (see the top-level CMakeLists.txt).

# For libraries whose code ends up inside the plug-in modules: like the
# framework's wrappers, that code exports nothing from them.
function(vellumor_hide_symbols target)
    set_target_properties(${target} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
endfunction()

# vellumor_add_layer(TARGET SOURCES...)
# Includes name files from source/ ("model/LstmModel.h").
function(vellumor_add_layer target)
    add_library(${target} STATIC ${ARGN})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/source")
    target_compile_options(${target} PRIVATE ${VELLUMOR_WARNING_FLAGS})
    vellumor_hide_symbols(${target})
endfunction()
