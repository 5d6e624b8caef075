list(APPEND vellumor_test_sources
    ${CMAKE_CURRENT_LIST_DIR}/FilmStripKnobLookTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilmStripDisplayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmbeddedArtworkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageButtonsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FadeinPopupSliderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetLookAndFeelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TooltipLookTest.cpp)
list(APPEND vellumor_test_sources
    ${CMAKE_CURRENT_LIST_DIR}/EditorWindowTest.cpp)

# The artwork generator sizes the panel's text; its style helpers are compiled in.
list(APPEND vellumor_test_sources
    ${CMAKE_CURRENT_LIST_DIR}/ArtworkTextTest.cpp
    ${PROJECT_SOURCE_DIR}/tools/artwork/ArtworkStyle.cpp)
include_directories("${PROJECT_SOURCE_DIR}/tools")
# The editor window is tested on a whole processor.
list(APPEND vellumor_test_layers VellumorEditor VellumorShell)
