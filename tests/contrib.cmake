# The scheduler files' test runs the built orvek-cli the way the files run the installed one.
if(TARGET contrib_test AND TARGET orvek-cli)
    target_compile_definitions(contrib_test PRIVATE ORVEK_CLI="$<TARGET_FILE:orvek-cli>")
    add_dependencies(contrib_test orvek-cli)
endif()
