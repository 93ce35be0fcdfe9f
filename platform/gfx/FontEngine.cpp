#include "FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "platform/base/GbkText.h"

namespace platform {

extern const char kProjectFontsConf[];

namespace {

constexpr int kDefaultPixelSize = 16;  // height 0: 12 pt at 96 dpi
constexpr int kMaxPixelSize = 2048;
// Above this size a glyph's advance and box come from its outline, not from drawing it.
constexpr int kMaxMeasuredByDrawing = 256;
constexpr size_t kFontCacheTrim = 64;

// round(value * num / den) for value >= 0, den > 0.
int ScaleRound(int64_t value, int64_t num, int64_t den) {
  return int((value * num + den / 2) / den);
}

// Drawn glyphs of every font, kept up to a budget of bytes: the least lately used go first, so
// a large glyph stays as long as memory allows, and one larger than the whole budget is not
// kept. Callers hold the engine lock.
class TGlyphCache {
 public:
  std::shared_ptr<const TGlyphImage> Find(const void* font, char32_t code) {
    auto it = index_.find({font, code});
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->Glyph;
  }

  void Add(const void* font, char32_t code, std::shared_ptr<const TGlyphImage> glyph) {
    const size_t bytes = sizeof(TEntry) + sizeof(TGlyphImage) + glyph->Ink.capacity();
    if (bytes > kGlyphCacheBudget) return;
    while (bytes_ + bytes > kGlyphCacheBudget) {
      bytes_ -= order_.back().Bytes;
      index_.erase({order_.back().Font, order_.back().Code});
      order_.pop_back();
    }
    order_.push_front({font, code, std::move(glyph), bytes});
    index_[{font, code}] = order_.begin();
    bytes_ += bytes;
  }

  // Drops the glyphs of a font that goes.
  void Forget(const void* font) {
    for (auto it = order_.begin(); it != order_.end();) {
      if (it->Font != font) {
        ++it;
        continue;
      }
      bytes_ -= it->Bytes;
      index_.erase({font, it->Code});
      it = order_.erase(it);
    }
  }

  size_t Bytes() const { return bytes_; }

 private:
  struct TEntry {
    const void* Font;
    char32_t Code;
    std::shared_ptr<const TGlyphImage> Glyph;
    size_t Bytes;
  };
  using TKey = std::pair<const void*, char32_t>;
  struct THash {
    size_t operator()(const TKey& k) const {
      return std::hash<const void*>()(k.first) ^ (std::hash<char32_t>()(k.second) * 0x9E3779B97F4A7C15ull);
    }
  };
  std::list<TEntry> order_;  // most lately used first
  std::unordered_map<TKey, std::list<TEntry>::iterator, THash> index_;
  size_t bytes_ = 0;
};

// The process's fontconfig configuration and FreeType library, the faces open and the drawn
// glyphs. Everything that touches them holds Mutex. Made on first use and kept for the
// process's life, so realized fonts never outlive it.
class TEngine {
 public:
  static TEngine& Instance() {
    static TEngine* engine = new TEngine();
    return *engine;
  }

  std::mutex Mutex;

  // The configuration, loaded on first need; throws EFontError when that fails.
  FcConfig* Config() {
    if (config_) return config_;
    FcConfig* config = FcConfigCreate();
    if (!config) throw EFontError("Cannot create the font configuration");
    const char* file = std::getenv(kFontsConfVariable);
    const bool loaded =
        file && *file
            ? FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file), FcTrue)
            : FcConfigParseAndLoadFromMemory(
                  config, reinterpret_cast<const FcChar8*>(kProjectFontsConf), FcTrue);
    if (!loaded || !FcConfigBuildFonts(config)) {
      FcConfigDestroy(config);
      throw EFontError("Cannot load the font configuration");
    }
    config_ = config;
    return config_;
  }

  FT_Library Library() {
    if (!library_ && FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      throw EFontError("Cannot start the font renderer");
    }
    return library_;
  }

