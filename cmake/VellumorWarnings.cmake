# Our own sources build with strict warnings; the framework's sources compiled
# into the same targets keep their own settings.
set(VELLUMOR_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Re-enabled for our sources only; see vellumor_quiet_framework_warnings.
    list(APPEND VELLUMOR_WARNING_FLAGS -Wdangling-pointer)
endif()
if(VELLUMOR_WARNINGS_AS_ERRORS)
    list(APPEND VELLUMOR_WARNING_FLAGS -Werror)
endif()

function(vellumor_set_own_warnings)
    foreach(source IN LISTS ARGN)
        get_source_file_property(options "${source}" COMPILE_OPTIONS)
        if(NOT options)
            set(options "")
        endif()
        list(APPEND options ${VELLUMOR_WARNING_FLAGS})
        set_source_files_properties("${source}" PROPERTIES COMPILE_OPTIONS "${options}")
    endforeach()
endfunction()

# GCC 12 reports false dangling-pointer warnings inside JUCE's ListenerList.
function(vellumor_quiet_framework_warnings target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-dangling-pointer)
    endif()
endfunction()
