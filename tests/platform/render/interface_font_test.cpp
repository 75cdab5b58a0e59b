// The interface font in the assets folder: cut down from the system's font package, it must
// draw every character the atlas bakes exactly as the whole font does; a missing or broken
// font is refused with a message that names it.
#include <gtest/gtest.h>

#include <stb/stb_truetype.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/render/font_atlas.h"
#include "platform/render/renderer.h"

namespace hd {
namespace {

// Compares the font in the assets folder with the installed package font, glyph by glyph, and
// feeds unusable files to the atlas loader. Both fonts are opened through the same small wrapper
// over stb_truetype, and each character is reduced to plain data that can be compared after the
// library's own memory is freed. The loader test builds its bad files in a scratch folder and
// checks the message given for each.
constexpr const char* kPackageFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Font {
  // info keeps a pointer into these bytes, so they must stay unchanged and alive for as long as
  // info is used.
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
  bool Open(const std::filesystem::path& path) {
    bytes = ReadBytes(path);
    // The empty check comes first because the calls after it read the file's header without
    // knowing its length.
    return !bytes.empty() &&
           stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0));
  }
};

// What the atlas takes from a glyph: its outline and its advance.
struct GlyphData {
  std::vector<stbtt_vertex> outline;
  int advance = 0, bearing = 0;
};

GlyphData Describe(const Font& font, int code) {
  GlyphData g;
  // Gives 0 for a character the font lacks, and the calls below then describe glyph 0 instead.
  const int index = stbtt_FindGlyphIndex(&font.info, code);
  stbtt_vertex* v = nullptr;
  const int n = stbtt_GetGlyphShape(&font.info, index, &v);
  // A glyph without an outline, such as the space, leaves v null and n at 0, which makes an empty
  // outline.
  g.outline.assign(v, v + n);
  stbtt_FreeShape(&font.info, v);
  stbtt_GetGlyphHMetrics(&font.info, index, &g.advance, &g.bearing);
  return g;
}

// Compares point by point in stored order, so the same shape begun at another point counts as
// different.
bool SameOutline(const std::vector<stbtt_vertex>& a, const std::vector<stbtt_vertex>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].type != b[i].type || a[i].x != b[i].x || a[i].y != b[i].y || a[i].cx != b[i].cx ||
        a[i].cy != b[i].cy)
      return false;
  }
  return true;
}

TEST(InterfaceFontTest, DrawsEveryBakedCharacterAsThePackageFontDoes) {
  const std::filesystem::path ours = InterfaceFontIn(AssetLibrary::DefaultRoot());
  Font cut, whole;
  // Our own font must be there, so its absence fails the test; the package font belongs to the
  // system, so its absence only skips.
  ASSERT_TRUE(cut.Open(ours)) << ours << " (scripts/make-font makes it)";
  if (!whole.Open(kPackageFont)) GTEST_SKIP() << kPackageFont << " is not installed";

  int cut_asc = 0, cut_desc = 0, cut_gap = 0, asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&cut.info, &cut_asc, &cut_desc, &cut_gap);
  stbtt_GetFontVMetrics(&whole.info, &asc, &desc, &gap);
  EXPECT_EQ(cut_asc, asc);
  EXPECT_EQ(cut_desc, desc);
  EXPECT_EQ(cut_gap, gap);
  // The scale is the pixel height divided by ascent minus descent; with it equal, equal font units
  // give equal sizes in pixels.
  EXPECT_EQ(stbtt_ScaleForPixelHeight(&cut.info, 64), stbtt_ScaleForPixelHeight(&whole.info, 64));

  int drawn = 0;
  for (int code = FontAtlas::kFirst; code < FontAtlas::kFirst + FontAtlas::kCount; ++code) {
    // A character the package lacks bakes its glyph 0, so that one must match too.
    EXPECT_EQ(stbtt_FindGlyphIndex(&cut.info, code) == 0,
              stbtt_FindGlyphIndex(&whole.info, code) == 0)
        << "U+" << std::hex << code;
    const GlyphData a = Describe(cut, code), b = Describe(whole, code);
    EXPECT_TRUE(SameOutline(a.outline, b.outline)) << "outline of U+" << std::hex << code;
    EXPECT_EQ(a.advance, b.advance) << "advance of U+" << std::hex << code;
    EXPECT_EQ(a.bearing, b.bearing) << "bearing of U+" << std::hex << code;
    if (!a.outline.empty()) ++drawn;
  }
  // Two fonts with nothing but blank glyphs would pass every comparison above; this count rules
  // that out.
  EXPECT_GT(drawn, 180) << "most baked characters have an outline";
}

TEST(InterfaceFontTest, AMissingOrBrokenFontIsRefusedByName) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "font_test";
  std::filesystem::create_directories(dir);
  // Each unnamed stream closes at the end of its statement, so the contents are on disk before
  // Load opens the file.
  std::ofstream(dir / "notes.ttf") << "this is no font";
  std::ofstream(dir / "empty.ttf");
  {  // a real font cut short: its tables point past the end
    const std::vector<unsigned char> whole =
        ReadBytes(InterfaceFontIn(AssetLibrary::DefaultRoot()));
    // The source must be longer than the 2000 bytes kept, or the copy would be a whole font.
    ASSERT_GT(whole.size(), 2000u);
    std::ofstream(dir / "cut.ttf", std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), 2000);
  }
  struct Case {
    std::filesystem::path path;
    const char* says;
  };
  // The second case passes the folder itself: the path exists, so it must be reported as
  // unreadable, not as missing.
  for (const Case& c : {Case{dir / "absent.ttf", "the interface font is missing"},
                        Case{dir, "cannot read the interface font"},
                        Case{dir / "notes.ttf", "cannot read the interface font"},
                        Case{dir / "empty.ttf", "cannot read the interface font"},
                        Case{dir / "cut.ttf", "cannot read the interface font"}}) {
    // A fresh atlas for each case keeps one failed load from affecting the next.
    FontAtlas atlas;
    std::string error;
    EXPECT_FALSE(atlas.Load(c.path.string(), &error)) << c.path;
    EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hd
