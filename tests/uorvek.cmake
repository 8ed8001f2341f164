# The window's date pickers under three host locales: one without a numeric short date (C, a
# scheduler's or a container's), day-month-year and month-day-year. The caller's LC_* and LANG
# are replaced, since each would win over or under LC_ALL.
foreach(host_case "C.UTF-8|dd/MM/yyyy" "pt_BR.UTF-8|dd/MM/yyyy" "en_US.UTF-8|M/d/yy")
    string(REPLACE "|" ";" host_case "${host_case}")
    list(GET host_case 0 host_locale)
    list(GET host_case 1 picker_format)
    add_test(NAME uorvek_pickers_${host_locale}
             COMMAND uorvek_test pickersShowANumericDateThatFits)
    set_tests_properties(uorvek_pickers_${host_locale} PROPERTIES
        ENVIRONMENT_MODIFICATION
            "QT_QPA_PLATFORM=set:offscreen;LC_ALL=set:${host_locale};LANG=unset:;ORVEK_EXPECTED_PICKER_FORMAT=set:${picker_format}")
endforeach()
