#include "isobars.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace chartx {

double PressureField::At(Point p) const {
  double hPa = base;
  for (const PressureCentre& c : centres) {
    const double dx = p.x - c.at.x, dy = p.y - c.at.y;
    hPa += (c.hPa - base) * std::exp(-(dx * dx + dy * dy) / (2 * c.radius * c.radius));
  }
  return hPa;
}

namespace {

// The grid's samples, and the crossings of one level with its cell edges.
// An edge is named by its first corner and its direction: horizontal edges
// have even ids, vertical ones odd.
class Grid {
 public:
  Grid(const PressureField& field, double width, double height, double cell)
      : columns_(int(std::ceil(width / cell)) + 1), rows_(int(std::ceil(height / cell)) + 1) {
    for (int j = 0; j < rows_; ++j)
      for (int i = 0; i < columns_; ++i) {
        positions_.push_back({std::min(i * cell, width), std::min(j * cell, height)});
        values_.push_back(field.At(positions_.back()));
      }
  }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  double Value(int i, int j) const { return values_[Index(i, j)]; }
  double Lowest() const { return *std::min_element(values_.begin(), values_.end()); }
  double Highest() const { return *std::max_element(values_.begin(), values_.end()); }

  long HorizontalEdge(int i, int j) const { return 2L * Index(i, j); }
  long VerticalEdge(int i, int j) const { return 2L * Index(i, j) + 1; }
  bool OnBorder(long edge) const {
    const int i = int(edge / 2 % columns_), j = int(edge / 2 / columns_);
    return edge % 2 == 0 ? j == 0 || j == rows_ - 1 : i == 0 || i == columns_ - 1;
  }
  // Where the level crosses the edge, linearly between its two corners.
  Point Crossing(long edge, double level) const {
    const int i = int(edge / 2 % columns_), j = int(edge / 2 / columns_);
    const int i2 = edge % 2 == 0 ? i + 1 : i, j2 = edge % 2 == 0 ? j : j + 1;
    const double a = Value(i, j), b = Value(i2, j2);
    const double t = std::clamp((level - a) / (b - a), 0.0, 1.0);
    const Point p = positions_[Index(i, j)], q = positions_[Index(i2, j2)];
    return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
  }

 private:
  std::size_t Index(int i, int j) const { return std::size_t(j) * columns_ + i; }
  int columns_, rows_;
  std::vector<Point> positions_;
  std::vector<double> values_;
};

struct Segment {
  long from, to;  // edges
};

// Marching squares: in every cell the level cuts off the corners on its far
// side. A saddle is decided by the cell's mean, so every crossing belongs to
// exactly one segment in each of the (one or two) cells beside its edge.
std::vector<Segment> CutCells(const Grid& grid, double level) {
  std::vector<Segment> segments;
  for (int j = 0; j + 1 < grid.Rows(); ++j)
    for (int i = 0; i + 1 < grid.Columns(); ++i) {
      // Corners clockwise from the top left, and the edges between them.
      const double v[4] = {grid.Value(i, j), grid.Value(i + 1, j), grid.Value(i + 1, j + 1), grid.Value(i, j + 1)};
      const long edge[4] = {grid.HorizontalEdge(i, j), grid.VerticalEdge(i + 1, j), grid.HorizontalEdge(i, j + 1),
                            grid.VerticalEdge(i, j)};
      bool above[4];
      int count = 0;
      for (int k = 0; k < 4; ++k) count += above[k] = v[k] >= level;
      if (count == 0 || count == 4) continue;
      std::vector<long> cut;
      for (int k = 0; k < 4; ++k)
        if (above[k] != above[(k + 1) % 4]) cut.push_back(edge[k]);
      if (cut.size() == 2) {
        segments.push_back({cut[0], cut[1]});
        continue;
      }
      // A saddle: cut off each corner that differs from the cell's mean.
      const bool middle = (v[0] + v[1] + v[2] + v[3]) / 4 >= level;
      for (int k = 0; k < 4; ++k)
        if (above[k] != middle) segments.push_back({edge[(k + 3) % 4], edge[k]});
    }
  return segments;
}

// Joins the segments that share an edge into isobars: a chain starts at a
// border edge (an edge only one cell has) or, if it has none, closes on itself.
std::vector<Isobar> JoinSegments(const Grid& grid, const std::vector<Segment>& segments, int hPa) {
  std::unordered_map<long, std::vector<std::size_t>> byEdge;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    byEdge[segments[s].from].push_back(s);
    byEdge[segments[s].to].push_back(s);
  }
  std::vector<bool> used(segments.size(), false);
  std::vector<Isobar> isobars;
  auto trace = [&](std::size_t first, long start) {
    Isobar isobar{hPa, {grid.Crossing(start, hPa)}, false};
    long edge = start;
    for (std::size_t s = first;;) {
      used[s] = true;
      edge = segments[s].from == edge ? segments[s].to : segments[s].from;
      isobar.points.push_back(grid.Crossing(edge, hPa));
      if (edge == start) {
        isobar.closed = true;
        break;
      }
      std::size_t next = s;
      for (std::size_t other : byEdge[edge])
        if (!used[other]) next = other;
      if (next == s) break;  // the chart's edge
      s = next;
    }
    isobars.push_back(std::move(isobar));
  };
  for (std::size_t s = 0; s < segments.size(); ++s)
    for (long end : {segments[s].from, segments[s].to})
      if (!used[s] && grid.OnBorder(end) && byEdge[end].size() == 1) trace(s, end);
  for (std::size_t s = 0; s < segments.size(); ++s)
    if (!used[s]) trace(s, segments[s].from);
  return isobars;
}

}  // namespace

std::vector<Isobar> TraceIsobars(const PressureField& field, double width, double height, double cell, int interval) {
  const Grid grid(field, width, height, cell);
  std::vector<Isobar> isobars;
  const int lowest = int(std::ceil(grid.Lowest() / interval)) * interval;
  for (int hPa = lowest; hPa <= grid.Highest(); hPa += interval)
    for (Isobar& isobar : JoinSegments(grid, CutCells(grid, hPa), hPa)) isobars.push_back(std::move(isobar));
  return isobars;
}

}  // namespace chartx
