#pragma once

// The window system's frame around a window's client area, as the windows
// that take their size from one another count it.
namespace WindowFrame {

inline constexpr int kBorderPx = 3;
inline constexpr int kTitleBarPx = 23;

} // namespace WindowFrame
