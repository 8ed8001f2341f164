# The window test hands the window a close request the way a window system does, queued with
# the user's input; that entry point is in Qt's platform interface, outside its public headers.
target_link_libraries(export_run_window_test PRIVATE Qt6::GuiPrivate)
