#include "sample_chart.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "coastline.h"
#include "font.h"

namespace chartx {

namespace {

constexpr double kPi = std::numbers::pi;

struct Box {
  double left, top, right, bottom;
  bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

std::vector<Point> Project(const PolarStereographic& projection, std::initializer_list<LatLon> places) {
  std::vector<Point> points;
  for (LatLon place : places) points.push_back(projection.ToChart(place));
  return points;
}

// The fronts of the three frontal systems, each path drawn so that its
// symbols face the way the front moves.
std::vector<Front> SampleFronts(const PolarStereographic& p) {
  using K = FrontKind;
  return {
      // The deep low south of Iceland: its occlusion, warm front over the
      // British Isles and the cold front trailing to the subtropics.
      {K::Occluded, Project(p, {{61, -28}, {60.3, -22}, {58.6, -17}, {56.5, -14}})},
      {K::Warm, Project(p, {{56.5, -14}, {55.2, -9}, {53.6, -4}, {52.2, 1}, {51.2, 5}})},
      {K::Cold, Project(p, {{56.5, -14}, {52, -17.5}, {47, -21.5}, {42, -27}, {37, -34}, {33, -42}})},
      // The low off Norway, its cold front across the continent.
      {K::Occluded, Project(p, {{65.6, 6.5}, {64.5, 11}, {62.5, 14}})},
      {K::Warm, Project(p, {{62.5, 14}, {61.3, 20}, {59.4, 26}, {57.5, 31}})},
      {K::Cold, Project(p, {{62.5, 14}, {58.5, 11}, {54.5, 8}, {50.5, 4}, {47.2, -1.5}, {45, -7}})},
      // The low over Labrador.
      {K::Warm, Project(p, {{56.6, -57}, {54.8, -51}, {52.5, -44}})},
      {K::Cold, Project(p, {{56.6, -57}, {51, -60.5}, {46, -64}, {41, -69}})},
  };
}

struct CentreSpec {
  bool high;
  LatLon at;
  int hPa;
  double radius;
};

constexpr CentreSpec kCentres[] = {
    {false, {61, -28}, 964, 160}, {false, {66, 8}, 974, 90},    {false, {57, -60}, 982, 80},
    {true, {37, -17}, 1030, 280}, {true, {52, 32}, 1030, 240},  {true, {41, -82}, 1026, 220},
    {false, {43, 9}, 990, 80},
};

// Frances, far south-west of the Azores high: small, with a few tight isobars.
constexpr Point kFrances{280, 930};
constexpr int kFrancesHPa = 1000;

std::vector<Point> Parallel(const PolarStereographic& p, double lat) {
  std::vector<Point> line;
  for (int lon = -180; lon <= 180; ++lon) line.push_back(p.ToChart({lat, double(lon)}));
  return line;
}

std::vector<Point> Meridian(const PolarStereographic& p, double lon) {
  std::vector<Point> line;
  for (int lat = 0; lat <= 90; lat += 2) line.push_back(p.ToChart({double(lat), lon}));
  return line;
}

// A row of character cells: `length` cells from `column` on.
struct CellSpan {
  int column, row, length;
};

Box LabelBox(std::string_view text, Point centre, double height) {
  const double w = TextWidth(text, height) + height * 0.6, h = height * 1.5;
  return {centre.x - w / 2, centre.y - h / 2, centre.x + w / 2, centre.y + h / 2};
}

bool InsideChart(const Box& box, double margin) {
  return box.left > margin && box.top > margin && box.right < kChartWidth - margin && box.bottom < kChartHeight - margin;
}

// Draws in chart units onto a bitmap: the chart scaled to fit and centred.
// Given character cells, it hands lettering too small for dots back as labels.
class Painter {
 public:
  Painter(int width, int height, const TextCells* cells = nullptr, std::vector<CellLabel>* labels = nullptr)
      : bitmap(width, height),
        scale_(std::min(width / kChartWidth, height / kChartHeight)),
        offset_{(width - kChartWidth * scale_) / 2, (height - kChartHeight * scale_) / 2},
        cells_(cells),
        labels_(labels) {}

