#pragma once
#include <string>

#include "game/core/Singleton.h"
#include "game/util/ObjectSerializer.h"

// The configuration singleton. It declares no settings of its own: a configuration that derives from it
// keeps its scene-stored fields as usual and lists the other ones in SerializeFields, which the two
// serialization callbacks write into and restore from `serializationData`.
class ConfigManager : public Singleton<ConfigManager> {
public:
    // The fields the scene data does not store, as one JSON object text ({"name": value, ...}).
    std::string serializationData;

    const std::string& SerializationData() const { return serializationData; }
    void SetSerializationData(std::string data) { serializationData = std::move(data); }

    // Before the object is stored: writes the listed fields into serializationData.
    void OnBeforeSerialize();
    // After the object was loaded: restores the listed fields from serializationData (nothing to do when
    // it is empty). Data that cannot be read is logged as an error and changes no field.
    void OnAfterDeserialize();

    // As OnAfterDeserialize, reporting instead of logging; false (fields unchanged) when refused.
    bool RestoreFields(std::string& error);

protected:
    // Lists the fields kept in serializationData: fields.Field("name", member) for each.
    virtual void SerializeFields(FieldVisitor& fields) {}
};
