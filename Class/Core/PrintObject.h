#pragma once
// A debugging aid that turns a model object into a dictionary or JSON text by walking its
// declared properties. Classes take part by listing their own properties (not those of
// their bases) in a small table, in declaration order; nothing of the client depends on it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

class PrintableObject;

// A property's value as the converter sees it: nothing, JSON null, a text, a number, a
// list, a dictionary (keys in order) or another object.
struct PrintValue {
  struct Null {};
  using List = std::vector<PrintValue>;
  using Dictionary = std::vector<std::pair<std::string, PrintValue>>;
  using Object = std::shared_ptr<const PrintableObject>;
  std::variant<std::monostate, Null, std::string, std::int64_t, double, bool, List, Dictionary, Object> value;

  PrintValue() = default;
  PrintValue(Null) : value(Null{}) {}
  PrintValue(std::string s) : value(std::move(s)) {}
  PrintValue(const char* s) : value(std::string(s)) {}
  PrintValue(int n) : value(std::int64_t{n}) {}
  PrintValue(std::int64_t n) : value(n) {}
  PrintValue(double n) : value(n) {}
  PrintValue(bool b) : value(b) {}
  PrintValue(List l) : value(std::move(l)) {}
  PrintValue(Dictionary d) : value(std::move(d)) {}
  // A null object is nothing.
  template <class T, class = std::enable_if_t<std::is_base_of_v<PrintableObject, T>>>
  PrintValue(std::shared_ptr<T> o) {
    if (o) value = Object(std::move(o));
  }
  bool isNothing() const { return std::holds_alternative<std::monostate>(value); }
};

class PrintableObject {
 public:
  struct Property {
    std::string name;
    // Reads the current value; may throw, and the walk then reports it and goes on.
    std::function<PrintValue()> read;
  };
  virtual ~PrintableObject() = default;
  // The properties the object's own class declares, in declaration order.
  virtual std::vector<Property> printProperties() const = 0;
};

class PrintObject {
 public:
  using Dictionary = nlohmann::ordered_json;

  // One entry per property of the object's own class, in its order: the name mapped to
  // getObjectInternal of the value; a property that holds nothing is left out, and one
  // whose reading fails is reported by logError and skipped.
  static Dictionary getObjectData(const PrintableObject& object);
  // Texts, numbers and null as they are; lists and dictionaries converted element by
  // element; any other object through getObjectData. Nothing stays nothing, and so does an
  // object met again inside itself (reported by logError).
  static std::optional<Dictionary> getObjectInternal(const PrintValue& value);
  // The JSON bytes of getObjectData(object); `options` 1 indents them (pretty printed). A
  // writer failure answers nothing and puts its reason in `error`.
  static std::optional<std::string> getJSON(const PrintableObject& object, unsigned options, std::string* error);
  // Writes nothing: kept so that callers may leave their debugging calls in place.
  static void print(const PrintableObject& object);
  // "PrintObject Error: <error>" to the log.
  static void logError(const std::string& error);

  static constexpr unsigned kJSONWritingPrettyPrinted = 1;
};
