# Embeds files into a static library that the plug-in links.
#   vellumor_add_binary_data(TARGET NAMESPACE FILES...)
# The header is <NAMESPACE>.h.
function(vellumor_add_binary_data target namespace)
    juce_add_binary_data(${target}
        HEADER_NAME ${namespace}.h
        NAMESPACE ${namespace}
        SOURCES ${ARGN})

    # The framework's rule reruns only when the list of files changes; make it
    # follow the files' contents as well.
    add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp"
        APPEND DEPENDS ${ARGN})

    # The plug-in is a shared module, so its embedded data must be position independent.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
endfunction()