  // An open face, or null when the file cannot be read as a font. Each face given out is given
  // back through ReleaseFace; the last to give it back closes it.
  FT_Face AcquireFace(const std::string& file, int index) {
    auto it = faces_.try_emplace({file, index}).first;
    TOpenFace& open = it->second;
    if (!open.Face && !open.Failed && FT_New_Face(Library(), file.c_str(), index, &open.Face) != 0) {
      open.Face = nullptr;
      open.Failed = true;  // not tried again
    }
    if (open.Face) ++open.Users;
    return open.Face;
  }

  void ReleaseFace(const std::string& file, int index) {
    auto it = faces_.find({file, index});
    if (it == faces_.end() || !it->second.Face || --it->second.Users > 0) return;
    FT_Done_Face(it->second.Face);
    faces_.erase(it);
  }

  size_t OpenFaces() const {
    return size_t(std::count_if(faces_.begin(), faces_.end(), [](const auto& f) { return f.second.Face; }));
  }

  TGlyphCache Glyphs;

 private:
  struct TOpenFace {
    FT_Face Face = nullptr;
    int Users = 0;
    bool Failed = false;
  };

  TEngine() = default;
  FcConfig* config_ = nullptr;
  FT_Library library_ = nullptr;
  std::map<std::pair<std::string, int>, TOpenFace> faces_;
};

struct TFoundFace {
  std::string File;
  int Index = 0;
  std::string Family;
  FcCharSet* Charset = nullptr;  // a reference of our own
  int Weight = FC_WEIGHT_REGULAR;
  int Slant = FC_SLANT_ROMAN;
};

// The faces for a description, best first, as fontconfig sorts them for its name, weight and
// slant with Chinese as the language. Caller holds the engine lock.
std::vector<TFoundFace> FindFaces(TEngine& engine, const TFontDescription& font) {
  FcConfig* config = engine.Config();
  FcPattern* pattern = FcPatternCreate();
  std::string family = GbkToUtf8(font.Name);
  if (!family.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  const bool bold = font.Style & FontStyleBit(fsBold);
  const bool italic = font.Style & FontStyleBit(fsItalic);
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (font.Pitch == fpFixed) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* set = FcFontSort(config, pattern, FcTrue, nullptr, &result);
  FcPatternDestroy(pattern);
  std::vector<TFoundFace> found;
  if (!set) return found;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FcChar8* file = nullptr;
    FcCharSet* charset = nullptr;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetCharSet(p, FC_CHARSET, 0, &charset) != FcResultMatch)
      continue;
    TFoundFace f;
    f.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(p, FC_INDEX, 0, &f.Index);
    FcPatternGetInteger(p, FC_WEIGHT, 0, &f.Weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &f.Slant);
    FcChar8* name = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, 0, &name) == FcResultMatch)
      f.Family = reinterpret_cast<const char*>(name);
    f.Charset = FcCharSetCopy(charset);
    found.push_back(std::move(f));
  }
  FcFontSetDestroy(set);
  return found;
}

void ReleaseCharsets(std::vector<TFoundFace>& faces) {
  for (TFoundFace& f : faces) FcCharSetDestroy(f.Charset);
  faces.clear();
}

// Pixel size of a description on its main face: a negative height is the em itself, a positive
// one the cell (ascent + descent) that the em must fill out.
int PixelSizeFor(int32_t height, FT_Face face) {
  int64_t size;
  if (height < 0) {
    size = -int64_t(height);
  } else if (height == 0) {
    size = kDefaultPixelSize;
  } else {
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    int64_t cell = os2 ? int64_t(os2->usWinAscent) + os2->usWinDescent : 0;
    if (cell <= 0) cell = int64_t(face->ascender) - face->descender;
    size = (FT_IS_SCALABLE(face) && cell > 0) ? ScaleRound(height, face->units_per_EM, cell)
                                               : height;
  }
  return int(std::clamp<int64_t>(size, 1, kMaxPixelSize));
}

// Gives the face a size object of that pixel size; a face with bitmaps only takes its nearest
// strike.
FT_Size MakeSize(FT_Face face, int pixelSize) {
  FT_Size size = nullptr;
  if (FT_New_Size(face, &size) != 0) return nullptr;
  FT_Activate_Size(size);
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
    int best = -1;
    for (int i = 0; i < face->num_fixed_sizes; ++i)
      if (best < 0 || std::abs(face->available_sizes[i].height - pixelSize) <
                          std::abs(face->available_sizes[best].height - pixelSize))
        best = i;
    if (best < 0 || FT_Select_Size(face, best) != 0) {
      FT_Done_Size(size);
      return nullptr;
    }
  }
  return size;
}

