#pragma once
// What the browser build's standard library (libc++ 13) lacks of what the code uses, added in
// its own terms so that the sources stay the same as on the desktop. The web build includes
// this header before every source; with a newer library it adds nothing.
#include <cstddef>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <cerrno>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

// Inside libc++'s own versioned namespace, so that the names sit beside its own (std::views,
// for one, is a namespace of it and would be ambiguous with a second one).
_LIBCPP_BEGIN_NAMESPACE_STD
// Shortest text that reads back as the same value (libc++ 13 has only the integer forms).
namespace libcxx_compat {
template <class F>
to_chars_result ShortestToChars(char* first, char* last, F value, int maxDigits) {
  char text[64];
  int n = 0;
  for (int digits = 1; digits <= maxDigits; ++digits) {
    n = std::snprintf(text, sizeof text, "%.*g", digits, (double)value);
    if ((F)std::strtod(text, nullptr) == value || std::isnan(value)) break;
  }
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  std::memcpy(first, text, (size_t)n);
  return {first + n, errc{}};
}

template <class F>
from_chars_result FromChars(const char* first, const char* last, F& value) {
  // from_chars takes no leading space, no '+' and no hexadecimal prefix, unlike strtod.
  string text(first, last);
  size_t digits = text[0] == '-' ? 1 : 0;
  if (text.empty() || isspace((unsigned char)text[0]) || text[0] == '+' ||
      (text.size() > digits + 1 && text[digits] == '0' && (text[digits + 1] == 'x' || text[digits + 1] == 'X')))
    return {first, errc::invalid_argument};
  char* end = nullptr;
  errno = 0;
  double parsed = strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* ptr = first + (end - text.c_str());
  if (errno == ERANGE || (isfinite(parsed) && !isfinite((F)parsed))) return {ptr, errc::result_out_of_range};
  value = (F)parsed;
  return {ptr, errc{}};
}
}  // namespace libcxx_compat
inline to_chars_result to_chars(char* first, char* last, float value) {
  return libcxx_compat::ShortestToChars(first, last, value, 9);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return libcxx_compat::ShortestToChars(first, last, value, 17);
}

inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return libcxx_compat::FromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return libcxx_compat::FromChars(first, last, value);
}

template <class T>
  requires(!is_array_v<T>)
unique_ptr<T> make_unique_for_overwrite() {
  return unique_ptr<T>(new T);
}
template <class T>
  requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t n) {
  return unique_ptr<T>(new remove_extent_t<T>[n]);
}

// std::views::transform for a range-for over a container (libc++ 13's ranges are disabled).
namespace libcxx_compat {
template <class Container, class Function>
class TransformView {
 public:
  TransformView(Container& c, Function f) : container(&c), function(std::move(f)) {}
  class Iterator {
   public:
    using Base = decltype(std::declval<Container&>().begin());
    Iterator(Base b, const Function* f) : base(b), function(f) {}
    decltype(auto) operator*() const { return (*function)(*base); }
    Iterator& operator++() {
      ++base;
      return *this;
    }
    bool operator==(const Iterator& o) const { return base == o.base; }
    bool operator!=(const Iterator& o) const { return base != o.base; }

   private:
    Base base;
    const Function* function;
  };
  Iterator begin() const { return Iterator(container->begin(), &function); }
  Iterator end() const { return Iterator(container->end(), &function); }
  size_t size() const { return container->size(); }

 private:
  Container* container;
  Function function;
};
}  // namespace libcxx_compat
namespace views {
inline constexpr auto transform = []<class Container, class Function>(Container& c, Function f) {
  return libcxx_compat::TransformView<Container, Function>(c, std::move(f));
};
}  // namespace views
_LIBCPP_END_NAMESPACE_STD
#endif
