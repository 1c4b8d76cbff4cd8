// Pictures of the builder: a cairo ARGB surface with the conversions to the
// data folder's picture files (24-bit BMP, JPEG) and to their alpha masks.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qc {

class TArtImage {
 public:
  TArtImage(int w, int h);
  ~TArtImage();
  TArtImage(const TArtImage&) = delete;
  TArtImage& operator=(const TArtImage&) = delete;
  TArtImage(TArtImage&& o) noexcept;

  int Width() const { return w_; }
  int Height() const { return h_; }
  cairo_surface_t* Surface() const { return s_; }
  // A fresh drawing context (the caller destroys it).
  cairo_t* Context() const { return cairo_create(s_); }

  // Straight (not premultiplied) pixel values, 0..255.
  struct TPixel {
    std::uint8_t R, G, B, A;
  };
  TPixel Get(int x, int y) const;
  void Set(int x, int y, TPixel p);

  // The picture's colours without their alpha: each pixel's colour divided by
  // its alpha; fully transparent pixels take the colour of their nearest
  // drawn neighbours (so a JPEG of it has no dark fringes), or Fill.
  std::vector<std::uint8_t> ColourRgb(TPixel fill = {0, 0, 0, 255}) const;
  // Colours laid over an opaque colour (what an opaque copy shows).
  std::vector<std::uint8_t> FlatRgb(TPixel back) const;
  // The alpha channel as a grey picture (the mask files).
  std::vector<std::uint8_t> MaskRgb() const;
  // Copies a rectangle of Src to (x, y).
  void Paste(const TArtImage& src, int sx, int sy, int w, int h, int x, int y);
  // Debug copy for viewing (PNG).
  void WritePng(const std::string& path) const;

 private:
  int w_, h_;
  cairo_surface_t* s_;
};

std::vector<std::uint8_t> EncodeBmp(const std::vector<std::uint8_t>& rgb, int w, int h);
std::vector<std::uint8_t> EncodeJpeg(const std::vector<std::uint8_t>& rgb, int w, int h, int quality = 95);

// The PNG copy of a picture file of the data folder (Bytes as EncodeBmp or
// EncodeJpeg made them, before scrambling), written to Path. False when the
// bytes are not such a picture or the file cannot be written.
bool WritePictureCopy(const std::vector<std::uint8_t>& Bytes, bool Jpeg, const std::string& Path);

// The file of the font that fontconfig gives for Family; empty when the
// family is not installed (fontconfig would substitute another).
std::string FindFontFile(const std::string& Family);

// Gives back the font caches of cairo and fontconfig, once no cairo object
// is left (the builder and its tests run under the leak checker).
void ReleaseArtCaches();

// Cairo helpers.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void SetRgb(cairo_t* cr, std::uint32_t rgb, double alpha = 1.0);
// Text centred on (cx, cy) (the ink box's centre); returns the ink width.
double CentredText(cairo_t* cr, const std::string& family, bool bold, double size, const std::string& utf8,
                   double cx, double cy, double strokeWidth = 0.0);
// The ink extents of a text: width, height.
void TextInk(cairo_t* cr, const std::string& family, bool bold, double size, const std::string& utf8, double& w,
             double& h);

}  // namespace qc
