// tokenizer.h: walks one text and hands out its tokens. Each call names the
// delimiter characters; delimiters at the current position are skipped and the
// maximal run of other characters that follows is the token. Once the text is
// exhausted the token is empty, so callers stop at the first empty token.
#pragma once

#include <string_view>

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  std::string_view next(std::string_view delimiters) {
    auto begin = text_.find_first_not_of(delimiters, pos_);
    if (begin == std::string_view::npos) {
      pos_ = text_.size();
      return {};
    }
    auto end = text_.find_first_of(delimiters, begin);
    if (end == std::string_view::npos)
      end = text_.size();
    pos_ = end;
    return text_.substr(begin, end - begin);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};
