#pragma once

// The UTF-8 decoding of cached-font text. A lead byte below 0xC2 is a
// character of its own (a stray continuation byte draws as that code point);
// a two-, three- or four-byte sequence counts only when every continuation
// byte lies in 0x80..0xC0 and the sequence ends within the given length,
// otherwise its lead byte is a character of its own. Four-byte sequences
// become a space: glyphs are kept for code points below 65536 only.
// Never reads at or past `length`.
class Utf8Reader {
 public:
  Utf8Reader(const char* text, int length)
      : mText(reinterpret_cast<const unsigned char*>(text)), mLength(length < 0 ? 0 : length) {}

  bool AtEnd() const { return mPos >= mLength; }
  // The next code point; sets `multiByte` when it came from a whole sequence.
  int Next(bool& multiByte) {
    const int lead = mText[mPos];
    multiByte = false;
    int extra = 0;
    if (lead >= 0xC2) extra = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead <= 0xF4 ? 3 : 0;
    if (extra == 0 || extra >= mLength - mPos) {
      ++mPos;
      return lead;
    }
    int code = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
      const int c = mText[mPos + i];
      if (c < 0x80 || c > 0xC0) {
        ++mPos;
        return lead;
      }
      code = (code << 6) | (c & 0x3F);
    }
    mPos += extra + 1;
    multiByte = true;
    return extra == 3 ? ' ' : code;
  }
  int Next() {
    bool multiByte;
    return Next(multiByte);
  }

 private:
  const unsigned char* mText;
  int mLength;
  int mPos = 0;
};
