# The concurrent-runs test starts the built orvek-cli as processes.
if(TARGET concurrent_runs_test AND TARGET orvek-cli)
    target_compile_definitions(concurrent_runs_test PRIVATE ORVEK_CLI="$<TARGET_FILE:orvek-cli>")
    add_dependencies(concurrent_runs_test orvek-cli)
endif()
