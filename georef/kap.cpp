#include "georef/kap.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace georef {

namespace {

// 7 bits a pixel, the most the coding holds: 127 greys, index 0 unused.
constexpr int kDepth = 7;
constexpr int kGreys = (1 << kDepth) - 1;
constexpr double kDrawingUnitsPerInch = 254;
constexpr double kMetresPerInch = 0.0254;

std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

int GreyIndex(std::uint8_t grey) { return 1 + (grey * (kGreys - 1) + 127) / 255; }

// A number as BSB writes them: seven bits a byte, the first bytes with the
// top bit set, the most significant first.
void PutVarint(std::string& out, unsigned value, int firstBits = 7, unsigned firstPrefix = 0) {
  int more = 0;
  while ((value >> (firstBits + 7 * more)) != 0) ++more;
  unsigned first = firstPrefix | ((value >> (7 * more)) & ((1u << firstBits) - 1));
  if (more > 0) first |= 0x80;
  out += char(first);
  for (int i = more - 1; i >= 0; --i) out += char(((value >> (7 * i)) & 0x7F) | (i > 0 ? 0x80 : 0));
}

void PutRun(std::string& out, int index, int length) {
  // The first byte: continuation bit, the colour's index, then as many bits
  // of the run (less one) as the depth leaves.
  const int runBits = 7 - kDepth;
  PutVarint(out, unsigned(length - 1), runBits, unsigned(index) << runBits);
}

std::string Header(const image::GreyImage& chart, const Fit& fit, const std::string& name) {
  std::string error;
  const std::unique_ptr<Projector> projector = Projector::Create(fit.projection, error);
  // Longitudes as one run across the chart (170E, 190E rather than 170E,
  // 170W), so that a chart over the 180° meridian is not torn in two.
  const double centre = fit.projection.centralLongitude;
  const auto Continuous = [centre](const geo::Position& p) { return centre + WrappedLongitude(p.longitude - centre); };
  std::string h = "! TALVO radiofax chart\r\n";
  h += "VER/3.0\r\n";
  h += "BSB/NA=" + name + "\r\n";
  h += Format("    NU=,RA=%.0f,%.0f,DU=%.0f\r\n", chart.width, chart.height, kDrawingUnitsPerInch);
  const std::optional<geo::Position> middle =
      projector ? fit.PlaceAt(*projector, chart.width / 2.0, chart.height / 2.0) : std::nullopt;
  const double midLatitude = middle ? middle->latitude : 0;
  // The ground a pixel covers at the middle, and the scale that makes.
  const double metresPerPixel = std::fabs(fit.pixelToPlane.a) * std::cos(midLatitude * M_PI / 180);
  const double scale = metresPerPixel * kDrawingUnitsPerInch / kMetresPerInch;
  h += Format("KNP/SC=%.0f,GD=WGS84,PR=MERCATOR,PP=%.2f,PI=UNKNOWN,SP=UNKNOWN,SK=0.0\r\n", scale, midLatitude);
  h += Format("    TA=90.0,UN=METRES,SD=UNKNOWN,DX=%.2f,DY=%.2f\r\n", metresPerPixel, metresPerPixel);
  h += "OST/1\r\nIFM/7\r\n";
  for (int i = 1; i <= kGreys; ++i) {
    const double grey = std::round((i - 1) * 255.0 / (kGreys - 1));
    h += Format("RGB/%.0f,%.0f,%.0f,%.0f\r\n", i, grey, grey, grey);
  }
  // Reference points at raster coordinates: a pixel's corner at whole numbers.
  int n = 0;
  for (int j = 0; j < kKapReferenceGrid && projector; ++j) {
    for (int i = 0; i < kKapReferenceGrid; ++i) {
      const double u = std::round(i * (chart.width - 1) / double(kKapReferenceGrid - 1));
      const double v = std::round(j * (chart.height - 1) / double(kKapReferenceGrid - 1));
      const std::optional<geo::Position> place = fit.PlaceAt(*projector, u - 0.5, v - 0.5);
      if (!place) continue;
      h += Format("REF/%.0f,%.0f,%.0f,", ++n, u, v) + Format("%.8f,%.8f\r\n", place->latitude, Continuous(*place));
    }
  }
  const double corners[4][2] = {{0, 0}, {double(chart.width), 0}, {double(chart.width), double(chart.height)},
                                 {0, double(chart.height)}};
  int k = 0;
  for (const auto& c : corners) {
    const std::optional<geo::Position> place = projector ? fit.PlaceAt(*projector, c[0] - 0.5, c[1] - 0.5) : std::nullopt;
    if (place) h += Format("PLY/%.0f,%.8f,%.8f\r\n", ++k, place->latitude, Continuous(*place));
  }
  h += "DTM/0.0,0.0\r\n";
  return h;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
}

}  // namespace

std::string KapBytes(const image::GreyImage& chart, const Fit& fit, const std::string& name) {
  std::string out = Header(chart, fit, name);
  out += '\x1A';
  out += '\0';
  out += char(kDepth);
  std::vector<std::uint32_t> rowStarts;
  for (int y = 0; y < chart.height; ++y) {
    rowStarts.push_back(std::uint32_t(out.size()));
    PutVarint(out, unsigned(y + 1));
    const std::uint8_t* row = chart.Row(y);
    for (int x = 0; x < chart.width;) {
      const int index = GreyIndex(row[x]);
      int length = 1;
      while (x + length < chart.width && GreyIndex(row[x + length]) == index) ++length;
      // A run whose last byte would be 0 is split: a 0 reads as the row's end to some readers.
      if (length > 1 && (length - 1) % 128 == 0) {
        PutRun(out, index, length - 1);
        PutRun(out, index, 1);
      } else {
        PutRun(out, index, length);
      }
      x += length;
    }
    out += '\0';
  }
  const std::uint32_t table = std::uint32_t(out.size());
  for (std::uint32_t start : rowStarts) PutBigEndian(out, start);
  PutBigEndian(out, table);
  return out;
}

std::string WriteKap(const std::string& path, const image::GreyImage& chart, const Fit& fit, const std::string& name) {
  if (fit.projection.kind != ProjectionKind::kMercator || fit.pixelToPlane.b != 0 || fit.pixelToPlane.d != 0)
    return path + ": a KAP chart must be upright Mercator";
  if (chart.width <= 0 || chart.height <= 0) return path + ": the chart is empty";
  const std::string bytes = KapBytes(chart, fit, name);
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return path + ": cannot write the KAP file";
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return path + ": cannot write the KAP file";
  }
  return {};
}

}  // namespace georef