// Metrics at a pixel size; a positive cell height, when asked for, is kept exactly and shared
// between ascent and descent in the face's proportion.
TFontMetrics MetricsOf(FT_Face face, int pixelSize, int32_t cellHeight) {
  TFontMetrics m;
  m.PixelSize = pixelSize;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const int64_t em = face->units_per_EM;
  const int64_t winCell = os2 ? int64_t(os2->usWinAscent) + os2->usWinDescent : 0;
  if (FT_IS_SCALABLE(face) && em > 0 && winCell > 0 && cellHeight > 0 &&
      cellHeight <= kMaxPixelSize) {
    m.Ascent = ScaleRound(os2->usWinAscent, cellHeight, winCell);
    m.Descent = cellHeight - m.Ascent;
  } else if (FT_IS_SCALABLE(face) && em > 0 && winCell > 0) {
    m.Ascent = ScaleRound(os2->usWinAscent, pixelSize, em);
    m.Descent = ScaleRound(os2->usWinDescent, pixelSize, em);
  } else if (FT_IS_SCALABLE(face) && em > 0) {
    m.Ascent = ScaleRound(std::max<int64_t>(face->ascender, 0), pixelSize, em);
    m.Descent = ScaleRound(std::max<int64_t>(-int64_t(face->descender), 0), pixelSize, em);
  } else {
    m.Ascent = int(face->size->metrics.ascender >> 6);
    m.Descent = int(-face->size->metrics.descender >> 6);
  }
  m.Height = m.Ascent + m.Descent;
  // Underline below the baseline, strike-out at about a third of the ascent, both kept in
  // the cell.
  if (FT_IS_SCALABLE(face) && em > 0) {
    m.UnderlineThickness = std::max(1, ScaleRound(std::max<int>(face->underline_thickness, 0),
                                                  pixelSize, em));
    m.UnderlineOffset = std::max(1, ScaleRound(std::max<int>(-face->underline_position, 0),
                                               pixelSize, em) - m.UnderlineThickness / 2);
    if (os2 && os2->yStrikeoutSize > 0 && os2->yStrikeoutPosition > 0) {
      m.StrikeOutThickness = std::max(1, ScaleRound(os2->yStrikeoutSize, pixelSize, em));
      m.StrikeOutOffset = -ScaleRound(os2->yStrikeoutPosition, pixelSize, em);
    } else {
      m.StrikeOutThickness = m.UnderlineThickness;
      m.StrikeOutOffset = -std::max(1, m.Ascent / 3);
    }
  } else {
    m.UnderlineOffset = 1;
    m.StrikeOutOffset = -std::max(1, m.Ascent / 3);
  }
  m.UnderlineOffset = std::min(m.UnderlineOffset, std::max(0, m.Descent - m.UnderlineThickness));
  return m;
}

// How far a made-up italic moves row y of a glyph whose top row lies `top` - 1 pixels above the
// baseline: right by a quarter of the row's height above the baseline.
int ItalicShift(int top, int y) {
  const int above = top - 1 - y;
  return above >= 0 ? above / 4 : -((-above + 3) / 4);
}

// The box and advance that ReadSlot gives the glyph in the slot, read from the box FreeType
// sets for a glyph it has loaded and not yet drawn (or a bitmap glyph's own).
TGlyphImage SlotBox(FT_GlyphSlot slot, bool fakeBold, bool fakeItalic) {
  TGlyphImage g;
  g.Left = slot->bitmap_left;
  g.Top = slot->bitmap_top;
  g.Width = int(slot->bitmap.width);
  g.Height = int(slot->bitmap.rows);
  g.Advance = int((slot->advance.x + 32) >> 6);
  if (fakeBold && g.Width > 0) ++g.Width;
  if (fakeBold) ++g.Advance;
  if (fakeItalic && g.Width > 0 && g.Height > 0) {
    const int first = ItalicShift(g.Top, 0), last = ItalicShift(g.Top, g.Height - 1);
    g.Width += std::max(first, last) - std::min(first, last);
    g.Left += std::min(first, last);
  }
  return g;
}

