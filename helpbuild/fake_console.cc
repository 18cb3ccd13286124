// A console for tests.
#include "fake_console.h"

namespace helpbuild {

// Each row starts as `columns` blanks with attribute 0, and rows are indexed from 0 internally.
FakeConsole::FakeConsole(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      chars_(rows, std::string(columns, ' ')),
      attributes_(rows, std::vector<int>(columns, 0)) {}

void FakeConsole::LargestWindowSize(int& columns, int& rows) {
  columns = columns_;
  rows = rows_;
}

void FakeConsole::SetCursorPosition(int x, int y) {
  x_ = x;
  y_ = y;
}

void FakeConsole::SetTextAttribute(int attribute) { attribute_ = attribute; }

void FakeConsole::Write(std::string_view text) {
  writes_.emplace_back(text);
  for (char ch : text) {
    // A cell outside the grid, including one at a negative cursor position, is neither stored nor
    // an error.
    if (y_ >= 0 && y_ < rows_ && x_ >= 0 && x_ < columns_) {
      chars_[y_][x_] = ch;
      attributes_[y_][x_] = attribute_;
    }
    // The column advances for every character, so after Write the cursor stands just past the text
    // even when part of it fell off the grid.
    ++x_;
  }
}

// Message lines are only recorded; they change neither the grid nor the cursor.
void FakeConsole::WriteLine(std::string_view text) { lines_.emplace_back(text); }

int FakeConsole::ReadKey() {
  ++keys_read_;
  // Even this default Enter counts in keys_read.
  if (keys_.empty()) return 13;
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

void FakeConsole::AddKeys(std::initializer_list<int> keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

std::string FakeConsole::Row(int row) const {
  // A row outside 1..rows reads as blank instead of failing.
  if (row < 1 || row > rows_) return std::string(columns_, ' ');
  return chars_[row - 1];
}

std::string FakeConsole::TrimmedRow(int row) const {
  std::string text = Row(row);
  // On an all-blank row, find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row
  // is erased and "" is returned.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

char FakeConsole::CharAt(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return ' ';
  return chars_[row - 1][column - 1];
}

int FakeConsole::AttributeAt(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return 0;
  return attributes_[row - 1][column - 1];
}

}  // namespace helpbuild