  Bitmap bitmap;

  Point Pixel(Point at) const { return {offset_.x + at.x * scale_, offset_.y + at.y * scale_}; }
  double Pixels(double units) const { return units * scale_; }
  // A line is never thinner than one pixel, however small the chart.
  double Pen(double units) const { return std::max(1.0, units * scale_); }

  void Line(const std::vector<Point>& points, double width) {
    for (std::size_t i = 1; i < points.size(); ++i) DrawLine(bitmap, Pixel(points[i - 1]), Pixel(points[i]), Pen(width));
  }
  // Dashes of `on` and gaps of `off` units, each at least a pixel or two.
  void Dashed(const std::vector<Point>& points, double on, double off) {
    const double dash = std::max(1.0, Pixels(on)), gap = std::max(2.0, Pixels(off));
    double phase = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const Point a = Pixel(points[i - 1]), b = Pixel(points[i]);
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      for (double s = 0; s < length;) {
        const double step = std::min(length - s, phase < dash ? dash - phase : dash + gap - phase);
        if (phase < dash) {
          const Point p{a.x + (b.x - a.x) * s / length, a.y + (b.y - a.y) * s / length};
          const Point q{a.x + (b.x - a.x) * (s + step) / length, a.y + (b.y - a.y) * (s + step) / length};
          DrawLine(bitmap, p, q, 1);
        }
        s += step;
        phase = std::fmod(phase + step, dash + gap);
      }
    }
  }
  void Polygon(const std::vector<Point>& outline, bool black = true) {
    std::vector<Point> pixels;
    for (Point p : outline) pixels.push_back(Pixel(p));
    FillPolygon(bitmap, pixels, black);
  }
  void Disc(Point centre, double radius, bool black = true) { FillDisc(bitmap, Pixel(centre), Pixels(radius), black); }
  void Fill(Box box, bool black) {
    const Point a = Pixel({box.left, box.top}), b = Pixel({box.right, box.bottom});
    bitmap.FillRect(int(std::floor(a.x)), int(std::floor(a.y)), int(std::ceil(b.x)), int(std::ceil(b.y)), black);
  }
  void Frame(Box box, double width) {
    const Point corners[] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom},
                             {box.left, box.top}};
    Line({std::begin(corners), std::end(corners)}, width);
  }
  // Lettering is legible from five pixels up; where it can be written in
  // characters instead, it is drawn in dots only from four cells up.
  bool InDots(double height) const { return cells_ ? Pixels(height) >= 4 * cells_->height : Pixels(height) >= 5; }
  bool InCells(double height) const { return cells_ && !InDots(height); }

  // The cells of `text` centred on `centre`, or starting in the cell of `left`.
  CellSpan Centred(std::string_view text, Point centre) const {
    const Point p = Pixel(centre);
    const int length = int(text.size());
    return {int(std::lround(p.x / cells_->width - length / 2.0)), int(std::floor(p.y / cells_->height)), length};
  }
  CellSpan From(std::string_view text, Point left) const {
    const Point p = Pixel(left);
    return {int(std::floor(p.x / cells_->width)), int(std::floor(p.y / cells_->height)), int(text.size())};
  }
  // The cells in chart units.
  Box Units(CellSpan s) const {
    const double w = cells_->width, h = cells_->height;
    return {(s.column * w - offset_.x) / scale_, (s.row * h - offset_.y) / scale_,
            ((s.column + s.length) * w - offset_.x) / scale_, ((s.row + 1) * h - offset_.y) / scale_};
  }
  bool Within(CellSpan s, const Box& box) const {
    const Box u = Units(s);
    return u.left >= box.left && u.top >= box.top && u.right <= box.right && u.bottom <= box.bottom;
  }
  // Clear of the chart's frame line.
  bool InsideFrame(CellSpan s) const { return InsideChart(Units(s), Pen(5) / Pixels(1)); }
  bool Blank(CellSpan s) const {
    for (int y = s.row * cells_->height; y < (s.row + 1) * cells_->height; ++y)
      for (int x = s.column * cells_->width; x < (s.column + s.length) * cells_->width; ++x)
        if (bitmap.Black(x, y)) return false;
    return true;
  }
  void Write(std::string_view text, CellSpan s) {
    labels_->push_back({std::string(text), s.column * cells_->width, s.row * cells_->height});
  }
  void Text(std::string_view text, Point at, double height) { DrawText(bitmap, text, Pixel(at), Pixels(height)); }
  // The text on a white ground that cuts the lines under it.
  void Label(std::string_view text, Box box, double height) {
    Fill(box, false);
    Text(text, {box.left + (box.right - box.left - TextWidth(text, height)) / 2, box.top + (box.bottom - box.top - height) / 2},
         height);
  }

