#pragma once

namespace vemo {

// The type of the library's null marker; only the type matters.
struct NullType {};

// Passed to String::String to ask for the null string (the absence of a string).
inline constexpr NullType null{};

}  // namespace vemo
