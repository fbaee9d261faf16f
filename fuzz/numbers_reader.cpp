// Feeds any bytes to the number, duration and date readers: they must return a value with
// messages, never crash, hang or overrun.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/exceptions.h"
#include "numbers/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  // The first byte picks the separators and the bounds; the rest is the text.
  const uint8_t mode = Data[0];
  const std::string_view text(reinterpret_cast<const char*>(Data + 1), Size - 1);
  const TNumberSeparators seps = (mode & 1) ? nsSystem : nsIO;

  TParserMessages messages;
  const long double lo = (mode & 2) ? -1e300L : 0, hi = (mode & 4) ? 1e300L : 1000;
  long double v = TextToExtended(text, seps, &messages, lo, 5, hi);
  if (!(v >= lo && v <= hi) && v != 5) __builtin_trap();
  if (messages.Count() > 102) __builtin_trap();
  (void)messages.ToString();

  messages.Clear();
  uint32_t ms = TextToMilliseconds(text, 10, 20, &messages, seps, 4000000000u);
  if (ms < 10 || ms > 4000000000u) __builtin_trap();

  messages.Clear();
  double date = TextToDate(text, seps, &messages);
  if (!std::isfinite(date)) __builtin_trap();

  // Without a list the problems come back as a conversion error.
  try {
    (void)TextToInteger(text, seps, -100, 0, 100, (mode & 8) ? 1000 : 1, nullptr);
  } catch (const EConvertError&) {
  }
  return 0;
}