 private:
  double scale_;
  Point offset_;
  const TextCells* cells_;
  std::vector<CellLabel>* labels_;
};

// Where along the polyline the arc length `s` falls, and the way it runs there.
struct Station {
  Point at, along;
};
Station StationAt(const std::vector<Point>& points, double s) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point a = points[i - 1], b = points[i];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length > 0 && (s <= length || i + 1 == points.size())) {
      const double t = std::min(s / length, 1.0);
      return {{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, {(b.x - a.x) / length, (b.y - a.y) / length}};
    }
    s -= length;
  }
  return {points.back(), {1, 0}};
}

double Length(const std::vector<Point>& points) {
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  return length;
}

// Triangles for a cold front, half discs for a warm one, the two in turn for
// an occlusion, on the left of the path.
void DrawFront(Painter& painter, const Front& front) {
  painter.Line(front.path, 5);
  // Symbols keep a size a viewer can tell apart on a small chart.
  const double size = std::max(26.0, 6 / std::max(painter.Pixels(1), 1e-9));
  const double spacing = size * 2.6, length = Length(front.path);
  int index = 0;
  for (double s = spacing * 0.6; s + size / 2 < length; s += spacing, ++index) {
    const Station mid = StationAt(front.path, s);
    const Point left{mid.along.y, -mid.along.x};
    const bool triangle = front.kind == FrontKind::Cold || (front.kind == FrontKind::Occluded && index % 2 == 0);
    if (triangle) {
      const Station a = StationAt(front.path, s - size / 2), b = StationAt(front.path, s + size / 2);
      painter.Polygon({a.at, b.at, {mid.at.x + left.x * size * 0.8, mid.at.y + left.y * size * 0.8}});
    } else {
      std::vector<Point> half;
      for (int k = 0; k <= 16; ++k) {
        const double angle = kPi * k / 16;
        const double along = std::cos(angle) * size / 2, out = std::sin(angle) * size / 2;
        half.push_back({mid.at.x + mid.along.x * along + left.x * out, mid.at.y + mid.along.y * along + left.y * out});
      }
      painter.Polygon(half);
    }
  }
}

// The tropical cyclone sign: a black eye in a ring with two arms curling
// away from it on opposite sides.
void DrawHurricane(Painter& painter, Point centre) {
  const double r = std::max(14.0, 3 / std::max(painter.Pixels(1), 1e-9));
  painter.Disc(centre, r);
  painter.Disc(centre, r * 0.45, false);
  for (double start : {-kPi / 2, kPi / 2}) {
    std::vector<Point> arm;
    for (int k = 0; k <= 12; ++k) {
      const double t = 1.6 * k / 12, radius = r * (0.9 + 0.9 * t);
      arm.push_back({centre.x + radius * std::cos(start + t), centre.y + radius * std::sin(start + t)});
    }
    painter.Line(arm, r * 0.45);
  }
}

// Climbs (or for a low descends) the field from `start` in steps of two
// units until no neighbour is higher (lower).
Point Extreme(const PressureField& field, Point start, bool high) {
  Point at = start;
  for (int step = 0; step < 2000; ++step) {
    Point best = at;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const Point next{at.x + 2 * dx, at.y + 2 * dy};
        if ((field.At(next) > field.At(best)) == high && field.At(next) != field.At(best)) best = next;
      }
    if (best.x == at.x && best.y == at.y) break;
    at = best;
  }
  return at;
}

