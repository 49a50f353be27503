#pragma once
// Instructions: check-ins, texts, pictures, voice recordings and videos that people send,
// stored per person with their media; the flat list, the day groups of a trace and the
// binding of an instruction to a customer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/database.h"
#include "server/routes.h"

namespace standin {
class Server;
}

namespace standin::instructions {

// Seconds east of UTC of the company's days (China Standard Time).
constexpr std::int64_t kDayOffset = 8 * 3600;

// The start of the company's day that holds the moment `t` (seconds since 1970).
std::int64_t dayStart(std::int64_t t);
// The person's instructions (their trace entries) added in the day starting at `day`.
std::int64_t countOfDay(Database& db, std::int64_t userId, std::int64_t day);

struct NewInstruction {
  std::int64_t userId = 0;
  std::string type = "text";
  std::string textString;
  std::string description;
  std::int64_t status = 3;
  double latitude = 0;
  double longitude = 0;
  std::string address;
  std::string city;
  std::int64_t startTime = 0;  // also the end and add time
};

// Stores an instruction as if it had been sent; returns its id.
std::int64_t addInstruction(Database& db, const NewInstruction& details);

// Keeps a media file ("image", "voice" or "video") for an instruction, in the store as
// demonstration files are, and points the instruction at it; false for another kind.
bool attachMedia(Database& db, std::int64_t instruction, const std::string& kind, const std::string& fileName,
                 const std::string& bytes);
// An AMR-NB voice file of silence, `seconds` long.
std::string silentVoice(int seconds);

// A task that a manager or boss ("fromUser") gives a person: open (status 0) until the
// person sends what it asks for.
struct NewTask {
  std::int64_t userId = 0;    // the person given the task
  std::int64_t fromUser = 0;  // who gives it
  std::string type = "text";  // what completes it: "text", "image", "voice", "video", "signin"
  std::string description;
  std::int64_t addTime = 0;
};
// Stores the task and returns its id; nothing when the giver may not give this person
// tasks (only someone above them in the company does) or the kind is unknown.
std::optional<std::int64_t> addTask(Database& db, const NewTask& task);
// The stored row of an instruction (column names), or nothing.
std::optional<nlohmann::json> instructionRow(Database& db, std::int64_t id);
// The bytes of a stored media file, or nothing.
std::optional<std::string> mediaBytes(Server& server, const std::string& key);
// The bytes of the media of a person's instructions, counted in what they keep
// (server/resources.h roomFor).
std::int64_t keptMediaBytes(Database& db, std::int64_t person);

// The most instructions one day group of "instruction/group/list.do" holds: a busier day
// comes as several groups in a row.
constexpr std::size_t kMostPerDayGroup = 50;

Feature feature();

}  // namespace standin::instructions
