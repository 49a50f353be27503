// Uploaded files: kept on disk beside the store (not in the store or in memory), served
// at their addresses after a restart, bounded per person, gone when deleted; the store
// file itself readable by its owner only, and a demonstration store started again as it is.
// Instruction media are kept the same way. A file is on disk before its rows commit, its
// rows go in whole or not at all, and what a crash left is cleared at the next start.
#include <gtest/gtest.h>

#include <httplib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "server/server.h"
#include "server/signing.h"
#include "server/users.h"
#include "support/harness.h"
#include "support/server_fixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* kSharedUpload = "API/spot/resource/upload.do";
const char* kImageInstruction = "API/spot/instruction/image/add.do";
const char* kMedia = "API/spot/instruction/media.do?key=";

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
  // An instruction with a picture (`id` 0: a new one): the answer.
  json sendPicture(const std::string& bytes, std::int64_t id = 0) {
    json data = {{"type", "image"}};
    if (id) data["id"] = std::to_string(id);
    return call(kImageInstruction, data, {{"data1", "image.jpg", "image/jpeg", bytes}});
  }
  // The address of an instruction's picture.
  std::string pictureOf(std::int64_t instruction) {
    const auto row = server.db().queryOne("SELECT image_key FROM instructions WHERE id = ?", {instruction});
    return server.baseURL() + kMedia + (*row)["image_key"].get<std::string>();
  }
  std::int64_t count(const std::string& table) {
    return (*server.db().queryOne("SELECT COUNT(*) AS n FROM " + table))["n"].get<std::int64_t>();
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

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

unsigned modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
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

// A process killed while writing leaves a file no row names; one stopped between a shared
// file's deletion mark and the removal of its file leaves the file's row. The next start
// clears both; what is live, and files the server did not write, stay.
TEST(ServerKeptFiles, WhatACrashLeftIsClearedAtTheNextStart) {
  fstest::Harness h;
  const std::string db = h.sandbox() + "/store.db";
  const std::string folder = db + ".files";
  standin::Server::Options options;
  options.databasePath = db;
  std::string live, deleted;
  const std::string orphan = folder + "/" + std::string(32, 'a'), foreign = folder + "/notes.txt";
  {
    OnStore s(h, options);
    live = s.upload("live bytes")["ret"]["resourceIndex"];
    deleted = s.upload("deleted bytes")["ret"]["resourceIndex"];
    ASSERT_FALSE(live.empty());
    ASSERT_FALSE(deleted.empty());
    s.server.db().run("UPDATE resources SET del = 1 WHERE path = ?", {deleted.substr(s.server.baseURL().size())});
    writeFile(orphan, "half of an upload");
    writeFile(foreign, "not ours");
    ASSERT_EQ(s.get(deleted)->status, 200);
    ASSERT_EQ(filesIn(folder).size(), 4u);
  }
  OnStore s(h, options);
  EXPECT_EQ(s.get(deleted)->status, 404);
  EXPECT_EQ(s.get(live)->body, "live bytes");
  EXPECT_FALSE(fs::exists(orphan));
  EXPECT_TRUE(fs::exists(foreign));
  // The live upload's file and the foreign one.
  EXPECT_EQ(filesIn(folder).size(), 2u);
}

TEST(ServerKeptFiles, AFolderOfFilesMadeBeforeIsTheOwnersAlone) {
  fstest::Harness h;
  const std::string db = h.sandbox() + "/store.db";
  ASSERT_EQ(::mkdir((db + ".files").c_str(), 0755), 0);
  ASSERT_EQ(::chmod((db + ".files").c_str(), 0755), 0);
  standin::Server::Options options;
  options.databasePath = db;
  standin::Server server(options);
  EXPECT_EQ(modeOf(db + ".files"), 0700u);
  EXPECT_EQ(modeOf(db), 0600u);
}

// An instruction's picture, voice note or video is an upload like the others: on disk,
// within the person's bound together with their other files, and gone when replaced.
TEST(ServerKeptFiles, InstructionMediaAreKeptAsOtherUploads) {
  fstest::Harness h;
  standin::Server::Options options;
  options.maxKeptBytesPerPerson = 100;
  OnStore s(h, options);
  const std::string first(60, 'p');
  const json sent = s.sendPicture(first);
  ASSERT_EQ(sent.value("errorcode", -1), 0) << sent.dump();
  const std::int64_t instruction = sent["ret"]["id"];
  const std::string address = s.pictureOf(instruction);
  EXPECT_EQ(s.get(address)->body, first);
  const auto onDisk = filesIn(s.server.filesFolder());
  ASSERT_EQ(onDisk.size(), 1u);
  EXPECT_EQ(fs::file_size(onDisk[0]), first.size());
  EXPECT_EQ((*s.server.db().queryOne("SELECT LENGTH(content) AS n FROM instruction_media"))["n"], 0);

  // Past the bound, whichever kind of upload it is: refused, nothing added.
  const json shared = s.upload(std::string(60, 's'));
  EXPECT_EQ(shared.value("msg", ""), "存储空间不足") << shared.dump();
  const std::int64_t instructions = s.count("instructions");
  const json more = s.sendPicture(std::string(60, 'q'));
  EXPECT_EQ(more.value("errorcode", -1), 3) << more.dump();
  EXPECT_EQ(more.value("msg", ""), "存储空间不足");
  EXPECT_EQ(s.count("instructions"), instructions);
  EXPECT_EQ(s.count("instruction_media"), 1);
  EXPECT_EQ(filesIn(s.server.filesFolder()).size(), 1u);

  // Sent again with a new picture: the old one's record and bytes go, and its room with them.
  const std::string second(90, 'r');
  const json again = s.sendPicture(second, instruction);
  ASSERT_EQ(again.value("errorcode", -1), 0) << again.dump();
  EXPECT_EQ(s.get(address)->status, 404);
  EXPECT_EQ(s.get(s.pictureOf(instruction))->body, second);
  EXPECT_EQ(s.count("instruction_media"), 1);
  const auto now = filesIn(s.server.filesFolder());
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(fs::file_size(now[0]), second.size());
}

// Media a store of an older server holds in the store (base64) are still served.
TEST(ServerKeptFiles, MediaInAStoreOfAnOlderServerAreStillServed) {
  fstest::Harness h;
  const std::string db = h.sandbox() + "/store.db";
  {
    standin::Database old(db);
    old.exec("CREATE TABLE instruction_media (key TEXT PRIMARY KEY, instruction_id INTEGER NOT NULL, "
             "kind TEXT NOT NULL, file_name TEXT NOT NULL, content TEXT NOT NULL)");
    old.run("INSERT INTO instruction_media VALUES ('k1', 1, 'voice', 'voice.amr', 'IyFBTVIKPA==')");
  }
  standin::Server::Options options;
  options.databasePath = db;
  OnStore s(h, options);
  auto r = s.get(s.server.baseURL() + kMedia + "k1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "#!AMR\n<");
  EXPECT_EQ(r->get_header_value("Content-Type"), "audio/amr");
}

// A file is on the disk (and its folder's entry for it) before its rows commit, and the
// rows an upload adds go in together or not at all: broken off between the upload's own
// rows and the file's, neither stays, nor does the file.
TEST(ServerKeptFiles, AFileIsSyncedBeforeItsRowsWhichGoInWholeOrNotAtAll) {
  fstest::Harness h;
  std::vector<std::string> steps;
  std::string breakAt;
  standin::Server::Options options;
  options.storeStep = [&](const std::string& step) {
    steps.push_back(step);
    if (step == breakAt) throw std::runtime_error("stopped at " + step);
  };
  OnStore s(h, options);
  struct Upload {
    const char* name;
    std::function<json()> send;
  };
  const Upload uploads[] = {
      {"shared file", [&] { return s.upload("jpeg"); }},
      {"instruction picture", [&] { return s.sendPicture("jpeg"); }},
  };
  for (const auto& u : uploads) {
    SCOPED_TRACE(u.name);
    steps.clear();
    breakAt.clear();
    ASSERT_EQ(u.send().value("errorcode", -1), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"file synced", "folder synced", "record written", "committed"}));
    const std::int64_t resources = s.count("resources"), instructions = s.count("instructions"),
                       media = s.count("instruction_media"), pictures = s.count("picture");
    const auto files = filesIn(s.server.filesFolder()).size();
    breakAt = "record written";
    EXPECT_NE(u.send().value("errorcode", -1), 0);
    EXPECT_EQ(s.count("resources"), resources);
    EXPECT_EQ(s.count("instructions"), instructions);
    EXPECT_EQ(s.count("instruction_media"), media);
    EXPECT_EQ(s.count("picture"), pictures);
    EXPECT_EQ(filesIn(s.server.filesFolder()).size(), files);
  }
}