// The glyph in the current slot as ink, with bold and italic made up when asked.
TGlyphImage ReadSlot(FT_GlyphSlot slot, bool fakeBold, bool fakeItalic) {
  TGlyphImage g;
  const FT_Bitmap& bm = slot->bitmap;
  g.Left = slot->bitmap_left;
  g.Top = slot->bitmap_top;
  g.Width = int(bm.width);
  g.Height = int(bm.rows);
  g.Advance = int((slot->advance.x + 32) >> 6);
  g.Ink.assign(size_t(g.Width) * size_t(g.Height), 0);
  for (int y = 0; y < g.Height; ++y) {
    const uint8_t* row = bm.buffer + (bm.pitch >= 0 ? y : y - g.Height + 1) * bm.pitch;
    for (int x = 0; x < g.Width; ++x) {
      bool ink = false;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        ink = (row[x >> 3] >> (7 - (x & 7))) & 1;
      else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
        ink = row[x] >= 128;
      else if (bm.pixel_mode == FT_PIXEL_MODE_BGRA)
        ink = row[4 * x + 3] >= 128;
      g.Ink[size_t(y) * size_t(g.Width) + size_t(x)] = ink;
    }
  }
  if (fakeBold && g.Width > 0) {
    // Each stroke one pixel wider to the right, except where that would close the one-pixel gap
    // to the next stroke: small, dense characters keep their strokes apart.
    std::vector<uint8_t> ink(size_t(g.Width + 1) * size_t(g.Height), 0);
    const auto at = [&](int x, int y) { return x >= 0 && x < g.Width && g.Ink[size_t(y) * size_t(g.Width) + size_t(x)]; };
    for (int y = 0; y < g.Height; ++y)
      for (int x = 0; x <= g.Width; ++x)
        ink[size_t(y) * size_t(g.Width + 1) + size_t(x)] = at(x, y) || (at(x - 1, y) && !at(x + 1, y));
    g.Ink = std::move(ink);
    ++g.Width;
  }
  if (fakeBold) ++g.Advance;
  if (fakeItalic && g.Width > 0 && g.Height > 0) {
    auto shift = [&](int y) { return ItalicShift(g.Top, y); };
    const int lo = std::min(shift(0), shift(g.Height - 1));
    const int hi = std::max(shift(0), shift(g.Height - 1));
    const int width = g.Width + hi - lo;
    std::vector<uint8_t> ink(size_t(width) * size_t(g.Height), 0);
    for (int y = 0; y < g.Height; ++y) {
      int dx = shift(y) - lo;
      for (int x = 0; x < g.Width; ++x)
        ink[size_t(y) * size_t(width) + size_t(x + dx)] =
            g.Ink[size_t(y) * size_t(g.Width) + size_t(x)];
    }
    g.Ink = std::move(ink);
    g.Width = width;
    g.Left += lo;
  }
  return g;
}

// True when face `index` of a TrueType or OpenType file (or collection of them) has a Windows
// symbol character map (platform 3, encoding 0), read from the file's table directories without
// opening the face. Other files, and files cut short, have none.
bool HasSymbolCharmap(const char* file, int index) {
  const int fd = ::open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // only a regular file is read
    ::close(fd);
    return false;
  }
  const auto read = [fd](uint64_t at, void* out, size_t count) {
    return at <= uint64_t(std::numeric_limits<off_t>::max()) && ::pread(fd, out, count, off_t(at)) == ssize_t(count);
  };
  const auto u16 = [](const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; };
  const auto u32 = [](const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
  bool symbol = false;
  uint8_t head[12] = {};
  uint64_t start = 0;
  bool ok = read(0, head, sizeof head);
  if (ok && std::memcmp(head, "ttcf", 4) == 0) {
    // A collection: the face's own table directory. The index's high half names an instance of
    // a variable face, which shares the face's maps.
    const uint32_t face = uint32_t(index) & 0xFFFF;
    uint8_t at[4];
    ok = face < u32(head + 8) && read(12 + 4 * uint64_t(face), at, 4) && read(start = u32(at), head, sizeof head);
  }
  if (ok && (u32(head) == 0x00010000 || std::memcmp(head, "true", 4) == 0 || std::memcmp(head, "OTTO", 4) == 0)) {
    std::vector<uint8_t> tables(16 * size_t(u16(head + 4)));
    if (read(start + 12, tables.data(), tables.size()))
      for (size_t t = 0; t < tables.size(); t += 16) {
        if (std::memcmp(&tables[t], "cmap", 4) != 0) continue;
        const uint64_t cmap = u32(&tables[t + 8]);
        uint8_t header[4];
        if (!read(cmap, header, sizeof header)) break;
        std::vector<uint8_t> maps(8 * size_t(u16(header + 2)));
        if (read(cmap + 4, maps.data(), maps.size()))
          for (size_t m = 0; m < maps.size(); m += 8) symbol |= u16(&maps[m]) == 3 && u16(&maps[m + 2]) == 0;
        break;
      }
  }
  ::close(fd);
  return symbol;
}

