// A console for tests: a grid of characters and colour attributes, the
// console message lines written, and keys from a script.
#ifndef HELPBUILD_FAKE_CONSOLE_H_
#define HELPBUILD_FAKE_CONSOLE_H_

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"

namespace helpbuild {

class FakeConsole : public Console {
 public:
  // A grid of `columns` x `rows` blank cells of attribute 0; it is also the
  // largest window size reported.
  explicit FakeConsole(int columns = 80, int rows = 25);

  void LargestWindowSize(int& columns, int& rows) override;
  void SetCursorPosition(int x, int y) override;
  void SetTextAttribute(int attribute) override;
  // Characters that fall outside the grid are dropped (the cursor still
  // moves on); there is no wrapping to the next row.
  void Write(std::string_view text) override;
  void WriteLine(std::string_view text) override;
  void Flush() override {}
  // The next scripted key; 13 (Enter) once the script is used up, so that a
  // run never waits forever.
  int ReadKey() override;

  // Counts the calls, so that tests see every way out of a run take it.
  void Finish() override { ++finishes_; }
  int finishes() const { return finishes_; }

  // Keys that ReadKey returns, in order, after those already added.
  void AddKeys(std::initializer_list<int> keys);
  int keys_read() const { return keys_read_; }

  // Row `row` (1-based) of the grid, all its columns.
  std::string Row(int row) const;
  // Row `row` without trailing blanks.
  std::string TrimmedRow(int row) const;
  char CharAt(int row, int column) const;       // 1-based
  int AttributeAt(int row, int column) const;   // 1-based
  // Cursor, 0-based as the console counts it.
  int cursor_x() const { return x_; }
  int cursor_y() const { return y_; }
  int attribute() const { return attribute_; }
  // The texts given to WriteLine, in order.
  const std::vector<std::string>& lines() const { return lines_; }
  // Every text given to Write, in order.
  const std::vector<std::string>& writes() const { return writes_; }

 private:
  int columns_;
  int rows_;
  std::vector<std::string> chars_;
  std::vector<std::vector<int>> attributes_;
  int x_ = 0;
  int y_ = 0;
  int attribute_ = 0;
  std::vector<std::string> lines_;
  std::vector<std::string> writes_;
  std::deque<int> keys_;
  int keys_read_ = 0;
  int finishes_ = 0;
};

}  // namespace helpbuild

#endif  // HELPBUILD_FAKE_CONSOLE_H_
