/*
 * Turns an object's field list into JSON text and back. The caller's function calls Field for its
 * members: on Write the visitor is a JsonWriter that copies the values into one JSON object, on
 * Read it is a JsonReader that looks the names up in the parsed text. Read runs the list twice
 * over one document, so the list has to name the same fields with the same types on both runs.
 */
#include "game/util/ObjectSerializer.h"

#include <climits>

#include <nlohmann/json.hpp>

#include "engine/data/JsonExcerpt.h"

namespace {

using Json = nlohmann::ordered_json;

class JsonWriter final : public FieldVisitor {
public:
    Json out = Json::object();

    void Field(std::string_view name, bool& value) override { Put(name, value); }
    void Field(std::string_view name, int& value) override { Put(name, value); }
    void Field(std::string_view name, float& value) override { Put(name, value); }
    void Field(std::string_view name, double& value) override { Put(name, value); }
    void Field(std::string_view name, std::string& value) override { Put(name, value); }
    void Field(std::string_view name, std::vector<int>& value) override { Put(name, value); }
    void Field(std::string_view name, std::vector<float>& value) override { Put(name, value); }
    void Field(std::string_view name, std::vector<std::string>& value) override { Put(name, value); }
    void Field(std::string_view name, std::map<std::string, int>& value) override { Put(name, value); }
    void Field(std::string_view name, std::map<std::string, float>& value) override { Put(name, value); }
    void Field(std::string_view name, std::map<std::string, std::string>& value) override { Put(name, value); }

private:
    template <class T>
    void Put(std::string_view name, const T& value) {
        // A name listed twice keeps its first place but holds the later value. A NaN or infinite
        // float is dumped as null, which Read then refuses for a number field.
        out[std::string(name)] = value;
    }
};

// Reads in two passes over the same field list: the first only checks every member (changing nothing),
// the second assigns. So a bad member leaves the object exactly as it was.
class JsonReader final : public FieldVisitor {
public:
    JsonReader(const Json& in, bool assign) : in(in), assign(assign) {}
    std::string error;

    void Field(std::string_view name, bool& value) override { Get(name, value); }
    void Field(std::string_view name, int& value) override { Get(name, value); }
    void Field(std::string_view name, float& value) override { Get(name, value); }
    void Field(std::string_view name, double& value) override { Get(name, value); }
    void Field(std::string_view name, std::string& value) override { Get(name, value); }
    void Field(std::string_view name, std::vector<int>& value) override { Get(name, value); }
    void Field(std::string_view name, std::vector<float>& value) override { Get(name, value); }
    void Field(std::string_view name, std::vector<std::string>& value) override { Get(name, value); }
    void Field(std::string_view name, std::map<std::string, int>& value) override { Get(name, value); }
    void Field(std::string_view name, std::map<std::string, float>& value) override { Get(name, value); }
    void Field(std::string_view name, std::map<std::string, std::string>& value) override { Get(name, value); }

private:
    const Json& in;
    bool assign;

    // nlohmann converts numbers between integer and floating types silently; a field of whole numbers
    // only takes whole numbers, and a number field takes no booleans or texts.
    static bool Fits(const Json& j, const bool*) { return j.is_boolean(); }
    static bool Fits(const Json& j, const int*) {
        // 1.0 is stored as a floating number and refused here, although its value is whole.
        if (!j.is_number_integer()) return false;
        // The parser stores a number without a minus sign as unsigned, so it is compared as
        // unsigned: 3000000000 exceeds 2147483647 and is refused instead of wrapping.
        if (j.is_number_unsigned()) return j.get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX);
        const long long v = j.get<long long>();
        return v >= INT_MIN && v <= INT_MAX;
    }
    static bool Fits(const Json& j, const float*) { return j.is_number(); }
    static bool Fits(const Json& j, const double*) { return j.is_number(); }
    static bool Fits(const Json& j, const std::string*) { return j.is_string(); }
    // The pointer is only a tag that picks the overload by type; it is null and is not read.
    // Elements go through the same rules, so [1, 2.5] fails for a vector of int, while an empty
    // array passes.
    template <class V>
    static bool Fits(const Json& j, const std::vector<V>*) {
        if (!j.is_array()) return false;
        for (const auto& e : j)
            if (!Fits(e, static_cast<const V*>(nullptr))) return false;
        return true;
    }
    template <class V>
    static bool Fits(const Json& j, const std::map<std::string, V>*) {
        if (!j.is_object()) return false;
        for (const auto& [key, e] : j.items())
            if (!Fits(e, static_cast<const V*>(nullptr))) return false;
        return true;
    }

    template <class T>
    void Get(std::string_view name, T& value) {
        // Keeps the first error: later fields are skipped and cannot overwrite the message.
        if (!error.empty()) return;
        auto it = in.find(std::string(name));
        if (it == in.end()) return;
        if (!Fits(*it, static_cast<const T*>(nullptr))) {
            error = "member '" + std::string(name) + "' has the wrong type for its field: " + engine::JsonExcerpt(*it);
            return;
        }
        // A container is replaced as a whole, not merged with its old entries. In the checking run
        // FieldVisitor still writes an enumeration back, but with its own unchanged number.
        if (assign) value = it->template get<T>();
    }
};

}  // namespace

std::string ObjectSerializer::Write(const FieldList& fields) {
    JsonWriter writer;
    if (fields) fields(writer);
    return writer.out.dump();
}

bool ObjectSerializer::Read(std::string_view data, const FieldList& fields, std::string& error) {
    Json in = Json::parse(data.begin(), data.end(), nullptr, false);
    if (in.is_discarded()) {
        error = "the data is not valid JSON";
        return false;
    }
    if (!in.is_object()) {
        error = "the data is not a JSON object";
        return false;
    }
    // Calling an empty function object would throw. The text has been validated by now and there
    // is nothing to restore, so this succeeds.
    if (!fields) return true;
    JsonReader check(in, false);
    fields(check);
    if (!check.error.empty()) {
        error = check.error;
        return false;
    }
    // The error of this run needs no test, since the first run put the same document through the
    // same checks.
    JsonReader assign(in, true);
    fields(assign);
    return true;
}
