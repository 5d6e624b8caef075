# Instrumented builds. Included before any target is made, so the options
# reach everything built here: our sources, the framework's sources that are
# compiled into our targets, the tests and the fuzz targets.
#
#   -DVELLUMOR_SANITIZERS=address,undefined   AddressSanitizer + UndefinedBehaviorSanitizer
#   -DVELLUMOR_SANITIZERS=thread              ThreadSanitizer
#   -DVELLUMOR_BUILD_FUZZERS=ON               libFuzzer targets in fuzz/ (clang only)
#
# Any sanitizer report ends the program with an error, so a test or a fuzz run
# that triggers one fails.

set(VELLUMOR_SANITIZERS "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread; empty for none")
option(VELLUMOR_BUILD_FUZZERS "Build the libFuzzer targets (needs clang)" OFF)

# Every static library of ours (the embedded model texts too) ends up inside
# the plug-in modules, so all code is position-independent, whichever
# compiler's default applies.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(VELLUMOR_SANITIZERS)
    if(VELLUMOR_SANITIZERS MATCHES "thread" AND VELLUMOR_SANITIZERS MATCHES "address")
        message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer cannot be combined")
    endif()
    add_compile_options(-fsanitize=${VELLUMOR_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VELLUMOR_SANITIZERS})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # The framework's bundled LV2 host libraries (serd, sord, lilv; C
        # compiled as C++, used by the host tests) call their callbacks
        # through pointers of a generic type, which clang's function check
        # reports on every plug-in scan.
        add_compile_options(-fno-sanitize=function)
        # The plug-in modules are linked with --no-undefined and clang gives a
        # shared library no sanitizer runtime of its own, so they take the
        # shared runtime (gcc does so by default). With AddressSanitizer the
        # programs take it too, as the host tests load the modules; the
        # shared ThreadSanitizer runtime cannot start after the C++ library,
        # so under ThreadSanitizer the programs keep the static one.
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                        OUTPUT_VARIABLE clang_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(clang_runtime_dir "${clang_runtime}" DIRECTORY)
        if(VELLUMOR_SANITIZERS MATCHES "thread")
            set(shared_runtime_targets $<STREQUAL:$<TARGET_PROPERTY:TYPE>,MODULE_LIBRARY>)
        else()
            set(shared_runtime_targets 1)
        endif()
        add_link_options("$<${shared_runtime_targets}:-shared-libsan;-Wl,-rpath,${clang_runtime_dir}>")
    endif()
endif()

if(VELLUMOR_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz targets need clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    # Coverage feedback for the fuzzer from every library it reaches; the
    # fuzz targets themselves add the libFuzzer runtime.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
