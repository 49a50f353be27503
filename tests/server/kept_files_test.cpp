// Uploaded files: kept on disk beside the store (not in the store or in memory), served
// at their addresses after a restart, bounded per person, gone when deleted; the store
// file itself readable by its owner only, and a demonstration store started again as it is.
#include <gtest/gtest.h>

#include <httplib.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "server/server.h"
#include "server/signing.h"
#include "server/users.h"
#include "support/harness.h"
#include "support/server_fixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* kSharedUpload = "API/spot/resource/upload.do";

// A server on a store, started, with a person signed in.
struct OnStore {
  OnStore(fstest::Harness& h, standin::Server::Options options, const std::string& mobile = "13900000101")
      : h(h), server(quickHashes(std::move(options))) {
    server.start();
    auto row = server.db().queryOne("SELECT id, company_id FROM users WHERE mobile = ?", {mobile});
    if (!row) {
      standin::users::NewUser u;
      u.mobile = mobile;
      u.password = "pw";
      standin::users::addUser(server.db(), u);
      row = server.db().queryOne("SELECT id, company_id FROM users WHERE mobile = ?", {mobile});
    }
    userId = (*row)["id"].get<std::int64_t>();
    companyId = (*row)["company_id"].get<std::int64_t>();
    code = server.openSession(userId, companyId);
  }

  static standin::Server::Options quickHashes(standin::Server::Options options) {
    standin::setPasswordIterations(1000);
    return options;
  }

  json call(const std::string& path, json data, const std::vector<fstest::UploadFile>& files = {}) {
    data["userId"] = std::to_string(userId);
    return fstest::postForm(h, server.baseURL() + path, fstest::signedFields(data.dump(), code), files).json;
  }
  // A shared picture's upload: the answer.
  json upload(const std::string& bytes) {
    return call(kSharedUpload, {{"companyId", std::to_string(companyId)}, {"type", "image"}},
                {{"data", "a.jpg", "image/jpeg", bytes}});
  }
  httplib::Result get(const std::string& address) {
    httplib::Client client("127.0.0.1", server.port());
    return client.Get("/" + address.substr(server.baseURL().size()));
  }

  fstest::Harness& h;
  standin::Server server;
  std::int64_t userId = 0, companyId = 0;
  std::string code;
};

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().string());
  return out;
}

}  // namespace

TEST(ServerKeptFiles, UploadsLiveOnDiskAndAnswerAfterARestartWithOrWithoutTheDemonstration) {
  fstest::Harness h;
  const std::string db = h.sandbox() + "/store.db";
  standin::Server::Options options;
  options.databasePath = db;
  options.demo = true;
  const std::string bytes = std::string("\xff\xd8", 2) + std::string(200000, 'j');
  std::string address;
  {
    OnStore s(h, options, standin::users::kDemoMobile);
    const json a = s.upload(bytes);
    ASSERT_EQ(a.value("errorcode", -1), 0) << a.dump();
    address = a["ret"]["resourceIndex"];
    // On disk beside the store, not in it; the store and the folder are the owner's alone.
    EXPECT_EQ(s.server.filesFolder(), db + ".files");
    const auto onDisk = filesIn(db + ".files");
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_EQ(fs::file_size(onDisk[0]), bytes.size());
    const std::string path = address.substr(s.server.baseURL().size());
    EXPECT_EQ((*s.server.db().queryOne("SELECT LENGTH(bytes) AS n FROM picture WHERE path = ?", {path}))["n"], 0);
    struct stat st {};
    ASSERT_EQ(::stat(db.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((db + ".files").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  for (const bool demo : {true, false}) {
    options.demo = demo;
    OnStore s(h, options, standin::users::kDemoMobile);
    // The demonstration company is there once, as it was.
    EXPECT_EQ((*s.server.db().queryOne("SELECT COUNT(*) AS n FROM users"))["n"], 4) << demo;
    auto r = s.get(address);
    ASSERT_TRUE(r) << demo;
    EXPECT_EQ(r->status, 200) << demo;
    EXPECT_TRUE(r->body == bytes) << demo;
  }
}

TEST(ServerKeptFiles, ADeletedSharedFileIsGoneFromItsAddressAndTheDisk) {
  fstest::Harness h;
  OnStore s(h, {});
  const json a = s.upload("jpeg bytes");
  ASSERT_EQ(a.value("errorcode", -1), 0) << a.dump();
  const std::string address = a["ret"]["resourceIndex"];
  ASSERT_EQ(s.get(address)->status, 200);
  ASSERT_EQ(filesIn(s.server.filesFolder()).size(), 1u);
  const json list = s.call("API/spot/shareResource/list.do", {{"page", "1"}});
  ASSERT_EQ(list["ret"].size(), 1u) << list.dump();
  const json del = s.call("API/spot/shareResource/delete.do", {{"id", list["ret"][0]["id"]}});
  ASSERT_EQ(del.value("errorcode", -1), 0) << del.dump();
  EXPECT_EQ(s.get(address)->status, 404);
  EXPECT_TRUE(filesIn(s.server.filesFolder()).empty());
}

TEST(ServerKeptFiles, OnePersonKeepsABoundedAmount) {
  fstest::Harness h;
  standin::Server::Options options;
  options.maxKeptBytesPerPerson = 100;
  OnStore s(h, options);
  const std::string sixty(60, 'x');
  const json first = s.upload(sixty);
  ASSERT_EQ(first.value("errorcode", -1), 0) << first.dump();
  const json second = s.upload(sixty);
  EXPECT_EQ(second.value("errorcode", -1), 3) << second.dump();
  EXPECT_EQ(second.value("msg", ""), "存储空间不足");
  EXPECT_EQ(filesIn(s.server.filesFolder()).size(), 1u);
  // Room is made by deleting.
  const json list = s.call("API/spot/shareResource/list.do", {{"page", "1"}});
  ASSERT_EQ(s.call("API/spot/shareResource/delete.do", {{"id", list["ret"][0]["id"]}}).value("errorcode", -1), 0);
  EXPECT_EQ(s.upload(sixty).value("errorcode", -1), 0);
}

TEST(ServerKeptFiles, AStoreInMemoryKeepsItsFilesInAPrivateFolderThatGoesWithIt) {
  fstest::Harness h;
  std::string folder;
  {
    OnStore s(h, {});
    folder = s.server.filesFolder();
    ASSERT_EQ(s.upload("jpeg").value("errorcode", -1), 0);
    EXPECT_EQ(filesIn(folder).size(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  EXPECT_FALSE(fs::exists(folder));
}

TEST(ServerKeptFiles, TheDemonstrationAttachmentHasARandomAddress) {
  fstest::Harness h;
  std::vector<std::string> paths;
  for (int run = 0; run < 2; ++run) {
    fstest::ServerFixture s(/*demo=*/true);
    const auto row = s->db().queryOne("SELECT path FROM resources WHERE customer_id > 0 AND shared = 1");
    ASSERT_TRUE(row);
    paths.push_back((*row)["path"].get<std::string>());
    EXPECT_TRUE(std::regex_match(paths.back(), std::regex("files/[0-9a-f]{32}\\.txt"))) << paths.back();
    httplib::Client client("127.0.0.1", s->port());
    auto r = client.Get("/" + paths.back());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(client.Get("/files/demo-share-customer.txt")->status, 404);
  }
  EXPECT_NE(paths[0], paths[1]);
}
