/*
 * Turns a TrueType file into a one-channel GL texture plus a table of glyph quads, and measures
 * text from that table. Load does all the work in one go: it checks the file, packs the glyphs in
 * memory, derives the metrics and uploads the pixels, so it needs a current GL context. Get and
 * Measure read only the table and need an earlier successful Load. Text passes through DecodeUtf8
 * first, so the lookup works on code points rather than bytes.
 */
#include "platform/render/font_atlas.h"

#include "platform/core/file_read.h"

#include <cstdint>

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

namespace hd {

namespace {

// Reads a big-endian number of up to four bytes: 0x01 0x02 gives 258. The caller must have checked
// that the bytes exist.
std::uint32_t Be(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

// stb_truetype trusts the table directory: a truncated or foreign file would have it read past
// the end. Every table it names must lie inside the file.
bool TablesInside(const std::vector<unsigned char>& ttf) {
  if (ttf.size() < 12) return false;
  const std::size_t tables = Be(ttf, 4, 2);
  // The directory is a 12-byte header and 16 bytes per table; it must fit before the loop below
  // reads its entries.
  if (tables == 0 || ttf.size() < 12 + 16 * tables) return false;
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t entry = 12 + 16 * i;
    // Kept in 64 bits so that the sum of two 32-bit values can't wrap and pass the check.
    const std::uint64_t offset = Be(ttf, entry + 8, 4), length = Be(ttf, entry + 12, 4);
    if (offset + length > ttf.size()) return false;
  }
  return true;
}

// Big enough for every glyph at the baked size with 2x2 oversampling; packing that runs
// out of room leaves glyphs blank, so it is checked below.
constexpr int kAtlas = 2048;
}  // namespace

std::vector<unsigned> DecodeUtf8(std::string_view s) {
  std::vector<unsigned> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80           ? 0
                      : (c >> 5) == 0x6  ? 1
                      : (c >> 4) == 0xe  ? 2
                      : (c >> 3) == 0x1e ? 3
                                         : -1;
    // A stray continuation byte, or a sequence cut off by the end of the string, costs one '?' and
    // one byte.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
      out.push_back('?');
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: for 0xC3 0xA9 the mask is 0x1f, leaving 3, and the
    // loop makes 3 * 64 + 41 = 233.
    unsigned cp = extra == 0 ? c : c & (0x3fu >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xc0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3fu);
    }
    out.push_back(ok ? cp : '?');
    // After a bad sequence only the lead byte is skipped, so the next character survives: 0xC3
    // followed by 'A' gives '?' and 'A'.
    i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
  }
  return out;
}

bool FontAtlas::Load(const std::string& ttf_path, std::string* error) {
  // Font files are a few MB at most; a larger or odd file is no font of ours.
  const FileRead file = ReadWholeFile(ttf_path, 64 * kMiB);
  std::vector<unsigned char> ttf(file.text.begin(), file.text.end());
  stbtt_fontinfo info;
  if (file.status == FileRead::Status::kCannotOpen) {
    if (error)
      *error = ttf_path + ": the interface font is missing (" + file.reason +
               "); scripts/make-font puts it into the assets folder";
    return false;
  }
  // The table check has to come first, as stb reads through the directory as soon as it looks up
  // the font offset.
  if (!TablesInside(ttf) ||
      !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    if (error) *error = ttf_path + ": cannot read the interface font";
    return false;
  }
  std::vector<unsigned char> pixels(static_cast<std::size_t>(kAtlas * kAtlas));
  std::vector<stbtt_packedchar> chars(kCount);
  stbtt_pack_context pc;
  // Two texels of padding keep linear filtering from picking up a neighbouring glyph.
  if (!stbtt_PackBegin(&pc, pixels.data(), kAtlas, kAtlas, 0, 2, nullptr)) {
    if (error) *error = "cannot start packing the font atlas";
    return false;
  }
  stbtt_PackSetOversampling(&pc, 2, 2);
  const int packed =
      stbtt_PackFontRange(&pc, ttf.data(), 0, kBakedSize, kFirst, kCount, chars.data());
  stbtt_PackEnd(&pc);
  if (!packed) {
    if (error) *error = ttf_path + ": the glyphs do not fit the font atlas";
    return false;
  }

  const float scale = stbtt_ScaleForPixelHeight(&info, kBakedSize);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  ascent_ = static_cast<float>(asc) * scale;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The box is in font units with y upward, so y1 is the top of the 'H' above the baseline.
  cap_height_ = stbtt_GetCodepointBox(&info, 'H', &x0, &y0, &x1, &y1)
                    ? static_cast<float>(y1) * scale
                    : ascent_ * 0.75f;

  glyphs_.resize(kCount);
  for (int i = 0; i < kCount; ++i) {
    // The pen starts at 0 for each glyph, which makes the quad relative to the pen and leaves the
    // advance in x.
    float x = 0.0f, y = 0.0f;
    stbtt_aligned_quad q;
    stbtt_GetPackedQuad(chars.data(), kAtlas, kAtlas, i, &x, &y, &q, 0);
    glyphs_[static_cast<std::size_t>(i)] = {{q.x0, q.y0, q.x1, q.y1}, {q.s0, q.t0, q.s1, q.t1}, x};
  }

  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlas, kAtlas, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The minifying filter reads mip levels; without them the texture would be incomplete.
  glGenerateMipmap(GL_TEXTURE_2D);
  return true;
}

// Needs the context of Load. Zeroing the name makes a second call harmless; the glyph table and
// metrics stay.
void FontAtlas::Release() {
  if (texture_) glDeleteTextures(1, &texture_);
  texture_ = 0;
}

// Codes 32 to 255 are in the table. Others, such as 0x20AC, become '?', which sits at index 63 -
// 32 = 31.
const FontAtlas::Glyph& FontAtlas::Get(unsigned code) const {
  if (code < kFirst || code >= static_cast<unsigned>(kFirst + kCount)) code = '?';
  return glyphs_[code - kFirst];
}

// Adds up advances without kerning. A newline is below kFirst and would count as a '?', so the
// caller passes one line at a time. For text 32 pixels high, scale the result by 32 / 64.
float FontAtlas::Measure(std::string_view line) const {
  float w = 0.0f;
  for (unsigned cp : DecodeUtf8(line)) w += Get(cp).advance;
  return w;
}

}  // namespace hd
