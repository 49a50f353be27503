// The stand-in server's day groups ("instruction/group/list.do"): pages of a person's days,
// newest first, with no answer holding more than its bounded number of records.
#include <gtest/gtest.h>

#include <vector>

#include "server/instructions.h"
#include "support/harness.h"
#include "support/server_fixture.h"

namespace {

const char* kGroups = "API/spot/instruction/group/list.do";
// 2026-03-10 00:00 in China Standard Time.
constexpr std::int64_t kDay = 1773072000;

}  // namespace

TEST(ServerDayGroups, ABusyDayComesInBoundedGroupsAndEveryRecordOnce) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const auto id = s.addUser("13900000020", "pw");
  const std::string code = s.sessionFor(id);
  // 2,000 check-ins on one day, three the day before, one a week before.
  std::vector<std::int64_t> times;
  // Check-ins every 30 seconds from 01:00, so the 2,000th falls at 63,570 seconds and all stay
  // inside the one day.
  for (int i = 0; i < 2000; ++i) times.push_back(kDay + 3600 + i * 30);
  for (int i = 0; i < 3; ++i) times.push_back(kDay - 86400 + 7200 * (i + 1));
  times.push_back(kDay - 7 * 86400 + 60);
  std::vector<std::pair<std::int64_t, std::int64_t>> stored;  // (time, id)
  for (const auto t : times)
    stored.emplace_back(t, standin::instructions::addInstruction(s->db(), {id, "signin", "签到", "", 3, 30, 120, "", "", t}));
  // The times are distinct, so sorting the (time, id) pairs in reverse orders them strictly by
  // time, newest first.
  std::sort(stored.rbegin(), stored.rend());  // newest first, as the groups list them

  struct Query {
    const char* name;
    std::int64_t date;  // 0: from the newest day
    std::size_t firstRecord;
  };
  // Starting from the day before skips the busy day's 2,000 records, which sit first in the sorted
  // list.
  for (const auto& q : std::vector<Query>{{"all days", 0, 0}, {"from the day before", kDay - 86400, 2000}}) {
    std::vector<std::int64_t> seen;
    std::int64_t lastDay = 0;
    std::size_t groupsOfBusyDay = 0;
    // A page with fewer than five groups is the last one. If the last full page held exactly five,
    // the next page comes back empty and also ends the loop.
    for (int page = 1;; ++page) {
      nlohmann::json data = {{"userId", std::to_string(id)}, {"pageNow", std::to_string(page)}, {"days", "5"}};
      if (q.date) data["date"] = std::to_string(q.date);
      auto a = fstest::postForm(h, s.url(kGroups), fstest::signedFields(data.dump(), code));
      ASSERT_EQ(a.json.value("errorcode", -1), 0) << a.body;
      const auto& groups = a.json["ret"];
      ASSERT_LE(groups.size(), 5u);
      for (const auto& g : groups) {
        const auto& items = g["instructions"];
        ASSERT_FALSE(items.empty());
        EXPECT_LE(items.size(), standin::instructions::kMostPerDayGroup);
        const std::int64_t day = g["date"];
        // lastDay carries across pages, so the order is checked over page boundaries as well.
        EXPECT_TRUE(lastDay == 0 || day <= lastDay) << "days newest first";
        lastDay = day;
        if (day == kDay) ++groupsOfBusyDay;
        EXPECT_EQ(g["id"], items.front()["id"]);
        for (const auto& item : items) {
          // Rounds each record's time down to the start of its day. For kDay+3600,
          // (-3600+86399)/86400 is 0, giving kDay. For kDay-86400+7200, 165599/86400 is 1, giving
          // kDay-86400.
          EXPECT_EQ(day, kDay - (kDay - item["addTime"].get<std::int64_t>() + 86399) / 86400 * 86400);
          seen.push_back(item["id"]);
        }
      }
      if (groups.size() < 5) break;
    }
    std::vector<std::int64_t> expected;
    for (std::size_t i = q.firstRecord; i < stored.size(); ++i) expected.push_back(stored[i].second);
    EXPECT_EQ(seen, expected) << q.name;
    // With all days listed, the busy day must be split into ceil(2000 / kMostPerDayGroup) groups.
    if (!q.date) EXPECT_EQ(groupsOfBusyDay, (2000 + standin::instructions::kMostPerDayGroup - 1) /
                                                standin::instructions::kMostPerDayGroup);
  }
}
