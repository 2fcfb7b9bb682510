#!/usr/bin/env python3
"""Reduces a Natural Earth land outline to the coastline file chartx embeds.

Source: the npm package world-atlas 2.0.2 (ISC licence), file land-50m.json,
Natural Earth 1:50m land boundaries, version 4.1.0 (public domain):

    cd /tmp && npm pack world-atlas@2 && tar xzf world-atlas-2.0.2.tgz
    python3 tools/chartx/reduce_coastline.py package/land-50m.json tools/chartx/coastline.dat

The TopoJSON arcs are decoded (delta-coded, quantized) and joined into the
land's rings; the rings are cut to the longitude/latitude box the chart can
show, simplified (Douglas-Peucker) and written in hundredths of a degree: one
polyline a line, the first point absolute and every later one as a
difference to the one before.
Python 3 standard library only.
"""
import json
import math
import sys

# Every point the chart can show lies in this box (see the chart's projection).
WEST, EAST, SOUTH, NORTH = -130.0, 90.0, 5.0, 90.0
TOLERANCE = 0.08   # degrees a simplified line may stray from the outline
SMALLEST = 0.4     # degrees: islands smaller than this across are left out


def decode_arcs(topology):
    (sx, sy), (tx, ty) = topology["transform"]["scale"], topology["transform"]["translate"]
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x * sx + tx, y * sy + ty))
        arcs.append(points)
    return arcs


def rings(topology, arcs):
    """Every ring of the land polygons as one list of points; an arc index
    ~i stands for arc i reversed."""
    def ring(indexes):
        points = []
        for i in indexes:
            arc = arcs[i] if i >= 0 else arcs[~i][::-1]
            points += arc if not points else arc[1:]
        return points
    for geometry in topology["objects"]["land"]["geometries"]:
        polygons = geometry["arcs"] if geometry["type"] == "MultiPolygon" else [geometry["arcs"]]
        for polygon in polygons:
            for indexes in polygon:
                yield ring(indexes)


def inside(point):
    lon, lat = point
    return WEST <= lon <= EAST and SOUTH <= lat <= NORTH


def cut_to_box(points):
    """The runs of an arc inside the box, each with one point beyond either end
    so the line reaches the box's edge."""
    runs, run = [], []
    for i, point in enumerate(points):
        if inside(point):
            if not run and i > 0:
                run.append(points[i - 1])
            run.append(point)
        elif run:
            run.append(point)
            runs.append(run)
            run = []
    if run:
        runs.append(run)
    return runs


def simplify(points, tolerance):
    if len(points) < 3:
        return points
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    stack = [(0, len(points) - 1)]
    while stack:
        first, last = stack.pop()
        (ax, ay), (bx, by) = points[first], points[last]
        length = math.hypot(bx - ax, by - ay)
        farthest, distance = None, tolerance
        for i in range(first + 1, last):
            px, py = points[i]
            if length == 0:
                d = math.hypot(px - ax, py - ay)
            else:
                d = abs((bx - ax) * (ay - py) - (ax - px) * (by - ay)) / length
            if d > distance:
                farthest, distance = i, d
        if farthest is not None:
            keep[farthest] = True
            stack += [(first, farthest), (farthest, last)]
    return [p for p, k in zip(points, keep) if k]


def extent(points):
    lons = [p[0] for p in points]
    lats = [p[1] for p in points]
    return max(max(lons) - min(lons), max(lats) - min(lats))


def main(source, target):
    with open(source) as f:
        topology = json.load(f)
    lines = []
    for outline in rings(topology, decode_arcs(topology)):
        if extent(outline) < SMALLEST:
            continue
        for run in cut_to_box(outline):
            run = simplify(run, TOLERANCE)
            points = []
            for lon, lat in run:
                q = (round(lon * 100), round(lat * 100))
                if not points or points[-1] != q:
                    points.append(q)
            if len(points) >= 2:
                lines.append(points)
    with open(target, "w") as out:
        out.write("# Coastlines for chartx: Natural Earth 1:50m land (public domain) from\n")
        out.write("# world-atlas 2.0.2 (ISC), reduced by reduce_coastline.py. One polyline a\n")
        out.write("# line in hundredths of a degree: lon lat, then differences to the point before.\n")
        for points in lines:
            fields = [points[0][0], points[0][1]]
            for (x0, y0), (x1, y1) in zip(points, points[1:]):
                fields += [x1 - x0, y1 - y0]
            out.write(" ".join(str(v) for v in fields) + "\n")
    print(f"{len(lines)} lines, {sum(len(p) for p in lines)} points", file=sys.stderr)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: reduce_coastline.py LAND.json OUT.dat")
    main(sys.argv[1], sys.argv[2])
