/*
 * Turns a PrintableObject into an ordered JSON dictionary by walking its property table, and
 * renders that dictionary as JSON text. getObjectData and getObjectInternal call each other for
 * nested lists, dictionaries and objects. The thread-local g_walk stack, pushed and popped by
 * getObjectData, lets getObjectInternal leave out an object that is already being walked instead
 * of recursing without end.
 */
#include "Core/PrintObject.h"

#include <algorithm>
#include <exception>

#include "platform/foundation/log.h"

namespace {
// The objects being walked, outermost first: an object that holds itself (through any
// chain) would otherwise be walked without end.
thread_local std::vector<const PrintableObject*> g_walk;

// Inside a list or dictionary there is no "nothing": it reads as null.
PrintObject::Dictionary orNull(std::optional<PrintObject::Dictionary> v) { return v ? std::move(*v) : nullptr; }
}  // namespace

PrintObject::Dictionary PrintObject::getObjectData(const PrintableObject& object) {
  Dictionary out = Dictionary::object();
  g_walk.push_back(&object);
  // The guard's destructor pops on every way out, so g_walk holds only the objects still being
  // walked.
  struct Leave {
    ~Leave() { g_walk.pop_back(); }
  } leave;
  for (const auto& property : object.printProperties()) {
    try {
      // A property with no reader is skipped silently, unlike one whose reader throws.
      if (!property.read) continue;
      auto converted = getObjectInternal(property.read());
      // Nothing (no value, a null object or a self-reference) leaves the key out entirely, while
      // JSON null is kept as null.
      if (converted) out[property.name] = std::move(*converted);
    } catch (const std::exception& e) {
      logError(property.name + ": " + e.what());
    }
  }
  return out;
}

std::optional<PrintObject::Dictionary> PrintObject::getObjectInternal(const PrintValue& value) {
  struct Convert {
    std::optional<Dictionary> operator()(std::monostate) const { return std::nullopt; }
    std::optional<Dictionary> operator()(PrintValue::Null) const { return Dictionary(nullptr); }
    std::optional<Dictionary> operator()(const std::string& s) const { return Dictionary(s); }
    std::optional<Dictionary> operator()(std::int64_t n) const { return Dictionary(n); }
    std::optional<Dictionary> operator()(double n) const { return Dictionary(n); }
    std::optional<Dictionary> operator()(bool b) const { return Dictionary(b); }
    std::optional<Dictionary> operator()(const PrintValue::List& list) const {
      Dictionary out = Dictionary::array();
      for (const auto& element : list) out.push_back(orNull(getObjectInternal(element)));
      return out;
    }
    std::optional<Dictionary> operator()(const PrintValue::Dictionary& dict) const {
      Dictionary out = Dictionary::object();
      for (const auto& [key, element] : dict) out[key] = orNull(getObjectInternal(element));
      return out;
    }
    std::optional<Dictionary> operator()(const PrintValue::Object& object) const {
      if (!object) return std::nullopt;
      // Only objects on the current path count. If A holds B twice, B is written twice, but if B
      // holds A, that inner A is left out.
      if (std::find(g_walk.begin(), g_walk.end(), object.get()) != g_walk.end()) {
        logError("an object holds itself; left out");
        return std::nullopt;
      }
      return getObjectData(*object);
    }
  };
  return std::visit(Convert{}, value.value);
}

std::optional<std::string> PrintObject::getJSON(const PrintableObject& object, unsigned options, std::string* error) {
  try {
    const Dictionary data = getObjectData(object);
    // -1 writes compact text on one line and 2 indents by two spaces. Any options value with bit 1
    // set, such as 3, pretty prints.
    return data.dump((options & kJSONWritingPrettyPrinted) ? 2 : -1);
  } catch (const std::exception& e) {
    // nlohmann's dump throws, for example, on a text that is not valid UTF-8.
    if (error) *error = e.what();
    return std::nullopt;
  }
}

void PrintObject::print(const PrintableObject&) {}

void PrintObject::logError(const std::string& error) { platform::Log::error("PrintObject Error: " + error); }
