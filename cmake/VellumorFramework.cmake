# The framework's modules, each compiled once into a program. The framework's
# own module targets add a module's sources to every target that links them,
# so two of our libraries linking them would put the framework into one
# program twice. Here each module is compiled into one of two static
# libraries, which pass its headers, definitions and system libraries on to
# whatever links them:
#   VellumorFrameworkCore  juce_core, with no GUI: the model layer and the
#                          offline sound tools need no more
#   VellumorFramework      the audio, DSP and GUI modules the plug-in uses,
#                          built with the plug-in's own configuration
# Included after the plug-in target is made, whose configuration it copies.

# Settings every file that includes the framework must agree on.
set(vellumor_framework_settings
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0)

# vellumor_add_framework(TARGET MODULES module... [ABOVE library])
# Compiles the modules into TARGET. The modules they need are among them or
# already held by the framework library ABOVE which TARGET sits.
function(vellumor_add_framework target)
    cmake_parse_arguments(arg "" "ABOVE" "MODULES" ${ARGN})
    add_library(${target} STATIC)
    set(held ${arg_MODULES})
    if(arg_ABOVE)
        target_link_libraries(${target} PUBLIC ${arg_ABOVE})
        get_target_property(held_below ${arg_ABOVE} VELLUMOR_FRAMEWORK_MODULES)
        list(APPEND held ${held_below})
    endif()
    set_target_properties(${target} PROPERTIES VELLUMOR_FRAMEWORK_MODULES "${held}")

    foreach(module IN LISTS arg_MODULES)
        get_target_property(sources ${module} INTERFACE_SOURCES)
        target_sources(${target} PRIVATE ${sources})
        # As system headers: only our own code is held to our warnings.
        get_target_property(include_directories ${module} INTERFACE_INCLUDE_DIRECTORIES)
        target_include_directories(${target} SYSTEM PUBLIC ${include_directories})
        foreach(usage COMPILE_DEFINITIONS COMPILE_FEATURES COMPILE_OPTIONS LINK_DIRECTORIES LINK_OPTIONS)
            get_target_property(values ${module} INTERFACE_${usage})
            if(values)
                set_property(TARGET ${target} APPEND PROPERTY ${usage} ${values})
                set_property(TARGET ${target} APPEND PROPERTY INTERFACE_${usage} ${values})
            endif()
        endforeach()
        _vellumor_link_module_dependencies(${target} ${module} "${held}")
    endforeach()

    vellumor_hide_symbols(${target})
    vellumor_quiet_framework_warnings(${target})
endfunction()

# A module's system libraries and header-only helpers pass on; the modules it
# needs must be held, not compiled a second time.
function(_vellumor_link_module_dependencies target module held)
    get_target_property(dependencies ${module} INTERFACE_LINK_LIBRARIES)
    foreach(dependency IN LISTS dependencies)
        if(dependency IN_LIST held)
            continue()
        endif()
        if(TARGET ${dependency})
            get_target_property(module_path ${dependency} INTERFACE_JUCE_MODULE_PATH)
            if(module_path)
                message(FATAL_ERROR "${module} needs ${dependency}, which ${target} does not hold")
            endif()
        endif()
        target_link_libraries(${target} PUBLIC ${dependency})
    endforeach()
endfunction()

vellumor_add_framework(VellumorFrameworkCore MODULES juce_core)
target_compile_definitions(VellumorFrameworkCore PUBLIC ${vellumor_framework_settings})
target_link_libraries(VellumorFrameworkCore PUBLIC juce::juce_recommended_config_flags)

vellumor_add_framework(VellumorFramework ABOVE VellumorFrameworkCore MODULES
    juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_formats juce_audio_devices juce_audio_processors juce_audio_utils
    juce_dsp)
# As packaged here, the framework's graphics read images with the system's PNG
# and JPEG libraries, which the framework's plug-in and app targets link.
if((CMAKE_SYSTEM_NAME STREQUAL "Linux") OR (CMAKE_SYSTEM_NAME MATCHES ".*BSD"))
    target_link_libraries(VellumorFramework PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# The framework the plug-in's format wrappers are made for knows the plug-in:
# its name, codes and formats. The formats it is built for stay its own; its
# users see the rest, as the plug-in target's users do.
get_target_property(vellumor_plugin_definitions Vellumor COMPILE_DEFINITIONS)
set(vellumor_plugin_build_definitions ${vellumor_plugin_definitions})
list(FILTER vellumor_plugin_build_definitions INCLUDE REGEX "^(JucePlugin_Build_|JUCE_SHARED_CODE)")
list(FILTER vellumor_plugin_definitions EXCLUDE REGEX "^(JucePlugin_Build_|JUCE_SHARED_CODE)")
target_compile_definitions(VellumorFramework
    PRIVATE ${vellumor_plugin_build_definitions}
    PUBLIC ${vellumor_plugin_definitions})
