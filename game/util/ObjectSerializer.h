#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Visits the fields of an object one by one. An object that keeps fields the scene data does not store
// lists them once, in a function that calls Field for each; the same list then writes and reads them.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Field(std::string_view name, bool& value) = 0;
    virtual void Field(std::string_view name, int& value) = 0;
    virtual void Field(std::string_view name, float& value) = 0;
    virtual void Field(std::string_view name, double& value) = 0;
    virtual void Field(std::string_view name, std::string& value) = 0;
    virtual void Field(std::string_view name, std::vector<int>& value) = 0;
    virtual void Field(std::string_view name, std::vector<float>& value) = 0;
    virtual void Field(std::string_view name, std::vector<std::string>& value) = 0;
    virtual void Field(std::string_view name, std::map<std::string, int>& value) = 0;
    virtual void Field(std::string_view name, std::map<std::string, float>& value) = 0;
    virtual void Field(std::string_view name, std::map<std::string, std::string>& value) = 0;

    // Enumerations are kept as their number.
    template <class E>
        requires std::is_enum_v<E>
    void Field(std::string_view name, E& value) {
        int number = static_cast<int>(value);
        Field(name, number);
        value = static_cast<E>(number);
    }
};

// Writes an object's listed fields into one JSON object text, and reads them back.
class ObjectSerializer {
public:
    using FieldList = std::function<void(FieldVisitor&)>;

    // {"name": value, ...} for every listed field, in listing order.
    static std::string Write(const FieldList& fields);

    // Restores the listed fields from `data`. Fields the data does not mention keep their values; members
    // of the data that are not listed are ignored. All or nothing: when the text is not a JSON object or a
    // member has the wrong type for its field, no field changes and `error` says which member is wrong.
    static bool Read(std::string_view data, const FieldList& fields, std::string& error);
};
