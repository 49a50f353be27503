#pragma once
// The voice sheet driven as a user does, and the length of what the server kept: shared by
// the screens that attach a voice note through the sheet (the report editor, the sales
// record popup).
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Reports/workReport_audioView.h"
#include "support/harness.h"
#include "support/server_fixture.h"

namespace fstest {

// Holds the record button of the sheet on screen `seconds` and sends the recording.
inline void recordInSheet(Harness& h, workReport_audioView& sheet, double seconds) {
  ASSERT_TRUE(h.press(sheet.audioSheetBtu(), seconds));
  h.pump();
  ASSERT_TRUE(sheet.audioAnimationView() && sheet.audioAnimationView()->window()) << "listen or send";
  ASSERT_TRUE(h.tap(sheet.audioAnimationView()->sendButton()));
}

// The length of the recording the server keeps at this address, from its AMR-NB size
// (a 6-byte header, then 50 frames of 32 bytes a second); -1 when it keeps none.
inline double storedSeconds(ServerFixture& server, const std::string& address) {
  const auto row = server->db().queryOne("SELECT size FROM resources WHERE path = ?",
                                         {address.substr(server.baseURL().size())});
  return row ? static_cast<double>((*row)["size"].get<std::int64_t>() - 6) / 32 / 50 : -1;
}

}  // namespace fstest
