# Sources and tests of the format-file reader, placement and checks, and the
# prompt, help and index files.
set(READER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/format_reader.cc
  ${CMAKE_CURRENT_LIST_DIR}/help_records.cc
  ${CMAKE_CURRENT_LIST_DIR}/numeric_fields.cc
  ${CMAKE_CURRENT_LIST_DIR}/placement_checks.cc
  ${CMAKE_CURRENT_LIST_DIR}/prompt_help_index.cc
  ${CMAKE_CURRENT_LIST_DIR}/variable_entry.cc
)
set(READER_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/faults_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/format_reader_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/reader_test_support.cc
  ${CMAKE_CURRENT_LIST_DIR}/numeric_fields_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/placement_checks_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/prompt_help_index_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/quellind_e2e_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/variable_entry_test.cc
)
