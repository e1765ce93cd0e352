#include "geometry/gradient_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The x87 unit (32-bit MinGW) rounds every result to 64 bits unless told otherwise, and
// rounding to 64 then to 53 bits can differ from rounding once: while a guard lives, results
// round straight to double, as SSE does, so both builds draw the same picture. Values that
// must be computed under the guard go in and out through volatile memory, which the compiler
// cannot move across the asm.
#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2_MATH__)
class DoubleRoundingGuard {
 public:
  DoubleRoundingGuard() {
    __asm__ __volatile__("fnstcw %0" : "=m"(saved_) : : "memory");
    std::uint16_t toDouble = static_cast<std::uint16_t>((saved_ & ~0x0300u) | 0x0200u);
    __asm__ __volatile__("fldcw %0" : : "m"(toDouble) : "memory");
  }
  ~DoubleRoundingGuard() { __asm__ __volatile__("fldcw %0" : : "m"(saved_) : "memory"); }
  DoubleRoundingGuard(const DoubleRoundingGuard&) = delete;
  DoubleRoundingGuard& operator=(const DoubleRoundingGuard&) = delete;

 private:
  std::uint16_t saved_;
};
#else
class DoubleRoundingGuard {
 public:
  DoubleRoundingGuard() {}  // SSE already rounds each result to its type
};
#endif

template <typename T>
T ThroughMemory(T value) {
  volatile T copy = value;
  return copy;
}

// A real single-precision rounding: a float kept in an x87 register would keep its excess bits.
float ToSingle(double value) {
  volatile float single = static_cast<float>(value);
  return single;
}

// Truncation toward zero that saturates instead of being undefined out of range.
std::int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= 2147483648.0) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value <= -2147483649.0) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

std::int32_t OneRowBeyond(std::int32_t height) {
  return height == std::numeric_limits<std::int32_t>::max() ? height : height + 1;
}

// Half to even on the exact double, as glibc's printf does; older Microsoft runtimes round halves
// away from zero, so the text is made here rather than by printf.
double RoundHalfToEven(double value) {
  double whole = std::floor(value);
  const double fraction = value - whole;  // exact for any double
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
    whole += 1.0;
  }
  return whole;
}

Colour ColourOf(std::int32_t red, std::int32_t green, std::int32_t blue) {
  return static_cast<Colour>(red & 0xFF) | static_cast<Colour>(green & 0xFF) << 8 |
         static_cast<Colour>(blue & 0xFF) << 16;
}

}  // namespace

std::int32_t FillLimit(std::int32_t position, std::int32_t upperBound, std::int32_t width) {
  double limit;
  {
    DoubleRoundingGuard guard;
    volatile double rounded = static_cast<double>(ThroughMemory(position)) /
                              static_cast<double>(ThroughMemory(upperBound)) * ThroughMemory(width);
    limit = rounded;
  }
  return TruncateToInt32(ToSingle(limit));
}

std::vector<BarFill> GradientFills(Colour start, Colour end, Colour background, std::int32_t width,
                                   std::int32_t height, std::int32_t fillLimit) {
  const BarRect whole{0, 0, width, height};
  std::vector<BarFill> fills;

  const std::int32_t deltaRed = RedOf(end) - RedOf(start);
  const std::int32_t deltaGreen = GreenOf(end) - GreenOf(start);
  const std::int32_t deltaBlue = BlueOf(end) - BlueOf(start);
  const std::int32_t steps =
      std::max({std::abs(deltaRed), std::abs(deltaGreen), std::abs(deltaBlue)});
  if (steps == 0) {
    fills.push_back({whole, background});
    return fills;
  }

  // Float quotients of integers with a divisor below 256 never sit close enough to a float
  // rounding boundary for x87 excess precision to matter; only the float stores do.
  const double bandWidth = ToSingle(static_cast<double>(ToSingle(width)) / steps);
  const double stepRed = ToSingle(static_cast<double>(deltaRed) / steps);
  const double stepGreen = ToSingle(static_cast<double>(deltaGreen) / steps);
  const double stepBlue = ToSingle(static_cast<double>(deltaBlue) / steps);

  std::int32_t right = 0;
  for (std::int32_t i = 0; i < steps; ++i) {
    // Products of a float and a small integer, and their sums with a channel, are exact in
    // double.
    const double at = i;
    const BarRect band{TruncateToInt32(at * bandWidth), 0, TruncateToInt32((at + 1) * bandWidth),
                       OneRowBeyond(height)};
    const Colour colour = ColourOf(TruncateToInt32(RedOf(start) + at * stepRed),
                                   TruncateToInt32(GreenOf(start) + at * stepGreen),
                                   TruncateToInt32(BlueOf(start) + at * stepBlue));
    fills.push_back({band, colour});
    if (fillLimit == 0) {
      fills.push_back({whole, background});
      return fills;
    }
    if (band.right > fillLimit) {
      fills.push_back({{band.right, 0, width, height}, background});
      return fills;
    }
    right = band.right;
  }
  // Float band widths can fall short of the bar: leave no column unpainted.
  if (right < width) {
    fills.push_back({{right, 0, width, height}, background});
  }
  return fills;
}

std::string PercentText(std::int32_t position, std::int32_t upperBound) {
  if (upperBound == 0) {
    return std::string();
  }
  double percent;
  {
    DoubleRoundingGuard guard;
    volatile double rounded =
        static_cast<double>(ThroughMemory(position)) * 100.0 / ThroughMemory(upperBound);
    percent = rounded;
  }
  const long long rounded = static_cast<long long>(RoundHalfToEven(percent));
  // printf keeps the sign of a negative value that rounds to zero.
  std::string text = (rounded == 0 && std::signbit(percent)) ? "-0" : std::to_string(rounded);
  return text + "%";
}

bool PositionShown(const BarState& state) {
  return state.upperBound > 0 && state.position >= state.lowerBound &&
         state.position <= state.upperBound;
}

BarPicture PlanBar(const BarState& state, std::int32_t width, std::int32_t height,
                   Colour buttonFace) {
  BarPicture picture;
  if (!PositionShown(state)) {
    picture.flat = true;
    picture.flatColour = buttonFace;
    return picture;
  }
  const std::int32_t fillLimit = FillLimit(state.position, state.upperBound, width);
  picture.fills = GradientFills(state.startColor, state.endColor, state.backgroundColor, width,
                                height, fillLimit);
  picture.blank = state.position == state.lowerBound;
  picture.blankColour = state.backgroundColor;
  picture.percent = state.showPercent;
  picture.percentText = PercentText(state.position, state.upperBound);
  picture.percentParts = {{{0, 0, width, height}, state.textColor}};
  return picture;
}

std::optional<Colour> ColumnColour(const BarPicture& picture, std::int32_t x, std::int32_t width) {
  if (x < 0 || x >= width) {
    return std::nullopt;
  }
  if (picture.flat) {
    return picture.flatColour;
  }
  std::optional<Colour> shown;
  for (const BarFill& fill : picture.fills) {
    if (fill.rect.left <= x && x < fill.rect.right) {
      shown = fill.colour;
    }
  }
  return shown;
}