// The highs and lows alone, without the troughs along the fronts.
PressureField CentresOnly() {
  const PolarStereographic projection = SampleProjection();
  PressureField field;
  for (const CentreSpec& c : kCentres) field.centres.push_back({projection.ToChart(c.at), double(c.hPa), c.radius});
  field.centres.push_back({kFrances, double(kFrancesHPa), 40});
  return field;
}

}  // namespace

PressureField SamplePressure() {
  const PolarStereographic projection = SampleProjection();
  PressureField field = CentresOnly();
  // A shallow trough along every front bends the isobars where they cross it.
  for (const Front& front : SampleFronts(projection))
    for (std::size_t i = 1; i < front.path.size(); ++i) field.centres.push_back({front.path[i], field.base - 3, 60});
  return field;
}

bool BuildSampleChart(SampleChart& chart, std::string& error) {
  const PolarStereographic projection = SampleProjection();
  const std::vector<Coastline> coasts = ParseCoastlines(EmbeddedCoastlines(), error);
  if (coasts.empty()) {
    if (error.empty()) error = "no coastlines";
    return false;
  }
  chart = {};
  for (const Coastline& coast : coasts) {
    std::vector<Point> line;
    for (LatLon place : coast) line.push_back(projection.ToChart(place));
    chart.coastlines.push_back(std::move(line));
  }
  for (int lat = 10; lat <= 80; lat += 10) chart.parallels.push_back(Parallel(projection, lat));
  for (int lon = -180; lon < 180; lon += 10) chart.meridians.push_back(Meridian(projection, lon));
  // The neighbours of a high or low shift its peak and change its pressure:
  // its letter goes where the centres' field peaks (the troughs along the
  // fronts would lead a low down into the next), labelled with the pressure there.
  const PressureField field = SamplePressure();
  for (const CentreSpec& c : kCentres) {
    const Point at = Extreme(CentresOnly(), projection.ToChart(c.at), c.high);
    chart.centres.push_back({c.high, at, int(std::lround(field.At(at)))});
  }
  chart.isobars = TraceIsobars(field, kChartWidth, kChartHeight, 8, 4);
  chart.fronts = SampleFronts(projection);
  chart.hurricane = kFrances;
  return true;
}

