# The generator core: random streams, calendar, daily generator, generated
# statistics, the float store and the failure report it raises.
add_library(weather_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/failure_report.cc
  ${CMAKE_CURRENT_LIST_DIR}/float_store.cc
  ${CMAKE_CURRENT_LIST_DIR}/random_stream.cc
  ${CMAKE_CURRENT_LIST_DIR}/calendar.cc
  ${CMAKE_CURRENT_LIST_DIR}/daily_generator.cc
  ${CMAKE_CURRENT_LIST_DIR}/generated_stats.cc
)
target_include_directories(weather_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})

if(BUILD_TESTS)
add_executable(weather_core_tests
  ${CMAKE_CURRENT_LIST_DIR}/float_store_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/random_stream_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/calendar_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/daily_generator_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/generated_stats_test.cc
)
target_link_libraries(weather_core_tests PRIVATE weather_core GTest::gtest_main)
gtest_discover_tests(weather_core_tests DISCOVERY_TIMEOUT 60)
endif()