struct TFontKey {
  std::string Name;
  int32_t Height;
  bool Bold, Italic;
  TFontPitch Pitch;
  bool operator<(const TFontKey& o) const {
    return std::tie(Name, Height, Bold, Italic, Pitch) <
           std::tie(o.Name, o.Height, o.Bold, o.Italic, o.Pitch);
  }
};

class TFreeTypeFont : public TRealizedFont {
 public:
  // Opens the first face that can be read at the font's size, the main face; the faces after
  // it, which only lend characters the main face lacks, are opened when such a character
  // comes.
  TFreeTypeFont(TEngine& engine, const TFontDescription& font) : engine_(engine) {
    std::vector<TFoundFace> found = FindFaces(engine, font);
    const bool bold = font.Style & FontStyleBit(fsBold);
    const bool italic = font.Style & FontStyleBit(fsItalic);
    for (TFoundFace& f : found) {
      TFaceEntry e;
      e.File = f.File;
      e.Index = f.Index;
      e.Charset = FcCharSetCopy(f.Charset);
      e.FakeBold = bold && f.Weight < FC_WEIGHT_DEMIBOLD;
      e.FakeItalic = italic && f.Slant == FC_SLANT_ROMAN;
      if (!entries_.empty()) {
        entries_.push_back(e);
        continue;
      }
      // The main face sets the pixel size that every face takes.
      FT_Face face = engine.AcquireFace(e.File, e.Index);
      if (!face) {
        FcCharSetDestroy(e.Charset);
        continue;
      }
      pixelSize_ = PixelSizeFor(font.Height, face);
      main_ = {f.File, f.Index, f.Family};
      e.Face = face;
      e.Size = MakeSize(face, pixelSize_);
      e.Tried = true;
      if (!e.Size) {
        engine.ReleaseFace(e.File, e.Index);
        FcCharSetDestroy(e.Charset);
        continue;
      }
      metrics_ = MetricsOf(face, pixelSize_, font.Height);
      entries_.push_back(e);
    }
    ReleaseCharsets(found);
    if (entries_.empty()) throw EFontError("No fonts are installed");
  }

  ~TFreeTypeFont() override {
    std::lock_guard lock(engine_.Mutex);
    engine_.Glyphs.Forget(this);
    for (TFaceEntry& e : entries_) {
      if (e.Size) FT_Done_Size(e.Size);
      if (e.Face) engine_.ReleaseFace(e.File, e.Index);
      FcCharSetDestroy(e.Charset);
    }
  }

  const TFontMetrics& Metrics() const override { return metrics_; }
  const TFaceLocation& Main() const { return main_; }

  std::shared_ptr<const TGlyphImage> Glyph(char32_t code) override {
    std::lock_guard lock(engine_.Mutex);
    if (auto kept = engine_.Glyphs.Find(this, code)) return kept;
    auto glyph = std::make_shared<const TGlyphImage>(Render(code));
    engine_.Glyphs.Add(this, code, glyph);
    return glyph;
  }

  int Advance(char32_t code) override {
    if (code < 0x20) return 0;
    if (pixelSize_ <= kMaxMeasuredByDrawing) return Glyph(code)->Advance;
    std::lock_guard lock(engine_.Mutex);
    return Measure(code).Advance;
  }

