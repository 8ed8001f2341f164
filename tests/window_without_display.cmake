# The window program without a display, run as a process.
add_test(NAME window_without_display
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window_without_display.sh $<TARGET_FILE:Orvek>)
