/*
 * Tests two things: turning NMEA text into a track of fixes, and the replaying position source
 * that paces those fixes on the harness's virtual clock. parseNmeaTrack is fed the Beijing drive
 * and a set of edge-case sentences. Only sentences that give a valid fix should survive, each
 * tagged with its whole-second offset from the first fix. The replay tests attach Recorder
 * subscribers, advance the harness and count the fixes and errors that arrive. They expect nothing
 * during subscribe, fixes due by offset, a stop when the last subscriber leaves, and on restart
 * the track resuming where virtual time has carried it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "nmea_support.h"
#include "platform/foundation/clock.h"
#include "platform/location/nmea.h"
#include "platform/location/position_source.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::location;
using loctest::sentence;

namespace {
// Degrees from NMEA "ddmm.mmmm".
double dm(double degrees, double minutes) { return degrees + minutes / 60.0; }

// Collects whatever one subscription delivers. owner is the lifetime token handed to subscribe, so
// resetting it lets a test check that a subscription whose owner is gone gets dropped.
struct Recorder {
  std::shared_ptr<int> owner = std::make_shared<int>(0);
  std::vector<PositionFix> fixes;
  std::vector<LocationError> errors;
  // The callbacks capture this, so the Recorder must stay at its address for as long as the
  // subscription lives.
  PositionSource::SubscriptionId follow(PositionSource& source) {
    return source.subscribe(
        owner, [this](const PositionFix& f) { fixes.push_back(f); },
        [this](const LocationError& e) { errors.push_back(e); });
  }
};
}  // namespace

// Epochs in the Beijing track are :00 (no fix), :01, :02, :03 (checksum-broken GGA plus an RMC
// with status V) and :05. The test expects three fixes with offsets counted from :01, so 0, 1 and
// 4. The GGA and RMC of :01 merge into one fix: altitude comes from GGA, speed and course from
// RMC.
TEST(Nmea, TrackYieldsOnlyRealFixesWithTheirTimeSteps) {
  fstest::Harness h;
  const auto track = parseNmeaTrack(loctest::beijingTrack());
  ASSERT_EQ(track.size(), 3u);
  EXPECT_NEAR(track[0].fix.coordinate.latitude, dm(39, 54.5220), 1e-9);
  EXPECT_NEAR(track[0].fix.coordinate.longitude, dm(116, 23.8500), 1e-9);
  EXPECT_NEAR(*track[0].fix.altitude, 50.5, 1e-9);
  // RMC speed is in knots and a knot is 1852 m per hour, so 10 knots is 10 * 1852 / 3600 ≈ 5.144
  // m/s.
  EXPECT_NEAR(*track[0].fix.speed, 10.0 * 1852 / 3600, 1e-9);
  EXPECT_NEAR(*track[0].fix.course, 90.0, 1e-9);
  EXPECT_NEAR(track[1].fix.coordinate.latitude, dm(39, 54.6000), 1e-9);
  EXPECT_NEAR(track[2].fix.coordinate.longitude, dm(116, 24.1000), 1e-9);
  EXPECT_EQ(track[0].offset, 0);
  EXPECT_EQ(track[1].offset, 1);
  EXPECT_EQ(track[2].offset, 4);
  // Checks that no placeholder fix with zero coordinates is built from the empty fields of the
  // fixless epochs.
  for (const auto& f : track) {
    EXPECT_NE(f.fix.coordinate.latitude, 0);
    EXPECT_NE(f.fix.coordinate.longitude, 0);
  }
}

// Of eight sentences only four are expected to give fixes. The latitude 91, the 75-minute value,
// hemisphere X and the sentence cut short after the satellite count are all rejected.
TEST(Nmea, HemispheresMidnightAndMalformedSentences) {
  fstest::Harness h;
  std::string text;
  text += sentence("GPRMC,235959.00,A,3351.9000,S,15112.6000,E,0.0,0.0,100326,,,A");  // Sydney
  text += sentence("GPRMC,000001.00,A,4042.7700,N,07400.3600,W,0.0,0.0,110326,,,A");  // New York
  text += sentence("GPGGA,000002.00,4042.7700,N,07400.3600,W,1,08,0.9,,M,,M,,");    // no altitude
  text += sentence("GPGGA,000003.00,9100.0000,N,07400.3600,W,1,08,0.9,10,M,,M,,");  // latitude > 90
  text += sentence("GPGGA,000004.00,4075.0000,N,07400.3600,W,1,08,0.9,10,M,,M,,");  // 75 minutes
  text += sentence("GPGGA,000005.00,4042.7700,X,07400.3600,W,1,08,0.9,10,M,,M,,");  // no hemisphere
  text += sentence("GPGGA,000006.00,4042.7700,N,07400.3600,W,1,08");                 // cut short
  text += sentence("GPGGA,000007.00,4042.7700,N,07400.3600,W,1,08,0.9,12.5,M,,M,,");
  const auto track = parseNmeaTrack(text);
  ASSERT_EQ(track.size(), 4u);
  // South and west hemispheres turn into negative degrees, so 33°51.9' S becomes -(33 + 51.9/60).
  EXPECT_NEAR(track[0].fix.coordinate.latitude, -dm(33, 51.9), 1e-9);
  EXPECT_NEAR(track[1].fix.coordinate.longitude, -dm(74, 0.36), 1e-9);
  // 23:59:59 to 00:00:01 is 2 s, so the offset wraps over midnight instead of going negative.
  EXPECT_EQ(track[1].offset, 2);  // across midnight
  EXPECT_FALSE(track[2].fix.altitude.has_value());
  // From 23:59:59 to 00:00:07 the day wraps, giving 1 + 7 = 8 s.
  EXPECT_EQ(track[3].offset, 8);
  EXPECT_NEAR(*track[3].fix.altitude, 12.5, 1e-9);
}

TEST(PositionSource, NmeaReplayPacesFixesOnVirtualTime) {
  fstest::Harness h;
  auto source = PositionSource::makeNmeaReplay(loctest::writeTrack(h.sandbox(), "drive.nmea", loctest::beijingTrack()));
  Recorder r;
  r.follow(*source);
  EXPECT_TRUE(source->isRunning());
  // Fixes arrive only when the harness runs the loop, never inside subscribe.
  EXPECT_TRUE(r.fixes.empty());  // never synchronously

  const double start = Clock::now();
  // A zero advance delivers the offset-0 fix, stamped with the clock reading taken before the
  // advance.
  h.advance(0);
  ASSERT_EQ(r.fixes.size(), 1u);
  EXPECT_NEAR(r.fixes[0].coordinate.latitude, dm(39, 54.5220), 1e-9);
  EXPECT_DOUBLE_EQ(r.fixes[0].timestamp, start);
  // 0.99 s stops just short of offset 1. The next 0.01 s reaches exactly 1.0 and releases the
  // second fix.
  h.advance(0.99);
  EXPECT_EQ(r.fixes.size(), 1u);
  h.advance(0.01);
  ASSERT_EQ(r.fixes.size(), 2u);
  EXPECT_NEAR(r.fixes[1].coordinate.latitude, dm(39, 54.6000), 1e-9);
  // The clock is now at 3.9 s, short of offset 4. The :03 epoch had no valid fix and :04 had no
  // sentences, so neither produced anything.
  h.advance(2.9);
  EXPECT_EQ(r.fixes.size(), 2u);  // the epochs without a fix give nothing
  h.advance(0.1);
  // The :05 fix arrives at start + 4, matching its offset.
  ASSERT_EQ(r.fixes.size(), 3u);
  EXPECT_NEAR(r.fixes[2].coordinate.longitude, dm(116, 24.1000), 1e-9);
  EXPECT_DOUBLE_EQ(r.fixes[2].timestamp, start + 4);
  // Once the last fix is past, nothing repeats. lastFix keeps the final position.
  h.advance(60);
  EXPECT_EQ(r.fixes.size(), 3u);  // the track has ended
  EXPECT_TRUE(r.errors.empty());
  ASSERT_TRUE(source->lastFix().has_value());
  EXPECT_NEAR(source->lastFix()->coordinate.longitude, dm(116, 24.1000), 1e-9);
}

TEST(PositionSource, RestartPicksUpWhereTheTrackStandsAndStopsWithItsLastSubscriber) {
  fstest::Harness h;
  auto source = PositionSource::makeNmeaReplay(loctest::writeTrack(h.sandbox(), "drive.nmea", loctest::beijingTrack()));
  Recorder a, b;
  const auto idA = a.follow(*source);
  const auto idB = b.follow(*source);
  h.advance(0);
  EXPECT_EQ(a.fixes.size(), 1u);
  EXPECT_EQ(b.fixes.size(), 1u);
  // B still listens, so dropping A must not stop the replay.
  source->unsubscribe(idA);
  EXPECT_TRUE(source->isRunning());
  h.advance(1);
  EXPECT_EQ(a.fixes.size(), 1u);
  EXPECT_EQ(b.fixes.size(), 2u);
  // Joining while it runs: the fix known so far at once, then the track goes on as before.
  Recorder late;
  const auto idLate = late.follow(*source);
  // The late subscriber gets the offset-1 fix at once, and B gets no duplicate of it.
  h.advance(0);
  ASSERT_EQ(late.fixes.size(), 1u);
  EXPECT_NEAR(late.fixes[0].coordinate.latitude, dm(39, 54.6000), 1e-9);
  EXPECT_EQ(b.fixes.size(), 2u);
  source->unsubscribe(idLate);
  source->unsubscribe(idB);
  // With no subscribers left the source stops running.
  EXPECT_FALSE(source->isRunning());
  h.advance(1.5);  // the track is now at its second fix still (offset 2.5)
  EXPECT_EQ(b.fixes.size(), 2u);

  Recorder c;
  // A new subscriber restarts the replay. Virtual time has reached 2.5 s, so the newest fix due is
  // the offset-1 one, and it is replayed to c straight away.
  c.follow(*source);
  h.advance(0);
  ASSERT_EQ(c.fixes.size(), 1u);
  EXPECT_NEAR(c.fixes[0].coordinate.latitude, dm(39, 54.6000), 1e-9);
  h.advance(1.5);  // offset 4: the last fix
  ASSERT_EQ(c.fixes.size(), 2u);
  EXPECT_NEAR(c.fixes[1].coordinate.latitude, dm(39, 54.8000), 1e-9);

  // A subscriber whose owner dies is dropped and the source stops without it.
  c.owner.reset();
  // Within this advance the dead owner's subscription is expected to be dropped, stopping the
  // source.
  h.advance(100);
  Recorder d;
  d.follow(*source);
  h.advance(0);
  // c got nothing after its owner was released.
  EXPECT_FALSE(c.fixes.size() > 2u);
  // Virtual time is far past offset 4, so a newcomer gets the last fix once and then nothing more.
  ASSERT_EQ(d.fixes.size(), 1u);  // past the end: the last fix, once
  EXPECT_NEAR(d.fixes[0].coordinate.latitude, dm(39, 54.8000), 1e-9);
  h.advance(10);
  EXPECT_EQ(d.fixes.size(), 1u);
}

// A missing file and a file with no valid fix (GGA quality 0, RMC status V) should both give
// exactly one LocationUnknown error and no last fix.
TEST(PositionSource, UnreadableOrFixlessTracksReportAnError) {
  fstest::Harness h;
  const std::string fixless = loctest::writeTrack(h.sandbox(), "nofix.nmea",
                                                  sentence("GPGGA,093000.00,,,,,0,00,99.9,,M,,M,,") +
                                                      sentence("GPRMC,093001.00,V,3954.5220,N,11623.8500,E,,,100326,,,N"));
  for (const std::string& path : {h.sandbox() + "/missing.nmea", fixless}) {
    SCOPED_TRACE(path);
    auto source = PositionSource::makeNmeaReplay(path);
    Recorder r;
    r.follow(*source);
    h.advance(5);
    EXPECT_TRUE(r.fixes.empty());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].code, LocationErrorCode::LocationUnknown);
    EXPECT_FALSE(source->lastFix().has_value());
    // Joining the failed source while it runs: the same error, not silence.
    Recorder late;
    late.follow(*source);
    h.advance(0);
    EXPECT_TRUE(late.fixes.empty());
    EXPECT_EQ(late.errors.size(), 1u);
    // The original subscriber is not told a second time when someone joins late.
    EXPECT_EQ(r.errors.size(), 1u);
  }
}

// The environment variable names the track, and shared() hands back the same instance while that
// setting stays the same. setNmeaFile takes precedence over the variable and makes shared() return
// a different instance.
TEST(PositionSource, SharedSourceFollowsTheTrackSetting) {
  fstest::Harness h;
  const std::string fromEnv = loctest::writeTrack(h.sandbox(), "env.nmea", loctest::beijingTrack());
  ::setenv("FIELDSTAFF_NMEA_FILE", fromEnv.c_str(), 1);
  EXPECT_EQ(PositionSource::nmeaFile(), fromEnv);
  auto first = PositionSource::shared();
  EXPECT_EQ(PositionSource::shared(), first);
  PositionSource::setNmeaFile(h.sandbox() + "/other.nmea");
  EXPECT_EQ(PositionSource::nmeaFile(), h.sandbox() + "/other.nmea");
  EXPECT_NE(PositionSource::shared(), first);
  // Both the setter and the variable are cleared so later tests start without a track file. The
  // test expects an empty name afterwards.
  PositionSource::setNmeaFile("");
  ::unsetenv("FIELDSTAFF_NMEA_FILE");
  EXPECT_EQ(PositionSource::nmeaFile(), "");
}
