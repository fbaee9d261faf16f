// Shared plain types: colours, rectangles, points, and the fixed system colour table.
#pragma once
#include <cstdint>

// A 4-byte colour: bytes R, G, B, A in memory, also viewable as one 32-bit value.
union TRGBA {
  struct {
    uint8_t R, G, B, A;
  };
  uint32_t Value;
  constexpr TRGBA() : Value(0) {}
  constexpr TRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0) : R(r), G(g), B(b), A(a) {}
  bool operator==(const TRGBA& o) const { return Value == o.Value; }
  bool operator!=(const TRGBA& o) const { return Value != o.Value; }
};
static_assert(sizeof(TRGBA) == 4);

// A platform colour: 0x00BBGGRR, or a negative reference to a system colour
// (0x80000000 | index, as the colour constants of the original platform).
using TColor = int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;

constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<uint32_t>(index)); }
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);

// Resolves a platform colour to 0x00BBGGRR: system references take the fixed default
// colours of the classic desktop theme; clNone and clDefault resolve to black.
TColor ColorToRGB(TColor c);

// Platform colour (0x00BBGGRR) to TRGBA with A = 0, and back.
inline TRGBA ColorToRGBA(TColor c) {
  TColor v = ColorToRGB(c);
  return TRGBA(uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF), uint8_t((v >> 16) & 0xFF), 0);
}
inline TColor RGBAToColor(TRGBA c) { return TColor(c.R) | (TColor(c.G) << 8) | (TColor(c.B) << 16); }

struct TPoint {
  int32_t X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};
