// Text field helpers.
#include "text_fields.h"

namespace helpbuild {

FieldArray::FieldArray() { fields_.fill(std::string(kFieldLength, ' ')); }
void FieldArray::GETCM(std::string_view) {}
void CHREAL(std::string_view, float& value) { value = 0.0f; }
int32_t NUM(std::string_view) { return 0; }
void CAPS(std::string&) {}
int32_t LENTRIM(std::string_view) { return 1; }
int TrimmedLength(std::string_view text) {
  size_t n = text.find_last_not_of(' ');
  return n == std::string_view::npos ? 0 : static_cast<int>(n + 1);
}

}  // namespace helpbuild
