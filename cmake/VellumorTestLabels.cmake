# Every test carries the label of its kind:
#   unit   the fast GoogleTest suites (and the artwork check)
#   sound  the sound tests: the reference compressor, the model texts and their measured goals
#   soak   the ten-minute soaks
#   host   the built plug-ins in hosts: the framework's hosting classes, the Standalone app, jalv
# and, in an instrumented tree, what runs there carries `sanitizer` as well.
# Under AddressSanitizer that is every kind but the soaks, about ten times
# slower when instrumented (they stay with the plain build); the jalv runs
# stay out as well (see tests/host). Under ThreadSanitizer it is the tests
# where threads meet (see tests/CMakeLists.txt).
include_guard(GLOBAL)

# vellumor_test_labels(OUTPUT KIND): the labels of a test of that kind.
function(vellumor_test_labels output kind)
    set(labels ${kind})
    if(VELLUMOR_SANITIZERS MATCHES "address" AND NOT kind STREQUAL "soak")
        list(APPEND labels sanitizer)
    endif()
    set(${output} "${labels}" PARENT_SCOPE)
endfunction()