namespace {

// The chart, its lettering in dots or (given cells) in characters, most
// important first: the title block, the highs and lows with their pressure,
// Frances, the isobars' pressures, the latitudes and longitudes.
Bitmap Draw(const SampleChart& chart, Painter& painter) {
  const PolarStereographic projection = SampleProjection();

  for (const auto& line : chart.parallels) painter.Dashed(line, 6, 6);
  for (const auto& line : chart.meridians) painter.Dashed(line, 6, 6);
  for (const auto& line : chart.coastlines) painter.Line(line, 2);
  // On a small chart every isobar would run into its neighbours: only every
  // second or fourth is drawn there.
  const int shown = painter.Pixels(1) >= 0.3 ? 4 : painter.Pixels(1) >= 0.15 ? 8 : 16;
  for (const Isobar& isobar : chart.isobars)
    if (isobar.hPa % shown == 0) painter.Line(isobar.points, 3);
  for (const Front& front : chart.fronts) DrawFront(painter, front);
  DrawHurricane(painter, chart.hurricane);

  // Paper beyond the chart's edge stays blank.
  painter.Fill({-kChartWidth, -kChartHeight, 2 * kChartWidth, 0}, false);
  painter.Fill({-kChartWidth, kChartHeight, 2 * kChartWidth, 2 * kChartHeight}, false);
  painter.Fill({-kChartWidth, 0, 0, kChartHeight}, false);
  painter.Fill({kChartWidth, 0, 2 * kChartWidth, kChartHeight}, false);

  std::vector<Box> taken;
  const auto free = [&](const Box& box) {
    return std::none_of(taken.begin(), taken.end(), [&](const Box& other) { return other.Overlaps(box); });
  };
  // In characters a label keeps a blank cell from its neighbours on either side.
  const auto freeCells = [&](CellSpan s) {
    return painter.InsideFrame(s) && free(painter.Units({s.column - 1, s.row, s.length + 2}));
  };
  const auto writeCells = [&](std::string_view text, CellSpan s) {
    painter.Write(text, s);
    taken.push_back(painter.Units(s));
  };

  // The title block, top left over the land where nothing is forecast.
  const Box title{14, 14, 600, 160};
  taken.push_back(title);
  painter.Fill(title, false);
  painter.Frame(title, 4);
  struct TitleLine {
    std::string_view text;
    double top, height;
  };
  constexpr TitleLine kTitle[] = {{"SURFACE FORECAST  FSXX", 30, 24},
                                  {"EGRR BRACKNELL", 68, 18},
                                  {"T+24  VT 1200Z TUE 27 OCT 1992", 96, 18},
                                  {"ISOBARS AT 4 HPA INTERVALS", 124, 14}};
  if (painter.InDots(18)) {
    for (const TitleLine& line : kTitle) painter.Text(line.text, {34, line.top}, line.height);
  } else if (painter.InCells(18)) {
    // A line a row inside the frame; one too long for it is left out.
    const CellSpan first = painter.From("", {34, title.top});
    int row = first.row;
    const auto inside = [&](CellSpan s) { return painter.Within(s, title) && painter.Blank(s); };
    for (const TitleLine& line : kTitle) {
      while (painter.Units({first.column, row, 1}).bottom <= title.bottom && !inside({first.column, row, 1})) ++row;
      if (!inside({first.column, row, 1})) break;
      const CellSpan span{first.column, row, int(line.text.size())};
      if (inside(span)) {
        painter.Write(line.text, span);
        ++row;
      }
    }
  }

  // H and L stay readable even on the smallest chart: the eye looks for them first.
  for (const Centre& c : chart.centres) {
    const double letter = std::max(56.0, 7 / std::max(painter.Pixels(1), 1e-9));
    const std::string_view mark = c.high ? "H" : "L";
    const std::string value = std::to_string(c.hPa);
    Point below;  // where the pressure goes
    if (painter.InCells(letter)) {
      const CellSpan at = painter.Centred(mark, c.at);
      if (painter.InsideFrame(at)) writeCells(c.high ? " H " : " L ", {at.column - 1, at.row, 3});
      below = {c.at.x, painter.Units(at).bottom + 1};
    } else {
      const Box box = LabelBox(mark, c.at, letter);
      painter.Label(mark, box, letter);
      taken.push_back(box);
      below = {c.at.x, box.bottom + 14};
    }
    if (painter.InDots(20)) {
      const Box under = LabelBox(value, below, 20);
      painter.Label(value, under, 20);
      taken.push_back(under);
    } else if (painter.InCells(20)) {
      const CellSpan under = painter.Centred(value, below);
      if (freeCells(under)) writeCells(value, under);
    }
  }

  // Labels keep off the fronts.
  for (const Front& front : chart.fronts)
    for (double s = 0, length = Length(front.path); s <= length; s += 10) {
      const Point at = StationAt(front.path, s).at;
      taken.push_back({at.x - 14, at.y - 14, at.x + 14, at.y + 14});
    }
  // The hurricane's own isobars are too tight to carry labels.
  taken.push_back({chart.hurricane.x - 130, chart.hurricane.y - 130, chart.hurricane.x + 130, chart.hurricane.y + 130});
  if (painter.InDots(22)) {
    const Box name = LabelBox("FRANCES", {chart.hurricane.x + 40, chart.hurricane.y + 110}, 22);
    painter.Label("FRANCES", name, 22);
    taken.push_back(name);
  } else if (painter.InCells(22)) {
    // Under the sign, or above it where the chart ends below.
    for (double dy : {110.0, -110.0}) {
      const CellSpan name = painter.Centred("FRANCES", {chart.hurricane.x + 40, chart.hurricane.y + dy});
      if (!painter.InsideFrame(name)) continue;
      writeCells("FRANCES", name);
      break;
    }
  }

  // Each isobar's pressure where its label finds room: the middle first,
  // then further out along the line.
  if (painter.InDots(18) || painter.InCells(18)) {
    for (const Isobar& isobar : chart.isobars) {
      const double length = Length(isobar.points);
      if (length < 240 || isobar.hPa % shown) continue;
      const std::string text = std::to_string(isobar.hPa);
      for (double at : {0.5, 0.35, 0.65, 0.2, 0.8, 0.1, 0.9}) {
        const Point on = StationAt(isobar.points, length * at).at;
        if (painter.InCells(18)) {
          const CellSpan span = painter.Centred(text, on);
          if (!freeCells(span)) continue;
          writeCells(text, span);
          break;
        }
        const Box box = LabelBox(text, on, 18);
        if (!InsideChart(box, 30) || !free(box)) continue;
        painter.Label(text, box, 18);
        taken.push_back(box);
        break;
      }
    }
  }

  // Inset by the pen's half width, so the frame's last line is on the paper.
  const double inset = painter.Pen(5) / 2 / painter.Pixels(1);
  // Latitudes along 40 W and 20 E, longitudes along the bottom edge.
  if (painter.InDots(14)) {
    for (double lon : {-40.0, 20.0})
      for (int lat = 30; lat <= 70; lat += 10) {
        const Point at = projection.ToChart({double(lat), lon});
        const std::string text = std::to_string(lat) + "N";
        const Box box{at.x + 4, at.y - 20, at.x + 8 + TextWidth(text, 14), at.y - 4};
        if (!InsideChart(box, 10) || !free(box)) continue;
        painter.Label(text, box, 14);
      }
  } else if (painter.InCells(14)) {
    for (double lon : {-40.0, 20.0})
      for (int lat = 30; lat <= 70; lat += 10) {
        const std::string text = std::to_string(lat) + "N";
        CellSpan span = painter.From(text, projection.ToChart({double(lat), lon}));
        ++span.column;  // right of the meridian
        if (freeCells(span)) writeCells(text, span);
      }
  }
  if (painter.InDots(14) || painter.InCells(14)) {
    // In characters, the row just above the frame's.
    const double edge = painter.InDots(14) ? kChartHeight - 18
                                           : painter.Units(painter.From("", {0, kChartHeight - inset})).top - 1;
    for (int lon = -60; lon <= 20; lon += 10) {
      // Where the meridian meets a line just above the bottom edge.
      double lat = 5;
      while (lat < 60 && projection.ToChart({lat, double(lon)}).y > std::min(edge, kChartHeight - 24.0)) lat += 0.05;
      const Point at = projection.ToChart({lat, double(lon)});
      const std::string text = lon < 0 ? std::to_string(-lon) + "W" : lon > 0 ? std::to_string(lon) + "E" : "0";
      if (painter.InDots(14)) {
        const Box box = LabelBox(text, {at.x, kChartHeight - 18}, 14);
        if (InsideChart(box, 2)) painter.Label(text, box, 14);
      } else {
        const CellSpan span = painter.Centred(text, {at.x, edge});
        if (freeCells(span)) writeCells(text, span);
      }
    }
  }

  painter.Frame({inset, inset, kChartWidth - inset, kChartHeight - inset}, 5);
  return std::move(painter.bitmap);
}

}  // namespace

Bitmap DrawSampleChart(const SampleChart& chart, int width, int height) {
  Painter painter(width, height);
  return Draw(chart, painter);
}

Bitmap DrawSampleChart(const SampleChart& chart, int width, int height, TextCells cells, std::vector<CellLabel>& labels) {
  labels.clear();
  Painter painter(width, height, &cells, &labels);
  return Draw(chart, painter);
}

}  // namespace chartx
