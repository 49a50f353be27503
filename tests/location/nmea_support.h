#pragma once
// NMEA sentences and track files for the location tests.
#include <cstdio>
#include <fstream>
#include <string>

namespace loctest {

// "$<body>*<checksum>" with the checksum NMEA requires.
inline std::string sentence(const std::string& body) {
  unsigned char x = 0;
  for (char c : body) x ^= static_cast<unsigned char>(c);
  char sum[4];
  std::snprintf(sum, sizeof sum, "%02X", x);
  return "$" + body + "*" + sum + "\r\n";
}

inline std::string writeTrack(const std::string& folder, const std::string& name, const std::string& text) {
  const std::string path = folder + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A short drive in Beijing: no fix at 09:30:00, fixes at :01 (A), :02 (B) and :05 (D); the
// epoch at :03 has a corrupted fix (bad checksum) and an invalid one, :04 nothing at all.
inline std::string beijingTrack() {
  std::string t;
  t += sentence("GPGGA,093000.00,,,,,0,00,99.9,,M,,M,,");
  t += sentence("GPRMC,093000.00,V,,,,,,,100326,,,N");
  t += "hello, not a sentence\n";
  t += sentence("GPGGA,093001.00,3954.5220,N,11623.8500,E,1,08,0.9,50.5,M,-8.0,M,,");
  t += sentence("GPRMC,093001.00,A,3954.5220,N,11623.8500,E,10.0,90.0,100326,,,A");
  t += sentence("GPGSV,3,1,11,10,63,137,17,07,61,098,15,05,59,290,20,08,54,157,30");
  t += sentence("GPRMC,093002.00,A,3954.6000,N,11623.9000,E,10.0,90.0,100326,,,A");
  std::string corrupted = sentence("GPGGA,093003.00,3954.7000,N,11624.0000,E,1,08,0.9,50.0,M,-8.0,M,,");
  corrupted[corrupted.size() - 3] = corrupted[corrupted.size() - 3] == '0' ? '1' : '0';
  t += corrupted;
  t += sentence("GPRMC,093003.00,V,3954.7000,N,11624.0000,E,,,100326,,,N");
  t += sentence("GNGGA,093005.00,3954.8000,N,11624.1000,E,2,12,0.7,51.0,M,-8.0,M,,");
  return t;
}

}  // namespace loctest