  TRect GlyphBox(char32_t code) override {
    const auto box = [](const TGlyphImage& g) { return Bounds(g.Left, -g.Top, g.Width, g.Height); };
    if (code < 0x20) return {};
    if (pixelSize_ <= kMaxMeasuredByDrawing) return box(*Glyph(code));
    std::lock_guard lock(engine_.Mutex);
    return box(Measure(code));
  }

 private:
  // One face of the fallback list, opened at the font's size when first needed.
  struct TFaceEntry {
    std::string File;
    int Index = 0;
    FcCharSet* Charset = nullptr;  // a reference of our own
    bool FakeBold = false;
    bool FakeItalic = false;
    bool Tried = false;  // opened, or found unreadable
    FT_Face Face = nullptr;
    FT_Size Size = nullptr;
  };

  // Opens a fallback face on first need; false when it cannot be read at the font's size.
  bool Open(TFaceEntry& e) {
    if (e.Tried) return e.Size;
    e.Tried = true;
    e.Face = engine_.AcquireFace(e.File, e.Index);
    if (e.Face) e.Size = MakeSize(e.Face, pixelSize_);
    if (e.Face && !e.Size) {
      engine_.ReleaseFace(e.File, e.Index);
      e.Face = nullptr;
    }
    return e.Size;
  }

  // The face that has the character (the main face's missing glyph when none has), and its
  // glyph index there. Caller holds the engine lock.
  std::pair<const TFaceEntry*, FT_UInt> FaceFor(char32_t code) {
    for (TFaceEntry& e : entries_) {
      if (!FcCharSetHasChar(e.Charset, code) || !Open(e)) continue;
      if (FT_UInt i = FT_Get_Char_Index(e.Face, code); i != 0) return {&e, i};
    }
    return {&entries_.front(), 0};
  }

  // Loads a glyph into its face's slot as drawing needs it (hinted for monochrome, else
  // unhinted), rendered when `render` holds FT_LOAD_RENDER. Loaded and not rendered, an
  // outline glyph's slot holds the box its drawing will have.
  static bool Load(const TFaceEntry& entry, FT_UInt index, FT_Int32 render) {
    FT_Activate_Size(entry.Size);
    const FT_Int32 flags = render | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
    return FT_Load_Glyph(entry.Face, index, flags) == 0 ||
           FT_Load_Glyph(entry.Face, index, flags | FT_LOAD_NO_HINTING) == 0;
  }

  TGlyphImage Render(char32_t code) {
    if (code < 0x20) return {};
    const auto [entry, index] = FaceFor(code);
    if (!Load(*entry, index, FT_LOAD_RENDER)) return {};
    return ReadSlot(entry->Face->glyph, entry->FakeBold, entry->FakeItalic);
  }

  // The advance and box of a large glyph, from its outline and kept: measuring and clipping a
  // text load each character once and draw none. Caller holds the engine lock.
  const TGlyphImage& Measure(char32_t code) {
    auto it = measured_.find(code);
    if (it != measured_.end()) return it->second;
    const auto [entry, index] = FaceFor(code);
    TGlyphImage g;
    if (Load(*entry, index, 0)) {
      const FT_GlyphSlot slot = entry->Face->glyph;
      if (slot->format == FT_GLYPH_FORMAT_OUTLINE || slot->format == FT_GLYPH_FORMAT_BITMAP)
        g = SlotBox(slot, entry->FakeBold, entry->FakeItalic);
      else  // no box without drawing it
        g = Render(code);
      g.Ink = {};
    }
    return measured_.emplace(code, std::move(g)).first->second;
  }

  TEngine& engine_;
  std::vector<TFaceEntry> entries_;
  int pixelSize_ = 0;
  TFontMetrics metrics_;
  TFaceLocation main_;
  std::unordered_map<char32_t, TGlyphImage> measured_;  // large glyphs: advance and box, no ink
};

