#pragma once
// Number parsing for the game's text formats: std::from_chars, with a
// fallback for floating-point values where the standard library has none
// (the browser build's libc++). Game code calls engine::FromChars instead of
// std::from_chars; integers go straight to std::from_chars.
//
// The fallback follows std::from_chars (chars_format::general): no leading
// spaces, no '+', no "0x" (it reads the "0"), "inf" and "nan" accepted; on
// result_out_of_range `value` is left unchanged; `ptr` is the first
// character not read. Rounding is the C library's (correctly rounded).
#include <charconv>
#include <type_traits>

namespace engine {

namespace detail {
std::from_chars_result FromCharsFallback(const char* first, const char* last, double& value);
std::from_chars_result FromCharsFallback(const char* first, const char* last, float& value);
} // namespace detail

template <class T> std::from_chars_result FromChars(const char* first, const char* last, T& value)
{
#if !defined(__cpp_lib_to_chars)
    if constexpr (std::is_floating_point_v<T>)
        return detail::FromCharsFallback(first, last, value);
    else
#endif
        return std::from_chars(first, last, value);
}

} // namespace engine
