# Sources and tests of the format-file reader, placement and checks, and the
# prompt, help and index files.
set(READER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/format_reader.cc
  ${CMAKE_CURRENT_LIST_DIR}/prompt_help_index.cc
)
set(READER_TESTS
)
