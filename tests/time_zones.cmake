# SPDX-License-Identifier: MIT
# Times in another zone. This machine and CI run in UTC, where a time written
# or shown in the wrong zone looks right; the tests that read or write times
# therefore run a second time in Paris (UTC+1, UTC+2 in summer), as
# <test>@Europe/Paris, labelled "tz".
#
#   add_tz_variant(<program> [<case>...])
#
# <program> is a test program already registered above: a GoogleTest program
# (its cases are then gtest filter patterns, joined with ':') or a Qt Test
# program (its cases are test function names). Without cases the whole
# program runs again. To join: add one line to the list at the end.

set(TORAKUNI_TEST_ZONE "Europe/Paris")

function(add_tz_variant program)
  get_target_property(libraries ${program} LINK_LIBRARIES)
  if("GTest::gtest" IN_LIST libraries)
    set(filter "*")
    if(ARGN)
      list(JOIN ARGN ":" filter)
    endif()
    gtest_discover_tests(${program} TEST_FILTER "${filter}" TEST_SUFFIX "@${TORAKUNI_TEST_ZONE}"
      PROPERTIES LABELS tz ENVIRONMENT "TZ=${TORAKUNI_TEST_ZONE}" TIMEOUT ${TORAKUNI_CASE_TIMEOUT}
      DISCOVERY_TIMEOUT 60)
  else()
    get_test_property(${program} ENVIRONMENT environment)
    get_test_property(${program} TIMEOUT timeout)
    get_test_property(${program} LABELS labels)
    add_test(NAME ${program}@${TORAKUNI_TEST_ZONE} COMMAND ${program} ${ARGN})
    set_tests_properties(${program}@${TORAKUNI_TEST_ZONE} PROPERTIES
      LABELS "${labels};tz" TIMEOUT ${timeout}
      ENVIRONMENT "${environment};TZ=${TORAKUNI_TEST_ZONE}")
  endif()
endfunction()

# Without the zone's data the C library and Qt fall back to UTC without a
# word, and every variant would pass for nothing: this one fails instead.
# 1765791000 is 2025-12-15 09:30:00 UTC.
add_test(NAME time_zone_data_is_installed COMMAND sh -c
  "test \"$(date -d @1765791000 +%H:%M%z)\" = 10:30+0100 || { echo 'TZ=${TORAKUNI_TEST_ZONE} is not known here: install tzdata'; exit 1; }")
set_tests_properties(time_zone_data_is_installed PROPERTIES LABELS tz
  ENVIRONMENT "TZ=${TORAKUNI_TEST_ZONE}")

# The programs, or their cases, that read or write times.
add_tz_variant(record_tests "*Aside*")                        # the moved-aside name, in UTC
add_tz_variant(test_learning_record gridTintAndToolTipShowTheRecord)  # dates in local time
add_tz_variant(record_tests "RecordReviewTest.*")             # days answered, in local days
add_tz_variant(test_review)                                   # due days counted in local days
add_tz_variant(core_tests "Progress*" "*ProgressZone*")           # calendar days from local midnight
add_tz_variant(record_tests "RecordProgressTest.*")           # the progress figures read back
add_tz_variant(test_progress)                                 # dates and days shown by the window