std::shared_ptr<TFreeTypeFont> Realize(const TFontDescription& font) {
  static std::map<TFontKey, std::shared_ptr<TFreeTypeFont>> cache;
  TEngine& engine = TEngine::Instance();
  TFontKey key{font.Name, font.Height, bool(font.Style & FontStyleBit(fsBold)),
               bool(font.Style & FontStyleBit(fsItalic)), font.Pitch};
  // Fonts dropped from the cache are freed after the lock is released: freeing takes it.
  std::vector<std::shared_ptr<TFreeTypeFont>> dropped;
  std::lock_guard lock(engine.Mutex);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // Fonts nobody holds any more go when the cache grows.
  if (cache.size() >= kFontCacheTrim) {
    for (auto i = cache.begin(); i != cache.end();) {
      if (i->second.use_count() == 1) {
        dropped.push_back(std::move(i->second));
        i = cache.erase(i);
      } else {
        ++i;
      }
    }
  }
  auto made = std::make_shared<TFreeTypeFont>(engine, font);
  cache.emplace(key, made);
  return made;
}

}  // namespace

std::shared_ptr<TRealizedFont> RealizeFont(const TFontDescription& font) { return Realize(font); }

TFaceLocation MainFace(const TFontDescription& font) { return Realize(font)->Main(); }

size_t CachedGlyphBytes() {
  TEngine& engine = TEngine::Instance();
  std::lock_guard lock(engine.Mutex);
  return engine.Glyphs.Bytes();
}

size_t OpenFontFaces() {
  TEngine& engine = TEngine::Instance();
  std::lock_guard lock(engine.Mutex);
  return engine.OpenFaces();
}

std::vector<TFontFamilyInfo> ListFontFamilies() {
  TEngine& engine = TEngine::Instance();
  std::lock_guard lock(engine.Mutex);
  // The configuration never changes once loaded, so neither does its list.
  static std::optional<std::vector<TFontFamilyInfo>> listed;
  if (listed) return *listed;
  FcConfig* config = engine.Config();
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_OUTLINE, FC_SPACING, FC_PIXEL_SIZE, FC_SYMBOL,
                                          FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  std::vector<TFontFamilyInfo> out;
  std::map<std::string, size_t> byName;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FcChar8* family = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
    const std::string name = Utf8ToGbk(reinterpret_cast<const char*>(family));
    auto [it, fresh] = byName.try_emplace(name, out.size());
    if (fresh) {
      out.push_back({});
      out.back().Name = name;
      out.back().Outline = false;
    }
    TFontFamilyInfo& info = out[it->second];
    FcBool outline = FcTrue;
    FcPatternGetBool(p, FC_OUTLINE, 0, &outline);
    int spacing = FC_PROPORTIONAL;
    if (FcPatternGetInteger(p, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO) info.FixedPitch = true;
    if (outline) {
      info.Outline = true;
    } else {
      double pixels = 0;
      for (int k = 0; FcPatternGetDouble(p, FC_PIXEL_SIZE, k, &pixels) == FcResultMatch; ++k)
        info.BitmapSizes.push_back(int(pixels + 0.5));
    }
    // A face is of the symbol set when it has a symbol map at all: fontconfig marks the faces
    // that have no other, the file's own directory tells of the rest.
    FcBool symbol = FcFalse;
    FcPatternGetBool(p, FC_SYMBOL, 0, &symbol);
    FcChar8* file = nullptr;
    int index = 0;
    if (symbol) {
      info.Symbol = true;
    } else if (!info.Symbol && FcPatternGetString(p, FC_FILE, 0, &file) == FcResultMatch && file) {
      FcPatternGetInteger(p, FC_INDEX, 0, &index);
      info.Symbol = HasSymbolCharmap(reinterpret_cast<const char*>(file), index);
    }
  }
  if (set) FcFontSetDestroy(set);
  for (TFontFamilyInfo& info : out) {
    std::sort(info.BitmapSizes.begin(), info.BitmapSizes.end());
    info.BitmapSizes.erase(std::unique(info.BitmapSizes.begin(), info.BitmapSizes.end()), info.BitmapSizes.end());
  }
  for (const char* alias : {"\xCB\xCE\xCC\xE5", "\xD0\xC2\xCB\xCE\xCC\xE5", "SimSun", "NSimSun",
                            "\xBA\xDA\xCC\xE5", "SimHei"}) {  // 宋体, 新宋体, ..., 黑体
    if (byName.count(alias)) continue;
    TFontFamilyInfo info;
    info.Name = alias;
    out.push_back(info);
    byName.emplace(alias, out.size() - 1);
  }
  listed = out;
  return out;
}

}  // namespace platform
