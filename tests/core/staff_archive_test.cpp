/*
 * Checks that a ZOVStaff record survives its archive form. encodeWithCoder gives a JSON object
 * whose values are all texts, and initWithCoder and unarchive rebuild a record from that object or
 * from its bytes. Absent, null or unreadable values fall back to zero or empty instead of failing.
 * sampleStaff fills eighteen of the twenty archived fields, and expectSameRecord compares all
 * twenty one by one, so a newly archived field needs a line in both helpers.
 */
#include <gtest/gtest.h>

#include "Model/ZOVStaff.h"
#include "support/harness.h"

namespace {

// The negative reportNum and the single role exercise sign handling and the role-list form. The
// two texts left unset show that empty values are still written as keys.
std::shared_ptr<ZOVStaff> sampleStaff() {
  auto s = std::make_shared<ZOVStaff>();
  s->setStaffID(101);
  s->setAddTime(1773106200);
  s->setRealname("王小明");
  s->setMobile("13800138000");
  s->setRoleIds({"2"});
  s->setUserId(77);
  s->setUpdateTime(1773106300);
  s->setCompanyId(5);
  s->setDel(0);
  s->setCustomerNum(12);
  s->setSupUser(3);
  s->setInstructionNum(40);
  s->setReportNum(-1);
  s->setAvatar("9001");
  s->setIsLogin(1);
  s->setSex(2);
  s->setDepId(8);
  s->setPosition("销售");
  // email and departmentName left unset
  return s;
}

void expectSameRecord(const ZOVStaff& a, const ZOVStaff& b) {
  EXPECT_EQ(a.staffID(), b.staffID());
  EXPECT_EQ(a.addTime(), b.addTime());
  EXPECT_EQ(a.realname(), b.realname());
  EXPECT_EQ(a.mobile(), b.mobile());
  EXPECT_EQ(a.roleIds(), b.roleIds());
  EXPECT_EQ(a.userId(), b.userId());
  EXPECT_EQ(a.updateTime(), b.updateTime());
  EXPECT_EQ(a.companyId(), b.companyId());
  EXPECT_EQ(a.del(), b.del());
  EXPECT_EQ(a.customerNum(), b.customerNum());
  EXPECT_EQ(a.supUser(), b.supUser());
  EXPECT_EQ(a.instructionNum(), b.instructionNum());
  EXPECT_EQ(a.reportNum(), b.reportNum());
  EXPECT_EQ(a.email(), b.email());
  EXPECT_EQ(a.avatar(), b.avatar());
  EXPECT_EQ(a.isLogin(), b.isLogin());
  EXPECT_EQ(a.sex(), b.sex());
  EXPECT_EQ(a.depId(), b.depId());
  EXPECT_EQ(a.position(), b.position());
  EXPECT_EQ(a.departmentName(), b.departmentName());
}

TEST(StaffArchive, WritesTextsOnlyAndReadsEveryFieldBack) {
  fstest::Harness h;
  auto staff = sampleStaff();
  staff->setImgURL("http://x/avatar.png");  // picture fields are not archived
  const auto archive = staff->encodeWithCoder();
  // Numeric fields are stored as text too. The key is streamed on failure so the offending field
  // is named.
  for (const auto& [key, value] : archive.items()) EXPECT_TRUE(value.is_string()) << key;
  // Twenty keys, one per compared field. imgURL is absent even though it was set just above.
  EXPECT_EQ(archive.size(), 20u);
  // A role list is joined with bars at both ends, so the single role "2" becomes "|2|".
  EXPECT_EQ(archive["roleIds"], "|2|");
  EXPECT_EQ(archive["reportNum"], "-1");
  EXPECT_EQ(archive["email"], "");

  // unarchive takes the serialized bytes from archivedData rather than the JSON object, so this
  // also covers the byte round trip.
  auto back = ZOVStaff::unarchive(staff->archivedData());
  ASSERT_TRUE(back);
  expectSameRecord(*back, *staff);
  EXPECT_EQ(back->imgURL(), "");
}

// On read-back only the first digit after the leading bar survives. So "|1|2|" and "|12|" both
// come back as {"1"}, while an empty list is written as "||" and comes back empty.
TEST(StaffArchive, RoleListsKeepOnlyTheFirstDigit) {
  fstest::Harness h;
  struct Case {
    std::vector<std::string> roles;
    std::string archived;
    std::vector<std::string> readBack;
  };
  const Case table[] = {
      {{"3"}, "|3|", {"3"}},
      {{"1", "2"}, "|1|2|", {"1"}},
      {{"12"}, "|12|", {"1"}},
      {{}, "||", {}},
  };
  for (const auto& c : table) {
    ZOVStaff staff;
    staff.setRoleIds(c.roles);
    const auto archive = staff.encodeWithCoder();
    EXPECT_EQ(archive["roleIds"], c.archived);
    EXPECT_EQ(ZOVStaff::initWithCoder(archive)->roleIds(), c.readBack) << c.archived;
  }
}

// Each damaged key is read on its own. A missing or null number gives 0, a non-numeric text gives
// 0, a bare JSON number is still taken, a null text gives empty and a lone bar gives no roles,
// while untouched keys such as staffID still arrive.
TEST(StaffArchive, ToleratesMissingNullAndForeignValues) {
  fstest::Harness h;
  auto archive = sampleStaff()->encodeWithCoder();
  archive.erase("sex");
  archive["depId"] = nullptr;
  archive["customerNum"] = "many";
  archive["userId"] = 88;  // a number where a text was expected
  archive["realname"] = nullptr;
  archive["roleIds"] = "|";
  auto back = ZOVStaff::initWithCoder(archive);
  EXPECT_EQ(back->sex(), 0);
  EXPECT_EQ(back->depId(), 0);
  EXPECT_EQ(back->customerNum(), 0);
  EXPECT_EQ(back->userId(), 88);
  EXPECT_EQ(back->realname(), "");
  EXPECT_TRUE(back->roleIds().empty());
  EXPECT_EQ(back->staffID(), 101);

  // Empty bytes and truncated JSON make unarchive return null rather than a default record. An
  // empty object through initWithCoder gives a record equal to a default-constructed one.
  EXPECT_EQ(ZOVStaff::unarchive({}), nullptr);
  const std::string junk = "[1,2";
  EXPECT_EQ(ZOVStaff::unarchive({junk.begin(), junk.end()}), nullptr);
  const auto empty = ZOVStaff::initWithCoder(nlohmann::json::object());
  expectSameRecord(*empty, ZOVStaff());
}

}  // namespace
