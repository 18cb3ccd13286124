# Sources and tests of the builder's text helpers, console layer and run frame.
set(FRAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/builder_run.cc
  ${CMAKE_CURRENT_LIST_DIR}/failure_report.cc
  ${CMAKE_CURRENT_LIST_DIR}/fake_console.cc
  ${CMAKE_CURRENT_LIST_DIR}/file_names.cc
  ${CMAKE_CURRENT_LIST_DIR}/record_file.cc
  ${CMAKE_CURRENT_LIST_DIR}/screen.cc
  ${CMAKE_CURRENT_LIST_DIR}/terminal_console.cc
  ${CMAKE_CURRENT_LIST_DIR}/text_fields.cc
)
set(FRAME_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/screen_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/text_fields_test.cc
)
