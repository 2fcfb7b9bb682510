// A small made-up schedule for the on-the-air tests, with each case the
// model must tell apart.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "schedule/schedule.h"

namespace talvo::testing {

// A carrier frequency as published, in kHz.
inline schedule::Frequency Freq(std::string callsign, const char* khz, std::string tx,
                                Sideband sideband = Sideband::kUsb, bool ended = false) {
  const int64_t hz = KiloHertzToHertz(khz);
  return {std::move(callsign), hz, schedule::Dial{DialHertz(hz, Reference::kCarrier, sideband), sideband}, ended,
          std::move(tx), {}};
}

// Alpha: three products, one of them across midnight's neighbourhood, every
// kind of TX-time, a frequency the facts say ended, and map areas: one for
// its 0000/1200 charts, two for 0010, none for 2350.  Bravo: a marker, no schedule.  Charlie: its only
// frequency is off the air at its only product's start.
inline schedule::Schedule SmallSchedule() {
  schedule::Station alpha{"Alpha", "D", {"0000 1200", "0010", "", "", "", "2350 bad 12-14", ""}, {}, {}};
  alpha.frequencies = {Freq("AAA", "4000", "ALL"), Freq("AAB", "8000", "2200-0200"),
                       Freq("AAC", "9000", "ended 2007"), Freq("AAD", "10000", "-", Sideband::kLsb),
                       Freq("AAE", "11000", "ALL", Sideband::kUsb, true)};
  alpha.areas = {"Alpha", "made up", {}, {}};
  for (const char* area : {"N 20N 70N 135E 115W mercator 20N - 70N, 115W - 135E", "S 10S 20N 150E 150W - EQ"})
    alpha.areas.areas.push_back(*ParseAreaLine(area).area);
  for (const char* chart : {"0000/1200 N SURFACE ANALYSIS", "0010 N/S SURFACE PROGNOSIS"})
    alpha.areas.charts.push_back(*ParseChartLine(chart).chart);
  schedule::Station bravo{"Bravo", "G", {}, {Freq("BBB", "5000", "ALL")}, {}};
  schedule::Station charlie{"Charlie", "USA", {"1200", "", "", "", "", "", ""}, {Freq("CCC", "6000", "0000-1100")}, {}};
  return schedule::Schedule({alpha, bravo, charlie});
}

inline std::chrono::sys_seconds Utc(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
  using namespace std::chrono;
  return sys_days(year_month_day(year(y), month(mo), day(d))) + hours(h) + minutes(mi) + seconds(s);
}

inline schedule::Instant Minute(int y, unsigned mo, unsigned d, int h, int mi) {
  return std::chrono::floor<std::chrono::minutes>(Utc(y, mo, d, h, mi));
}

}  // namespace talvo::testing
